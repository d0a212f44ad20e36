#pragma once

#include <string>

namespace quorvin {

// On Windows wchar_t is UTF-16, so our strings go to the wide functions as they are.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline const wchar_t *wideText(const std::u16string &text)
{
    return reinterpret_cast<const wchar_t *>(text.c_str());
}

} // namespace quorvin
