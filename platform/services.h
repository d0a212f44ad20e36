#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvin {

class Registry;

// A window's native handle (an HWND on Windows), or 0 for none.
using NativeWindow = std::uintptr_t;

// Every message of the program: the text, an OK button only, the application
// title as caption. Returns when dismissed.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual void showMessage(const std::u16string &text) = 0;
};

// Hands a web or mail address to the desktop. The result is deliberately not
// reported: when no program handles the address, nothing is shown.
class ShellService {
public:
    virtual ~ShellService() = default;
    virtual void openAddress(const std::u16string &address, NativeWindow owner) = 0;
};

// Starts the program at exactly `path`, never through a shell, with a normal
// window that takes the focus. `arguments` reach it one by one, exactly as
// given. False when it could not be started.
class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    virtual bool startProgram(const std::u16string &path, const std::vector<std::u16string> &arguments) = 0;
};

// A program by its exact path, with the fixed arguments it is started with.
struct ProgramCall {
    std::u16string path;
    std::vector<std::u16string> arguments;

    bool operator==(const ProgramCall &) const = default;
};

// The system information tool a desktop has installed, for systems whose
// registry names none.
class SysInfoToolFinder {
public:
    virtual ~SysInfoToolFinder() = default;
    virtual std::optional<ProgramCall> findTool() = 0;
};

// True when `path` names an existing normal file (not a folder).
class FileProbe {
public:
    virtual ~FileProbe() = default;
    virtual bool isNormalFile(const std::u16string &path) = 0;
};

// What the windows need from outside the program. The application owns the
// real ones; tests hand in recording fakes.
struct Services {
    MessageService &messages;
    ShellService &shell;
    ProgramStarter &programs;
    FileProbe &files;
    Registry &registry;
    SysInfoToolFinder &sysInfoTools;
};

} // namespace quorvin
