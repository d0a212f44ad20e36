#pragma once

#include "platform/services.h"

#include <string>

namespace quorvin {

// Opens addresses with the desktop's own opener, xdg-open: found on PATH,
// started by its exact path with the address as its one argument, in the
// program folder, detached and with no shell in between. xdg-open takes no
// window to own what it opens, so the owner goes no further.
class XdgOpenShell final : public ShellService {
public:
    // PATH is read each time an address is opened.
    XdgOpenShell();

    void openAddress(const std::u16string &address, NativeWindow owner) override;

    // The folder that holds the running executable; "" when the system does
    // not say.
    static std::string programFolder();

private:
    std::string m_programFolder;
};

} // namespace quorvin
