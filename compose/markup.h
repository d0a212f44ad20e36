#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvin {

// Escaped text reads back in a browser, under the block's declared
// charset=iso-8859-1, as exactly what was typed: & < > become entities, `"`
// too inside a quoted attribute, and every code point above U+007F becomes a
// decimal character reference, which keeps the block pure ASCII.
//
// What no reference can carry becomes U+FFFD, so the loss shows instead of
// turning silently into other text or breaking the block: a lone surrogate,
// NUL, the C1 controls U+0080-U+009F (read as Windows-1252 letters), and the
// other controls HTML forbids (U+0001-U+001F and U+007F, but for TAB, LF, FF
// and CR, which stay as typed).
enum class MarkupContext { ElementText, QuotedAttribute };

// Writes one tag line in place over the line's old text, so that a line that
// is built again at about the same length needs no new memory and no fill.
// The line ends where the writer stopped once the writer goes.
class LineWriter {
public:
    LineWriter(std::u16string &line, std::size_t expectedSize);
    ~LineWriter();
    LineWriter(const LineWriter &) = delete;
    LineWriter &operator=(const LineWriter &) = delete;

    void put(std::u16string_view text);
    void putEscaped(std::u16string_view text, MarkupContext context);

private:
    std::u16string &m_line;
    std::size_t m_at = 0;
};

} // namespace quorvin
