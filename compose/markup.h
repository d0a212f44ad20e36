#pragma once

#include <string>
#include <string_view>

namespace quorvin {

// Appends `text` so that a browser reading it back under the block's declared
// charset=iso-8859-1 gets exactly `text`: & < > become entities, `"` too when
// the text sits inside a quoted attribute, and every code point above U+007F
// becomes a decimal character reference, which keeps the block pure ASCII.
// A lone surrogate has no code point to refer to and becomes U+FFFD.
enum class MarkupContext { ElementText, QuotedAttribute };

void appendEscaped(std::u16string &out, std::u16string_view text, MarkupContext context);

} // namespace quorvin
