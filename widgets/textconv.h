#pragma once

#include <QString>

#include <string>

namespace quorvin {

// Both sides are UTF-16, so these are plain copies of the code units: no
// character is lost or replaced on the way between a field and the composer.
inline QString toQString(const std::u16string &text)
{
    return QString::fromStdU16String(text);
}

} // namespace quorvin
