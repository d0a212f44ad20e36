#include "platform/filesystemprobe.h"

#include <filesystem>
#include <system_error>

namespace quorvin {

bool FilesystemProbe::isNormalFile(const std::u16string &path)
{
    try {
        std::error_code error;
        return std::filesystem::is_regular_file(std::filesystem::path(path), error);
    } catch (const std::exception &) {
        // A name that cannot be converted to the system's encoding names no file.
        return false;
    }
}

} // namespace quorvin
