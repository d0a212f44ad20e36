#pragma once

#include "platform/services.h"

namespace quorvin {

// The message box of the program: the text, an OK button only, the
// application title as caption, owned by the active window.
class BoxMessages final : public MessageService {
public:
    void showMessage(const std::u16string &text) override;
};

// Opens addresses through Qt's idea of the desktop's handler, for systems
// where platform/ has no shell of its own (macOS). Whether a handler exists
// is not reported, as nothing is shown either way.
class DesktopShell final : public ShellService {
public:
    void openAddress(const std::u16string &address, NativeWindow owner) override;
};

} // namespace quorvin
