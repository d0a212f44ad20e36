#pragma once

#include "platform/services.h"

#include <string>

namespace quorvin {

// Opens addresses with ShellExecuteW, working in the program folder.
class WindowsShell : public ShellService {
public:
    WindowsShell();
    void openAddress(const std::u16string &address, NativeWindow owner) override;

    // The folder that holds the running executable, without a final backslash.
    static std::u16string programFolder();

private:
    std::u16string m_programFolder;
};

} // namespace quorvin
