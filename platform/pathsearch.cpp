/*
 * Searches a colon-separated folder list, such as PATH, for an executable normal file and returns
 * the first candidate path found in an absolute folder.
 */
#include "platform/pathsearch.h"

#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace quorvin {

namespace {

bool isExecutableFile(const std::string &path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(path.c_str(), X_OK) == 0;
}

} // namespace

std::optional<std::string> findOnPath(std::string_view name, std::string_view searchPath)
{
    std::size_t start = 0;
    // `<=` also visits the entry after the last colon: "/bin:" yields "/bin", then "" (skipped),
    // then start is 6 and the loop ends.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos)
            end = searchPath.size();
        std::string folder(searchPath.substr(start, end - start));
        // Advanced before the skip checks, so a skipped entry still moves the scan on.
        start = end + 1;
        if (folder.empty() || folder.front() != '/')
            continue;
        if (folder.back() != '/')
            folder += '/';
        std::string candidate = folder + std::string(name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::string searchPathOfEnvironment()
{
    const char *path = std::getenv("PATH");
    return path != nullptr ? path : "";
}

} // namespace quorvin
