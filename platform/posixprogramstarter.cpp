#include "platform/posixprogramstarter.h"

#include "platform/posixspawn.h"

#include <filesystem>
#include <string>
#include <vector>

namespace quorvin {

bool PosixProgramStarter::startProgram(const std::u16string &path, const std::vector<std::u16string> &arguments)
{
    // The path type converts UTF-16 to the system's UTF-8; it throws on text
    // that is no valid UTF-16, which names no program and is no argument.
    std::vector<std::string> converted;
    try {
        converted.push_back(std::filesystem::path(path).string());
        for (const std::u16string &argument : arguments)
            converted.push_back(std::filesystem::path(argument).string());
    } catch (const std::exception &) {
        return false;
    }
    // exec would cut a text at its first zero and pass something else.
    for (const std::string &text : converted)
        if (text.find('\0') != std::string::npos)
            return false;
    const std::string program = converted.front();
    converted.erase(converted.begin());
    return startDetached(program, converted);
}

} // namespace quorvin
