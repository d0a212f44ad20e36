#include "compose/markup.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

// The scan below is most of the composer's time on plain text; on x86-64 ELF
// builds an AVX2 copy of it halves that where the processor has AVX2.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__)
#define SCAN_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define SCAN_CLONES
#endif

namespace quorvin {
namespace {

constexpr std::size_t chunk = 256;
// The longest escape of one unit is "&#65533;"; a surrogate pair, two units,
// gives at most "&#1114111;".
constexpr std::size_t longestEscapePerUnit = 8;

constexpr bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// NUL and the controls a page may not hold; TAB, LF, FF and CR it may.
constexpr bool isForbiddenControl(char16_t c)
{
    return (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\f' && c != u'\r') || (c >= 0x7F && c <= 0x9F);
}

// `quote` is the fourth character to escape; element text passes '&' again,
// which adds nothing.
constexpr bool isSpecial(char16_t c, char16_t quote)
{
    return (c >= 0x80) | (c == u'&') | (c == u'<') | (c == u'>') | (c == quote) | isForbiddenControl(c);
}

// A coarse test for the fast scan: `c | 2` folds '<' onto '>', `c | 4` folds
// '"' onto '&'. It flags a plain quote in element text too, and every
// control, which the exact test then writes as it is where it may stay. With no early exit the compiler vectorises the
// loop, so runs of plain text are cleared many units at a time.
SCAN_CLONES bool anyMaybeSpecial(const char16_t *first, const char16_t *last)
{
    unsigned flagged = 0;
    for (; first != last; ++first) {
        const unsigned c = *first;
        flagged |= unsigned(c >= 0x7F) | unsigned(c < 0x20) | unsigned((c | 2u) == u'>') | unsigned((c | 4u) == u'&');
    }
    return flagged != 0;
}

char16_t *put(char16_t *out, std::u16string_view text)
{
    return std::copy(text.begin(), text.end(), out);
}

char16_t *putCharacterReference(char16_t *out, char32_t codePoint)
{
    char16_t digits[8];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char16_t>(u'0' + codePoint % 10);
        codePoint /= 10;
    } while (codePoint != 0);
    *out++ = u'&';
    *out++ = u'#';
    while (n != 0)
        *out++ = digits[--n];
    *out++ = u';';
    return out;
}

} // namespace

void appendEscaped(std::u16string &out, std::u16string_view text, MarkupContext context)
{
    const char16_t quote = context == MarkupContext::QuotedAttribute ? u'"' : u'&';
    const char16_t *const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const std::size_t chunkEnd = std::min(size, i + chunk);
        if (!anyMaybeSpecial(data + i, data + chunkEnd)) {
            out.append(data + i, chunkEnd - i);
            i = chunkEnd;
            continue;
        }
        // Built on the stack and appended once, rather than a string append per
        // escape. A surrogate pair may straddle the chunk's end; it is taken whole.
        char16_t buffer[chunk * longestEscapePerUnit + 2];
        char16_t *end = buffer;
        for (; i < chunkEnd; ++i) {
            const char16_t c = data[i];
            if (!isSpecial(c, quote)) {
                *end++ = c;
                continue;
            }
            switch (c) {
            case u'&': end = put(end, u"&amp;"); break;
            case u'<': end = put(end, u"&lt;"); break;
            case u'>': end = put(end, u"&gt;"); break;
            case u'"': end = put(end, u"&quot;"); break;
            default:
                if (isHighSurrogate(c) && i + 1 < size && isLowSurrogate(data[i + 1])) {
                    const char32_t high = c - 0xD800u;
                    const char32_t low = data[i + 1] - 0xDC00u;
                    end = putCharacterReference(end, 0x10000u + (high << 10) + low);
                    ++i;
                } else if (isHighSurrogate(c) || isLowSurrogate(c) || isForbiddenControl(c)) {
                    end = putCharacterReference(end, 0xFFFD);
                } else {
                    end = putCharacterReference(end, c);
                }
            }
        }
        out.append(buffer, static_cast<std::size_t>(end - buffer));
    }
}

} // namespace quorvin
