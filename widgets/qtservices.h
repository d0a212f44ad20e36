#pragma once

#include "platform/services.h"

namespace quorvin {

// The message box of the program: the text, an OK button only, the
// application title as caption, owned by the active window.
class BoxMessages final : public MessageService {
public:
    void showMessage(const std::u16string &text) override;
};

} // namespace quorvin
