#include "platform/windowsprogramstarter.h"

#include "platform/windowstext.h"

#include <windows.h>

#include <optional>

namespace quorvin {

namespace {

// One argument as the C runtime and CommandLineToArgvW read it back: quoted
// when it is empty or holds blanks or quotes, a quote escaped by a
// backslash, and the backslashes before a quote or the closing quote doubled.
std::u16string quoted(const std::u16string &argument)
{
    if (!argument.empty() && argument.find_first_of(u" \t\n\v\"") == std::u16string::npos)
        return argument;
    std::u16string text = u"\"";
    std::size_t backslashes = 0;
    for (const char16_t c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"')
            text.append(backslashes * 2 + 1, u'\\');
        else
            text.append(backslashes, u'\\');
        backslashes = 0;
        text += c;
    }
    text.append(backslashes * 2, u'\\');
    text += u'"';
    return text;
}

// The program's name is read back by other rules: everything between the
// first two quotes, with no escapes. A name holding a quote (which no file
// name can) or any text holding a zero cannot be passed, so none is built.
std::optional<std::u16string> commandLine(const std::u16string &path, const std::vector<std::u16string> &arguments)
{
    if (path.find_first_of(std::u16string_view(u"\"\0", 2)) != std::u16string::npos)
        return std::nullopt;
    // The exact path names the program, so Windows never searches for it; the
    // name is still quoted because the program itself parses it, and
    // "C:\Quorvin Tools\x.exe" unquoted would read as "C:\Quorvin".
    std::u16string line = u"\"" + path + u"\"";
    for (const std::u16string &argument : arguments) {
        if (argument.find(u'\0') != std::u16string::npos)
            return std::nullopt;
        line += u' ';
        line += quoted(argument);
    }
    return line;
}

} // namespace

bool WindowsProgramStarter::startProgram(const std::u16string &path, const std::vector<std::u16string> &arguments)
{
    std::optional<std::u16string> line = commandLine(path, arguments);
    if (!line)
        return false;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(wideText(path), reinterpret_cast<wchar_t *>(line->data()), nullptr, nullptr, FALSE, 0,
                        nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

} // namespace quorvin
