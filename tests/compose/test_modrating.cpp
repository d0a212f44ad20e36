/*
 * Checks the head block that modRating builds from four field texts: which lines appear, in what
 * order, and how each text is written into element content and into attribute values. Every case
 * stores its fields with StoreFieldTags and compares AssembleTagBlock's result with lines joined
 * by CRLF, after narrowing it to a byte string. The narrowing is possible because every character
 * outside printable ASCII comes out as a decimal reference. A last test builds twice on one object
 * to show that the second block keeps nothing of the first.
 */
#include "compose/modrating.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace quorvin {
namespace {

using namespace std::string_literals;

// The block is pure ASCII by design; a unit outside it fails here, so the
// comparisons below can be made on readable narrow strings.
std::string narrow(const std::u16string &text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        // A failure here does not stop the loop, so the whole text still reaches the comparison
        // and the mismatch can be seen there.
        EXPECT_LT(c, 0x80) << "non-ASCII unit at " << out.size();
        out += static_cast<char>(c);
    }
    return out;
}

// Puts CRLF between lines but not after the last one, so an expected block ends at "</HTML>";
// {"a", "b"} gives "a\r\nb".
std::string joinLines(std::initializer_list<std::string> lines)
{
    std::string out;
    for (const std::string &line : lines) {
        if (!out.empty())
            out += "\r\n";
        out += line;
    }
    return out;
}

// These two META lines appear in every block, right after the TITLE line if there is one, whatever
// the fields hold.
const std::string contentType = R"(<META http-equiv="content-type" content="text/html; charset=iso-8859-1">)";
const std::string generator = R"(<META name="generator" content="Orrinvale's Quorvin">)";

// The name becomes the test's name, so it holds only letters; fields are given as title, keywords,
// description, author.
struct BlockCase {
    const char *name;
    TagFields fields;
    std::string expected;
};

class BlockTest : public testing::TestWithParam<BlockCase> {};

TEST_P(BlockTest, AssemblesExactBlock)
{
    modRating state;
    state.StoreFieldTags(GetParam().fields);
    EXPECT_EQ(narrow(state.AssembleTagBlock()), GetParam().expected);
}

// Only an empty field is left out; blanks count as data. Each META line comes from one non-empty
// field, and they follow in name order: author, description, keywords, title. Characters are
// treated per code point, not per unit: a surrogate pair gives one reference, such as &#128640;,
// while each unpaired unit gives &#65533;. A typed "&amp;" is escaped again to "&amp;amp;". Tab,
// form feed, CR and LF are copied raw, while the other controls, including 0x80 to 0x9F, become
// &#65533;.
const BlockCase blockCases[] = {
    {"OnlyDescription", {u"", u"", u"A page about boats.", u""},
     joinLines({"<HTML>", "<HEAD>", contentType, generator,
                R"(<META name="description" content="A page about boats.">)", "</HEAD>", "</HTML>"})},
    {"AllFourInBlockOrder", {u"Boats", u"boat, sail", u"All about boats.", u"Ann Lee"},
     joinLines({"<HTML>", "<HEAD>", "<TITLE>Boats</TITLE>", contentType, generator,
                R"(<META name="author" content="Ann Lee">)",
                R"(<META name="description" content="All about boats.">)",
                R"(<META name="keywords" content="boat, sail">)",
                R"(<META name="title" content="Boats">)", "</HEAD>", "</HTML>"})},
    {"FourEmptyGiveSkeleton", {},
     joinLines({"<HTML>", "<HEAD>", contentType, generator, "</HEAD>", "</HTML>"})},
    {"BlanksAreData", {u"   ", u"", u"", u" "},
     joinLines({"<HTML>", "<HEAD>", "<TITLE>   </TITLE>", contentType, generator,
                R"(<META name="author" content=" ">)", R"(<META name="title" content="   ">)", "</HEAD>",
                "</HTML>"})},
    {"LineBreakStaysInsideAttribute", {u"", u"boat,\r\nsail", u"", u""},
     joinLines({"<HTML>", "<HEAD>", contentType, generator, R"(<META name="keywords" content="boat,)",
                R"(sail">)", "</HEAD>", "</HTML>"})},
    // The quote stays plain in element text, where it means nothing.
    {"MarkupIsEscaped", {u"Say \"hi\" <b>&</b>", u"", u"", u""},
     joinLines({"<HTML>", "<HEAD>", R"(<TITLE>Say "hi" &lt;b&gt;&amp;&lt;/b&gt;</TITLE>)", contentType, generator,
                R"(<META name="title" content="Say &quot;hi&quot; &lt;b&gt;&amp;&lt;/b&gt;">)", "</HEAD>",
                "</HTML>"})},
    {"TypedEntityReadsBackAsTyped", {u"", u"", u"", u"Tom &amp; Jerry"},
     joinLines({"<HTML>", "<HEAD>", contentType, generator,
                R"(<META name="author" content="Tom &amp;amp; Jerry">)", "</HEAD>", "</HTML>"})},
    {"NonAsciiBecomesDecimalReferences", {u"Caf\u00e9 \u65e5 \U0001F680", u"", u"", u""},
     joinLines({"<HTML>", "<HEAD>", "<TITLE>Caf&#233; &#26085; &#128640;</TITLE>", contentType, generator,
                R"(<META name="title" content="Caf&#233; &#26085; &#128640;">)", "</HEAD>", "</HTML>"})},
    {"LoneSurrogatesBecomeReplacementCharacter",
     {u"", u"", std::u16string{u'a', char16_t(0xD800), u'b', char16_t(0xDC00), char16_t(0xDFFF), char16_t(0xD83D)},
      u""},
     joinLines({"<HTML>", "<HEAD>", contentType, generator,
                R"(<META name="description" content="a&#65533;b&#65533;&#65533;&#65533;">)", "</HEAD>",
                "</HTML>"})},
    {"OtherAsciiIsCopiedByteForByte", {u"", u"", u"", u"O'Hara\t{100%} `x` ~/=?;#\f"},
     joinLines({"<HTML>", "<HEAD>", contentType, generator,
                "<META name=\"author\" content=\"O'Hara\t{100%} `x` ~/=?;#\f\">", "</HEAD>", "</HTML>"})},
    // No reference carries these: a browser reads &#128;-&#159; as Windows-1252
    // letters and turns NUL into U+FFFD; the other controls make the page
    // invalid. Each shows as U+FFFD instead.
    {"ControlsBecomeReplacementCharacter", {u"", u"", u"", u"a\0b\x01\x1b\x7f\u0080\u0093\u009f\u00a0"s},
     joinLines({"<HTML>", "<HEAD>", contentType, generator,
                R"(<META name="author" content="a&#65533;b&#65533;&#65533;&#65533;&#65533;&#65533;&#65533;&#160;">)",
                "</HEAD>", "</HTML>"})},
    {"NoncharactersKeepTheirReferences", {u"\ufdd0\uffff\U0001FFFF", u"", u"", u""},
     joinLines({"<HTML>", "<HEAD>", "<TITLE>&#64976;&#65535;&#131071;</TITLE>", contentType, generator,
                R"(<META name="title" content="&#64976;&#65535;&#131071;">)", "</HEAD>", "</HTML>"})},
};

// The lambda names each instance after its row, so a failure reads as .../MarkupIsEscaped.
INSTANTIATE_TEST_SUITE_P(Composer, BlockTest, testing::ValuesIn(blockCases),
                         [](const testing::TestParamInfo<BlockCase> &paramInfo) { return paramInfo.param.name; });

// Lines are rebuilt in place; a shorter second text must not leave the end of
// the first behind it.
TEST(Composer, SecondBuildLeavesNothingOfTheFirst)
{
    modRating state;
    state.StoreFieldTags({u"Boats & ships", u"boat", u"All about boats.", u"Ann Lee"});
    // The block is dropped; only the state this build leaves behind matters.
    state.AssembleTagBlock();
    // The title and description are shorter and two fields are now empty, so anything left from
    // the first build would show as trailing characters or extra META lines.
    state.StoreFieldTags({u"Ships", u"", u"Ships.", u""});
    EXPECT_EQ(narrow(state.AssembleTagBlock()),
              joinLines({"<HTML>", "<HEAD>", "<TITLE>Ships</TITLE>", contentType, generator,
                         R"(<META name="description" content="Ships.">)", R"(<META name="title" content="Ships">)",
                         "</HEAD>", "</HTML>"}));
}

} // namespace
} // namespace quorvin
