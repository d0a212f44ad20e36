// Every escaping loop this build and this processor can run, held to the same
// exact output. The cases do not depend on how wide a loop's vectors are:
// each character to escape is tried at every position of a text longer than
// any vector, and runs of escapes are long enough to make the line grow.
#include "compose/escapeloops.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace quorvin::escape {
namespace {

using namespace std::string_literals;

struct Special {
    const char *name;
    std::u16string text;
    std::u16string inAttribute;
    std::u16string inElement;
};

// What each unit (or pair) becomes inside a quoted attribute and in element
// text, written out by hand.
const Special specials[] = {
    {"Ampersand", u"&", u"&amp;", u"&amp;"},
    {"LessThan", u"<", u"&lt;", u"&lt;"},
    {"GreaterThan", u">", u"&gt;", u"&gt;"},
    {"Quote", u"\"", u"&quot;", u"\""},
    {"Nul", u"\0"s, u"&#65533;", u"&#65533;"},
    {"StartOfHeading", u"\x01", u"&#65533;", u"&#65533;"},
    {"VerticalTab", u"\v", u"&#65533;", u"&#65533;"},
    {"Escape", u"\x1b", u"&#65533;", u"&#65533;"},
    {"UnitSeparator", u"\x1f", u"&#65533;", u"&#65533;"},
    {"Delete", u"\x7f", u"&#65533;", u"&#65533;"},
    {"FirstC1", u"\u0080", u"&#65533;", u"&#65533;"},
    {"NextLineC1", u"\u0085", u"&#65533;", u"&#65533;"},
    {"LastC1", u"\u009f", u"&#65533;", u"&#65533;"},
    {"Tab", u"\t", u"\t", u"\t"},
    {"LineBreak", u"\r\n", u"\r\n", u"\r\n"},
    {"FormFeed", u"\f", u"\f", u"\f"},
    {"NoBreakSpace", u"\u00a0", u"&#160;", u"&#160;"},
    {"LastLatin1", u"\u00ff", u"&#255;", u"&#255;"},
    {"FirstAbove255", u"\u0100", u"&#256;", u"&#256;"},
    {"Thousand", u"\u03e8", u"&#1000;", u"&#1000;"},
    {"Below8000", u"\u7fff", u"&#32767;", u"&#32767;"},
    {"From8000", u"\u8000", u"&#32768;", u"&#32768;"},
    {"Noncharacter", u"\ufdd0", u"&#64976;", u"&#64976;"},
    {"LastBmp", u"\uffff", u"&#65535;", u"&#65535;"},
    {"FirstAstral", u"\U00010000", u"&#65536;", u"&#65536;"},
    {"Rocket", u"\U0001F680", u"&#128640;", u"&#128640;"},
    {"LastCodePoint", u"\U0010FFFF", u"&#1114111;", u"&#1114111;"},
    {"LoneHigh", std::u16string(1, char16_t(0xD83D)), u"&#65533;", u"&#65533;"},
    {"LoneLow", std::u16string(1, char16_t(0xDE80)), u"&#65533;", u"&#65533;"},
    // The 'x' keeps a run of these from pairing the high half of one with the
    // low half of the next.
    {"ReversedPair", std::u16string{char16_t(0xDE80), char16_t(0xD83D), u'x'}, u"&#65533;&#65533;x",
     u"&#65533;&#65533;x"},
};

const std::u16string &expectedFor(const Special &special, MarkupContext context)
{
    return context == MarkupContext::QuotedAttribute ? special.inAttribute : special.inElement;
}

// Every ASCII character that stays as it is, in turn, so that a loop that
// escapes too much shows up too.
std::u16string plainBackground(std::size_t size)
{
    std::u16string plain;
    for (char16_t c = 0x20; c < 0x7F; ++c) {
        if (c != u'&' && c != u'<' && c != u'>' && c != u'"')
            plain += c;
    }
    std::u16string text(size, u' ');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = plain[i % plain.size()];
    return text;
}

// What stands before the escaped text must stay; what stood after it before
// is scratch. The text is read from a buffer of its own size, so that under
// AddressSanitizer a loop that reads past its end fails.
constexpr std::u16string_view lead = u"<p>";

std::u16string escapeWith(const Path &path, std::u16string &line, std::u16string_view text, MarkupContext context)
{
    const std::vector<char16_t> exact(text.begin(), text.end());
    line.replace(0, lead.size(), lead);
    const std::size_t end =
        writeEscaped(path.loop, line, lead.size(), std::u16string_view(exact.data(), exact.size()), context);
    EXPECT_EQ(line.substr(0, lead.size()), lead) << path.name;
    return line.substr(lead.size(), end - lead.size());
}

struct ContextCase {
    const char *name;
    MarkupContext context;
};

const ContextCase contexts[] = {
    {"Attribute", MarkupContext::QuotedAttribute},
    {"Element", MarkupContext::ElementText},
};

// Where the processor has vector instructions the loops that use them must be
// there, or every test below would hold only the portable loop to itself; and
// the composer must escape with the widest of them, which no output shows.
TEST(EscapeLoops, VectorLoopsAreThereWhereTheProcessorHasThemAndTheWidestIsUsed)
{
    std::vector<std::string> expected{"portable"};
#if defined(__SSE2__)
    expected.push_back("sse2");
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(_WIN32)
    if (__builtin_cpu_supports("avx2"))
        expected.push_back("avx2");
#endif
    std::vector<std::string> names;
    const char *used = nullptr;
    for (const Path &path : availablePaths()) {
        names.push_back(path.name);
        if (path.loop == fastestLoop())
            used = path.name;
    }
    EXPECT_EQ(names, expected);
    ASSERT_NE(used, nullptr);
    EXPECT_EQ(used, expected.back());
}

class EscapeLoopSpecial : public testing::TestWithParam<Special> {};

TEST_P(EscapeLoopSpecial, AtEveryPositionOfALongText)
{
    constexpr std::size_t size = 300;
    const Special &special = GetParam();
    const std::u16string background = plainBackground(size);
    for (const Path &path : availablePaths()) {
        for (const ContextCase &context : contexts) {
            std::u16string line = u"stale text that is longer than the lead";
            for (std::size_t at = 0; at + special.text.size() <= size; ++at) {
                std::u16string text = background;
                text.replace(at, special.text.size(), special.text);
                std::u16string expected = background;
                expected.replace(at, special.text.size(), expectedFor(special, context.context));
                ASSERT_EQ(escapeWith(path, line, text, context.context), expected)
                    << path.name << ", " << context.name << ", at " << at;
            }
        }
    }
}

// Escapes back to back, more of them than any vector holds, make the line
// grow while a loop is in the middle of a run.
TEST_P(EscapeLoopSpecial, InRunsOfEveryLength)
{
    const Special &special = GetParam();
    for (const Path &path : availablePaths()) {
        for (const ContextCase &context : contexts) {
            std::u16string line;
            for (std::size_t count : {1u, 2u, 7u, 8u, 9u, 31u, 32u, 33u, 63u, 64u, 65u, 100u, 1000u, 5000u}) {
                std::u16string text;
                std::u16string expected;
                for (std::size_t i = 0; i < count; ++i) {
                    text += special.text;
                    expected += expectedFor(special, context.context);
                }
                ASSERT_EQ(escapeWith(path, line, text, context.context), expected)
                    << path.name << ", " << context.name << ", " << count << " in a row";
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, EscapeLoopSpecial, testing::ValuesIn(specials),
                         [](const testing::TestParamInfo<Special> &paramInfo) { return paramInfo.param.name; });

// Texts drawn at random from the characters above and plain ones, in runs of
// random length, escaped by every loop into lines that are used again and
// again: each loop must write what the portable one writes.
TEST(EscapeLoops, AllLoopsAgreeOnRandomText)
{
    const std::vector<Path> paths = availablePaths();
    std::mt19937 generator(20261213);
    const std::u16string plain = plainBackground(64);
    std::vector<std::u16string> lines(paths.size());
    for (int round = 0; round < 3000; ++round) {
        std::u16string text;
        const std::size_t size = std::uniform_int_distribution<std::size_t>(0, 700)(generator);
        const int density = std::uniform_int_distribution<int>(0, 100)(generator);
        while (text.size() < size) {
            if (std::uniform_int_distribution<int>(0, 99)(generator) < density) {
                text += specials[generator() % std::size(specials)].text;
            } else {
                const std::size_t run = std::uniform_int_distribution<std::size_t>(1, 40)(generator);
                text += plain.substr(generator() % plain.size(), run);
            }
        }
        for (const ContextCase &context : contexts) {
            const std::u16string expected = escapeWith(paths.front(), lines.front(), text, context.context);
            for (std::size_t p = 1; p < paths.size(); ++p)
                ASSERT_EQ(escapeWith(paths[p], lines[p], text, context.context), expected)
                    << paths[p].name << ", " << context.name << ", round " << round;
        }
    }
}

TEST(EscapeLoops, GrowingKeepsTheLineNearItsLength)
{
    std::u16string line;
    const std::u16string text(100000, u'&');
    line.replace(0, 0, lead);
    const std::size_t end = writeEscaped(fastestLoop(), line, lead.size(), text, MarkupContext::QuotedAttribute);
    EXPECT_EQ(end, lead.size() + 5 * text.size());
    EXPECT_LE(line.capacity(), end + end / 4) << "a line of " << end << " units";
}

} // namespace
} // namespace quorvin::escape
