#pragma once

class QAbstractButton;

namespace quorvin {

// Makes a button take Enter and keypad Enter while it has the focus, as every
// button does on Windows; Qt gives that only to buttons inside dialogs.
void pressOnEnter(QAbstractButton *button);

} // namespace quorvin
