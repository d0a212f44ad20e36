#include "compose/escapeloops.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUORVIN_ESCAPE_SSE2 1
#endif

// AVX2 is picked at run time, so the build itself stays for any x86-64. Not on
// Windows: mingw-w64's GCC may spill 32-byte vectors to a stack it aligns to
// 16 bytes only, and SSE2 is all the Windows build needs to be fast.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
#include <immintrin.h>
#define QUORVIN_ESCAPE_AVX2 1
#endif

namespace quorvin::escape {
namespace {

constexpr std::ptrdiff_t room = static_cast<std::ptrdiff_t>(slack);

// What each ASCII unit becomes, padded to eight units so that a step stores
// all eight at once and moves on by the size that counts.
struct AsciiTable {
    char16_t text[128][8];
    std::uint8_t size[128];
};

constexpr AsciiTable makeTable(MarkupContext context)
{
    AsciiTable table{};
    for (unsigned c = 0; c < 128; ++c) {
        std::u16string_view replacement;
        if (c == u'&')
            replacement = u"&amp;";
        else if (c == u'<')
            replacement = u"&lt;";
        else if (c == u'>')
            replacement = u"&gt;";
        else if (c == u'"' && context == MarkupContext::QuotedAttribute)
            replacement = u"&quot;";
        else if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\f' && c != u'\r') || c == 0x7F)
            replacement = u"&#65533;";

        if (replacement.empty()) {
            table.text[c][0] = static_cast<char16_t>(c);
            table.size[c] = 1;
            continue;
        }
        for (std::size_t i = 0; i < replacement.size(); ++i)
            table.text[c][i] = replacement[i];
        table.size[c] = static_cast<std::uint8_t>(replacement.size());
    }
    return table;
}

constexpr AsciiTable attributeTable = makeTable(MarkupContext::QuotedAttribute);
constexpr AsciiTable elementTable = makeTable(MarkupContext::ElementText);

constexpr const AsciiTable &tableFor(MarkupContext context)
{
    return context == MarkupContext::QuotedAttribute ? attributeTable : elementTable;
}

constexpr bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

struct DigitPairs {
    char16_t text[100][2];
};

constexpr DigitPairs makeDigitPairs()
{
    DigitPairs pairs{};
    for (unsigned n = 0; n < 100; ++n) {
        pairs.text[n][0] = static_cast<char16_t>(u'0' + n / 10);
        pairs.text[n][1] = static_cast<char16_t>(u'0' + n % 10);
    }
    return pairs;
}

constexpr DigitPairs digitPairs = makeDigitPairs();

inline char16_t *putPair(char16_t *out, std::uint32_t n)
{
    std::memcpy(out, digitPairs.text[n], sizeof digitPairs.text[n]);
    return out + 2;
}

// One to three digits, without a leading zero.
inline char16_t *putLeading(char16_t *out, std::uint32_t n)
{
    if (n < 10) {
        *out = static_cast<char16_t>(u'0' + n);
        return out + 1;
    }
    if (n >= 100) {
        *out++ = static_cast<char16_t>(u'0' + n / 100);
        n %= 100;
    }
    return putPair(out, n);
}

// Two digits at a time from a table. Code points here are 160 or more, so
// there are three to seven digits.
inline char16_t *putReference(char16_t *out, std::uint32_t codePoint)
{
    *out++ = u'&';
    *out++ = u'#';
    const std::uint32_t hundreds = codePoint / 100;
    if (hundreds < 100) {
        out = putLeading(out, hundreds);
    } else {
        // Exact for every number below 43,699; `hundreds` is at most 11,141.
        const std::uint32_t tenThousands = (hundreds * 5243u) >> 19;
        out = putPair(putLeading(out, tenThousands), hundreds - tenThousands * 100);
    }
    out = putPair(out, codePoint - hundreds * 100);
    *out = u';';
    return out + 1;
}

// Everything from U+00A0 up has a reference; a surrogate pair is taken whole,
// even when its second half lies past the vector a loop has just tested.
Progress escapeNonAscii(const char16_t *in, const char16_t *inEnd, char16_t *out)
{
    const char16_t c = *in;
    std::uint32_t codePoint = c;
    if (c <= 0x9F) {
        codePoint = 0xFFFD;
    } else if (isHighSurrogate(c) && in + 1 != inEnd && isLowSurrogate(in[1])) {
        codePoint = 0x10000u + ((c - 0xD800u) << 10) + (in[1] - 0xDC00u);
        ++in;
    } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
        codePoint = 0xFFFD;
    }
    return {in + 1, putReference(out, codePoint)};
}

// Returned rather than passed by reference, so that the loops keep both
// positions in registers.
inline Progress escapeStep(const char16_t *in, const char16_t *inEnd, char16_t *out, const AsciiTable &table)
{
    const char16_t c = *in;
    if (c < 0x80) {
        std::memcpy(out, table.text[c], sizeof table.text[c]);
        return {in + 1, out + table.size[c]};
    }
    return escapeNonAscii(in, inEnd, out);
}

inline bool roomIsShort(const char16_t *in, const char16_t *inEnd, const char16_t *out, const char16_t *outEnd)
{
    return (outEnd - out) - (inEnd - in) < room;
}

Progress portableLoop(const char16_t *in, const char16_t *inEnd, char16_t *out, char16_t *outEnd,
                      MarkupContext context)
{
    const AsciiTable &table = tableFor(context);
    Progress at{in, out};
    while (at.in != inEnd && !roomIsShort(at.in, inEnd, at.out, outEnd))
        at = escapeStep(at.in, inEnd, at.out, table);
    return at;
}

// Stores `count` plain units of a window behind the output, eight at a time;
// between escapes that lie close together that is one store.
inline char16_t *copyRun(const char16_t *from, std::ptrdiff_t count, char16_t *out)
{
    std::memcpy(out, from, 8 * sizeof(char16_t));
    for (std::ptrdiff_t i = 8; i < count; i += 8)
        std::memcpy(out + i, from + i, 8 * sizeof(char16_t));
    return out + count;
}

// Goes through one window of a vector loop that holds units to escape. The
// window is in the output as it was read up to the first escape; from there
// on the plain units between escapes are copied behind them, so they cost no
// test of their own. Reads up to eight units past the window. Unless
// `checked`, the caller has made sure the room left holds the window's worst.
template <int window, bool checked>
inline Progress walkWindow(const char16_t *in, const char16_t *inEnd, char16_t *out, const char16_t *outEnd,
                           std::uint64_t flagged, const AsciiTable &table)
{
    // The room a loop wants, kept as one bound: the output, less one unit for
    // each unit read, may grow up to it. Every unit read writes one at least,
    // so the difference never falls below the window's start.
    const char16_t *const limit = out + ((outEnd - out) - (inEnd - in) - room);
    std::ptrdiff_t at = __builtin_ctzll(flagged);
    out += at;
    for (;;) {
        // The next escape is found by clearing the mask's lowest bit rather
        // than from where this one ended, which keeps the two apart in time.
        const char16_t c = in[at];
        flagged &= flagged - 1;
        if (c < 0x80) {
            std::memcpy(out, table.text[c], sizeof table.text[c]);
            out += table.size[c];
            ++at;
        } else if (c >= 0xA0 && (c < 0xD800 || c >= 0xE000)) {
            out = putReference(out, c);
            ++at;
        } else {
            const Progress step = escapeNonAscii(in + at, inEnd, out);
            out = step.out;
            at = step.in - in;
            // A surrogate pair may end one unit past the window; inside it,
            // the pair's second half is flagged too.
            if (at >= window)
                return {in + at, out};
            flagged &= ~std::uint64_t(0) << at;
        }
        if (checked && out - at > limit)
            return {in + at, out};
        if (flagged == 0)
            return {in + window, copyRun(in + at, window - at, out)};
        const std::ptrdiff_t next = __builtin_ctzll(flagged);
        out = copyRun(in + at, next - at, out);
        at = next;
    }
}

// No unit read takes more than seven units of room beyond its own ("&#65533;"
// for one unit; "&#1114111;" for two takes four each), so where the room left
// holds that for a whole window the walk need not look at the room at all.
template <int window>
inline Progress walkFlagged(const char16_t *in, const char16_t *inEnd, char16_t *out, const char16_t *outEnd,
                            std::uint64_t flagged, const AsciiTable &table)
{
    if ((outEnd - out) - (inEnd - in) >= room + 7 * (window + 1))
        return walkWindow<window, false>(in, inEnd, out, outEnd, flagged, table);
    return walkWindow<window, true>(in, inEnd, out, outEnd, flagged, table);
}

// The vector loops store each run of units straight into the line while they
// test it, and only an escape moves the output off the input. Saturating the
// units to bytes halves the work of the test and hides no unit to escape:
// U+0100 and up become 0xFF, U+8000 and up become 0x00, and both are flagged.
#if QUORVIN_ESCAPE_SSE2
// The test flags every control, TAB, LF, FF and CR included; the step then
// copies those four as they are.
Progress sse2Loop(const char16_t *in, const char16_t *inEnd, char16_t *out, char16_t *outEnd, MarkupContext context)
{
    constexpr int window = 16;
    const AsciiTable &table = tableFor(context);
    const char quote = context == MarkupContext::QuotedAttribute ? '"' : '&';
    const __m128i below = _mm_set1_epi8(0x20);
    const __m128i span = _mm_set1_epi8(0x5F);
    const __m128i two = _mm_set1_epi8(2);
    const __m128i angle = _mm_set1_epi8('>');
    const __m128i ampersand = _mm_set1_epi8('&');
    const __m128i quotes = _mm_set1_epi8(quote);
    if (roomIsShort(in, inEnd, out, outEnd))
        return {in, out};
    while (inEnd - in >= window + 8) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), a);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 8), b);
        const __m128i bytes = _mm_packus_epi16(a, b);
        // Outside 0x20..0x7E: the offset byte is 0x5F or more, unsigned.
        const __m128i offset = _mm_sub_epi8(bytes, below);
        const __m128i outside = _mm_cmpeq_epi8(_mm_max_epu8(offset, span), offset);
        // `| 2` folds '<' onto '>'.
        const __m128i brackets = _mm_cmpeq_epi8(_mm_or_si128(bytes, two), angle);
        const __m128i marks = _mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), _mm_cmpeq_epi8(bytes, quotes));
        const std::uint64_t flagged =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(outside, brackets), marks)));
        if (flagged == 0) {
            in += window;
            out += window;
            continue;
        }
        const Progress at = walkFlagged<window>(in, inEnd, out, outEnd, flagged, table);
        in = at.in;
        out = at.out;
        if (roomIsShort(in, inEnd, out, outEnd))
            return at;
    }
    return portableLoop(in, inEnd, out, outEnd, context);
}
#endif

#if QUORVIN_ESCAPE_AVX2
// A byte is tested by its two halves: each half picks a set of classes from
// a table of 16, and the byte is to be escaped when the two sets meet. The
// classes: NUL and the controls but TAB, LF, FF and CR (split by their high
// half, 0 or 1); the quote and '&'; '<' and '>'; DEL; everything from 0x80.
struct NibbleTables {
    std::uint8_t high[16];
    std::uint8_t low[16];
};

constexpr NibbleTables makeNibbleTables(MarkupContext context)
{
    NibbleTables tables{};
    tables.high[0x0] = 0x01;
    tables.high[0x1] = 0x02;
    tables.high[0x2] = 0x04;
    tables.high[0x3] = 0x08;
    tables.high[0x7] = 0x10;
    for (int h = 0x8; h <= 0xF; ++h)
        tables.high[h] = 0x20;
    for (int l = 0; l < 16; ++l) {
        std::uint8_t classes = 0x02 | 0x20;
        if (l != '\t' && l != '\n' && l != '\f' && l != '\r')
            classes |= 0x01;
        if (l == ('&' & 0xF) || (l == ('"' & 0xF) && context == MarkupContext::QuotedAttribute))
            classes |= 0x04;
        if (l == ('<' & 0xF) || l == ('>' & 0xF))
            classes |= 0x08;
        if (l == 0xF)
            classes |= 0x10;
        tables.low[l] = classes;
    }
    return tables;
}

constexpr NibbleTables attributeNibbles = makeNibbleTables(MarkupContext::QuotedAttribute);
constexpr NibbleTables elementNibbles = makeNibbleTables(MarkupContext::ElementText);

// The halves must flag exactly the bytes the step escapes, and bytes from
// 0x80 (saturated units) all.
constexpr bool nibblesMatchTable(const NibbleTables &nibbles, const AsciiTable &table)
{
    for (unsigned b = 0; b < 256; ++b) {
        const bool flagged = (nibbles.high[b >> 4] & nibbles.low[b & 0xF]) != 0;
        if (flagged != (b >= 0x80 || table.size[b] != 1))
            return false;
    }
    return true;
}
static_assert(nibblesMatchTable(attributeNibbles, attributeTable));
static_assert(nibblesMatchTable(elementNibbles, elementTable));

__attribute__((target("avx2"))) inline __m256i broadcast(const std::uint8_t (&table)[16])
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(table)));
}

// Nonzero where the byte is to be escaped.
__attribute__((target("avx2"))) inline __m256i classify(__m256i bytes, __m256i high, __m256i low)
{
    const __m256i halfMask = _mm256_set1_epi8(0x0F);
    const __m256i highHalf = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), halfMask);
    return _mm256_and_si256(_mm256_shuffle_epi8(high, highHalf),
                            _mm256_shuffle_epi8(low, _mm256_and_si256(bytes, halfMask)));
}

// Packing works within each 128-bit half; the permute puts the bytes back in
// the units' order, which only the mask of a window with escapes needs.
__attribute__((target("avx2"))) inline std::uint64_t flaggedUnits(__m256i classes)
{
    const __m256i plain = _mm256_cmpeq_epi8(classes, _mm256_setzero_si256());
    return ~static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(plain, 0xD8))) & 0xFFFFFFFFu;
}

__attribute__((target("avx2"))) Progress avx2Loop(const char16_t *in, const char16_t *inEnd, char16_t *out,
                                                  char16_t *outEnd, MarkupContext context)
{
    constexpr int window = 64;
    const AsciiTable &table = tableFor(context);
    const NibbleTables &nibbles = context == MarkupContext::QuotedAttribute ? attributeNibbles : elementNibbles;
    const __m256i high = broadcast(nibbles.high);
    const __m256i low = broadcast(nibbles.low);
    if (roomIsShort(in, inEnd, out, outEnd))
        return {in, out};
    while (inEnd - in >= window + 8) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 16));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 32));
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(in + 48));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), a);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 16), b);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32), c);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 48), d);
        const __m256i first = classify(_mm256_packus_epi16(a, b), high, low);
        const __m256i second = classify(_mm256_packus_epi16(c, d), high, low);
        const __m256i any = _mm256_or_si256(first, second);
        if (_mm256_testz_si256(any, any)) {
            in += window;
            out += window;
            continue;
        }
        const std::uint64_t flagged = flaggedUnits(first) | flaggedUnits(second) << 32;
        const Progress at = walkFlagged<window>(in, inEnd, out, outEnd, flagged, table);
        in = at.in;
        out = at.out;
        if (roomIsShort(in, inEnd, out, outEnd))
            return at;
    }
    return sse2Loop(in, inEnd, out, outEnd, context);
}
#endif

} // namespace

std::vector<Path> availablePaths()
{
    std::vector<Path> paths{{"portable", portableLoop}};
#if QUORVIN_ESCAPE_SSE2
    paths.push_back({"sse2", sse2Loop});
#endif
#if QUORVIN_ESCAPE_AVX2
    if (__builtin_cpu_supports("avx2"))
        paths.push_back({"avx2", avx2Loop});
#endif
    return paths;
}

Loop fastestLoop()
{
    return availablePaths().back().loop;
}

void growTo(std::u16string &line, std::size_t keep, std::size_t size)
{
    if (size > line.capacity()) {
        // By hand rather than by resize(), which would double the capacity.
        std::u16string grown;
        grown.reserve(std::max(size, line.capacity() + line.capacity() / 4));
        grown.append(line, 0, keep);
        line.swap(grown);
    }
    if (line.size() < size)
        line.resize(size);
}

std::size_t writeEscaped(Loop loop, std::u16string &line, std::size_t at, std::u16string_view text,
                         MarkupContext context)
{
    const char16_t *in = text.data();
    const char16_t *const inEnd = in + text.size();
    growTo(line, at, at + text.size() + slack);
    std::size_t written = at;
    for (;;) {
        const Progress progress = loop(in, inEnd, line.data() + written, line.data() + line.size(), context);
        in = progress.in;
        written = static_cast<std::size_t>(progress.out - line.data());
        if (in == inEnd)
            return written;
        // Room for the rest as densely escaped as the text so far, with an
        // eighth to spare. The ratio so far counts a few thousand plain units
        // in, so that an escape or two at the start do not make the line
        // several times too long.
        constexpr std::uint64_t prior = 4096;
        const std::uint64_t consumed = static_cast<std::uint64_t>(in - text.data());
        const std::uint64_t left = static_cast<std::uint64_t>(inEnd - in);
        const std::uint64_t expected = left * (written - at + prior) / (consumed + prior) + left / 8;
        growTo(line, written, written + static_cast<std::size_t>(expected) + slack);
    }
}

} // namespace quorvin::escape
