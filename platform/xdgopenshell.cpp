#include "platform/xdgopenshell.h"

#include "platform/pathsearch.h"
#include "platform/posixspawn.h"

#include <filesystem>
#include <system_error>

namespace quorvin {

XdgOpenShell::XdgOpenShell()
    : m_programFolder(programFolder())
{
}

void XdgOpenShell::openAddress(const std::u16string &address, NativeWindow)
{
    const std::optional<std::string> opener = findOnPath("xdg-open", searchPathOfEnvironment());
    if (!opener)
        return;
    std::string argument;
    try {
        argument = std::filesystem::path(address).string();
    } catch (const std::exception &) {
        return;
    }
    // exec would cut the address at a zero and open something else.
    if (argument.find('\0') != std::string::npos)
        return;
    // A failed open shows nothing, so whether it started is not looked at.
    startDetached(*opener, {argument}, m_programFolder);
}

std::string XdgOpenShell::programFolder()
{
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.is_absolute())
        return {};
    return executable.parent_path().string();
}

} // namespace quorvin
