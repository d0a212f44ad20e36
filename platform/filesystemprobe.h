#pragma once

#include "platform/services.h"

namespace quorvin {

// Asks the file system directly; the same code serves Windows and POSIX.
class FilesystemProbe : public FileProbe {
public:
    bool isNormalFile(const std::u16string &path) override;
};

} // namespace quorvin
