#pragma once

#include "platform/services.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quorvin::testing {

// Recording stand-ins for the outside services: no test ever shows a real
// message box, opens a browser or mail client, or starts a program.

class RecordingMessages : public MessageService {
public:
    void showMessage(const std::u16string &text) override { shown.push_back(text); }
    std::vector<std::u16string> shown;
};

class RecordingShell : public ShellService {
public:
    struct Request {
        std::u16string address;
        NativeWindow owner;
    };
    void openAddress(const std::u16string &address, NativeWindow owner) override
    {
        opened.push_back({address, owner});
    }
    std::vector<Request> opened;
};

// A start succeeds only for a program installed at exactly that path, as a
// real start does.
class RecordingPrograms : public ProgramStarter {
public:
    bool startProgram(const std::u16string &path, const std::vector<std::u16string> &arguments) override
    {
        started.push_back(path);
        startedArguments.push_back(arguments);
        for (const std::u16string &program : installed)
            if (program == path)
                return true;
        return false;
    }
    std::vector<std::u16string> installed;
    std::vector<std::u16string> started;
    std::vector<std::vector<std::u16string>> startedArguments;
};

// Offers `tool` when asked, and counts the questions.
class FakeSysInfoTools : public SysInfoToolFinder {
public:
    std::optional<ProgramCall> findTool() override
    {
        ++asked;
        return tool;
    }
    std::optional<ProgramCall> tool;
    int asked = 0;
};

class FakeFiles : public FileProbe {
public:
    bool isNormalFile(const std::u16string &path) override
    {
        asked.push_back(path);
        for (const std::u16string &file : existing)
            if (file == path)
                return true;
        return false;
    }
    std::vector<std::u16string> existing;
    std::vector<std::u16string> asked;
};

} // namespace quorvin::testing
