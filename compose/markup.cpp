/*
 * Writes a tag line over an existing string at a running position: sized once up front, then text
 * copied or escaped, and everything past the end cut off when the writer goes.
 */
#include "compose/markup.h"

#include "compose/escapeloops.h"

#include <algorithm>
#include <cstddef>

namespace quorvin {

LineWriter::LineWriter(std::u16string &line, std::size_t expectedSize) : m_line(line)
{
    // The room escaping wants comes now, so that the line is sized once.
    escape::growTo(m_line, 0, expectedSize + escape::slack);
}

LineWriter::~LineWriter()
{
    m_line.resize(m_at);
}

void LineWriter::put(std::u16string_view text)
{
    escape::growTo(m_line, m_at, m_at + text.size());
    std::copy(text.begin(), text.end(), m_line.begin() + static_cast<std::ptrdiff_t>(m_at));
    m_at += text.size();
}

void LineWriter::putEscaped(std::u16string_view text, MarkupContext context)
{
    // Picked on the first call and kept for the whole process.
    static const escape::Loop loop = escape::fastestLoop();
    m_at = escape::writeEscaped(loop, m_line, m_at, text, context);
}

} // namespace quorvin
