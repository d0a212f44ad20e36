#pragma once

#include "platform/services.h"

namespace quorvin {

// Starts a program with CreateProcessW and lets it go: nothing is waited for
// and no handle is kept.
class WindowsProgramStarter : public ProgramStarter {
public:
    bool startProgram(const std::u16string &path, const std::vector<std::u16string> &arguments) override;
};

} // namespace quorvin
