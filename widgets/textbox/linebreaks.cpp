#include "widgets/textbox/linebreaks.h"

#include <algorithm>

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

QString applyLineRule(QString text, LineRule rule)
{
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = begin + text.size();
    const char16_t *first = std::find_if(begin, end, [rule](char16_t unit) {
        // LF already is what a multi-line box keeps.
        return isLineBreak(unit) && !(rule == LineRule::Lines && unit == u'\n');
    });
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

std::u16string withCrLf(const QString &text)
{
    const char16_t *begin = reinterpret_cast<const char16_t *>(text.constData());
    const char16_t *end = begin + text.size();
    const auto breaks = static_cast<std::size_t>(std::count(begin, end, u'\n'));
    std::u16string result;
    result.reserve(static_cast<std::size_t>(text.size()) + breaks);
    for (const char16_t *run = begin; run != end;) {
        const char16_t *lineEnd = std::find(run, end, u'\n');
        result.append(run, lineEnd);
        if (lineEnd == end)
            break;
        result += u"\r\n";
        run = lineEnd + 1;
    }
    return result;
}

QString fromCrLf(std::u16string_view text)
{
    QString result;
    result.resize(static_cast<qsizetype>(text.size()));
    char16_t *const start = reinterpret_cast<char16_t *>(result.data());
    char16_t *const out = copyBreaksAs(text.data(), text.data() + text.size(), u'\n', start);
    result.truncate(static_cast<qsizetype>(out - start));
    return result;
}

} // namespace quorvin
