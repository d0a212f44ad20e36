#include "widgets/textbox/linebreaks.h"

#include <algorithm>
#include <cstdint>

namespace quorvin {

bool isLineBreak(char16_t unit)
{
    switch (unit) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return true;
    default:
        return false;
    }
}

namespace {

// Copies [in, end) to `out`, each line break (CR LF as one) written as
// `replacement`, and returns where the copy ends. Runs between line breaks
// are copied whole.
char16_t *copyBreaksAs(const char16_t *in, const char16_t *end, char16_t replacement, char16_t *out)
{
    while (in != end) {
        const char16_t *lineEnd = std::find_if(in, end, isLineBreak);
        out = std::copy(in, lineEnd, out);
        if (lineEnd == end)
            break;
        in = lineEnd + (*lineEnd == u'\r' && lineEnd + 1 != end && lineEnd[1] == u'\n' ? 2 : 1);
        *out++ = replacement;
    }
    return out;
}

} // namespace

const char16_t *firstLineBreak(const char16_t *begin, const char16_t *end, bool lfKept)
{
    // In 16-bit lanes, so that blocks of units are tested at once with
    // vector instructions: every unit a paste brings comes through here.
    const char16_t lowest = lfKept ? u'\v' : u'\n';
    const auto breaks = [lowest](char16_t unit) -> std::uint16_t {
        return static_cast<std::uint16_t>((static_cast<char16_t>(unit - lowest) <= static_cast<char16_t>(u'\r' - lowest))
                                          | (unit == u'\u0085')
                                          | (static_cast<char16_t>(unit & 0xFFFEu) == u'\u2028'));
    };
    constexpr std::ptrdiff_t block = 32;
    while (end - begin >= block) {
        std::uint16_t any = 0;
        for (std::ptrdiff_t i = 0; i < block; ++i)
            any = static_cast<std::uint16_t>(any | breaks(begin[i]));
        if (any)
            break;
        begin += block;
    }
    return std::find_if(begin, end, [&breaks](char16_t unit) { return breaks(unit) != 0; });
}

QString applyLineRule(QString text, LineRule rule)
{
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = begin + text.size();
    // LF already is what a multi-line box keeps.
    const char16_t *first = firstLineBreak(begin, end, rule == LineRule::Lines);
    if (first == end)
        return text;

    QString result;
    result.resize(text.size());
    char16_t *const start = reinterpret_cast<char16_t *>(result.data());
    char16_t *out = std::copy(begin, first, start);
    out = copyBreaksAs(first, end, rule == LineRule::OneLine ? u' ' : u'\n', out);
    result.truncate(static_cast<qsizetype>(out - start));
    return result;
}

} // namespace quorvin
