#pragma once

#include <QKeyEvent>

namespace quorvin {

// Return on the main keyboard and Enter on the keypad are one key to a user.
inline bool isEnter(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

// Enter with no modifier of its own (the keypad's does not count): the key
// that presses a button or builds the tags, where Ctrl+Enter and
// Shift+Enter break a line.
inline bool isPlainEnter(const QKeyEvent *key)
{
    return isEnter(key) && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace quorvin
