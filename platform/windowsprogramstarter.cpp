#include "platform/windowsprogramstarter.h"

#include "platform/windowstext.h"

#include <windows.h>

namespace quorvin {

bool WindowsProgramStarter::startProgram(const std::u16string &path)
{
    // The exact path names the program, so Windows never searches for it; the
    // command line is still quoted because the program itself parses it as
    // its name, and "C:\Quorvin Tools\x.exe" unquoted would read as "C:\Quorvin".
    std::u16string commandLine = u"\"" + path + u"\"";

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(wideText(path), reinterpret_cast<wchar_t *>(commandLine.data()), nullptr, nullptr, FALSE,
                        0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace quorvin
