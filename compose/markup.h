#pragma once

#include <string>
#include <string_view>

namespace quorvin {

// Appends `text` so that a browser reading it back under the block's declared
// charset=iso-8859-1 gets exactly `text`: & < > become entities, `"` too when
// the text sits inside a quoted attribute, and every code point above U+007F
// becomes a decimal character reference, which keeps the block pure ASCII.
//
// What no reference can carry becomes U+FFFD, so the loss shows instead of
// turning silently into other text or breaking the block: a lone surrogate,
// NUL, the C1 controls U+0080-U+009F (read as Windows-1252 letters), and the
// other controls HTML forbids (U+0001-U+001F and U+007F, but for TAB, LF, FF
// and CR, which stay as typed).
enum class MarkupContext { ElementText, QuotedAttribute };

void appendEscaped(std::u16string &out, std::u16string_view text, MarkupContext context);

} // namespace quorvin
