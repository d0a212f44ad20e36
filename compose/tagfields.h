#pragma once

#include <string>

namespace quorvin {

// The four texts of the main window, handed over exactly as typed: blanks and
// line breaks are data, and "" is the only empty value.
struct TagFields {
    std::u16string Title;
    std::u16string KeyWords;
    std::u16string Description;
    std::u16string Author;
};

} // namespace quorvin
