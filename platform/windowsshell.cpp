#include "platform/windowsshell.h"

#include "platform/windowstext.h"

#include <windows.h>
#include <shellapi.h>

namespace quorvin {

WindowsShell::WindowsShell()
    : m_programFolder(programFolder())
{
}

void WindowsShell::openAddress(const std::u16string &address, NativeWindow owner)
{
    // A failed open shows nothing, so the result is not looked at.
    ShellExecuteW(reinterpret_cast<HWND>(owner), L"open", wideText(address), L"", wideText(m_programFolder),
                  SW_SHOWNORMAL);
}

std::u16string WindowsShell::programFolder()
{
    // GetModuleFileNameW cuts the name short without saying so other than by
    // filling the buffer, so grow it until the name fits.
    std::u16string name(MAX_PATH, u'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, reinterpret_cast<wchar_t *>(name.data()), static_cast<DWORD>(name.size()));
        if (length == 0)
            return {};
        if (length < name.size()) {
            name.resize(length);
            break;
        }
        name.resize(name.size() * 2);
    }
    const std::size_t separator = name.find_last_of(u"\\/");
    return separator == std::u16string::npos ? std::u16string() : name.substr(0, separator);
}

} // namespace quorvin
