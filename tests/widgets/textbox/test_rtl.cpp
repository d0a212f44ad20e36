// Right-to-left scripts in the text boxes: which way each paragraph runs.
#include "widgets/textbox/textbuffer.h"

#include <gtest/gtest.h>

#include <QString>

#include <vector>

namespace quorvin {
namespace {

struct Sample {
    const char *name;
    QString text;
};

const Sample hebrew{"Hebrew", QStringLiteral(u"שלום עולם!")};
const Sample arabic{"Arabic", QStringLiteral(u"مرحبا بالعالم")};
const Sample hebrewLatinDigits{"HebrewLatinDigits", QStringLiteral(u"שלום abc 123 עולם")};
const Sample latinWithHebrew{"LatinWithAHebrewWord", QStringLiteral(u"hello שלום world")};

struct DirectionCase {
    const char *name;
    QString text;
    Qt::LayoutDirection direction;
};

void PrintTo(const DirectionCase &row, std::ostream *out)
{
    *out << row.name;
}

class ParagraphDirectionTest : public ::testing::TestWithParam<DirectionCase> {};

// The first strong character decides; digits, blanks, marks and whatever
// stands inside an isolate do not, and with none at all a paragraph runs
// left to right.
TEST_P(ParagraphDirectionTest, TheFirstStrongCharacterDecides)
{
    TextBuffer buffer(LineRule::Lines);
    buffer.setText(GetParam().text);
    EXPECT_EQ(buffer.paragraphDirection(0), GetParam().direction);
}

INSTANTIATE_TEST_SUITE_P(
    TextBuffer, ParagraphDirectionTest,
    ::testing::Values(DirectionCase{"Hebrew", hebrew.text, Qt::RightToLeft},
                      DirectionCase{"Arabic", arabic.text, Qt::RightToLeft},
                      DirectionCase{"Latin", QStringLiteral("boats"), Qt::LeftToRight},
                      DirectionCase{"DigitsThenHebrew", QStringLiteral(u"2024, שלום"), Qt::RightToLeft},
                      DirectionCase{"PunctuationThenLatin", QStringLiteral(u"«!» boats שלום"), Qt::LeftToRight},
                      DirectionCase{"Empty", QString(), Qt::LeftToRight},
                      DirectionCase{"OnlyDigitsAndBlanks", QStringLiteral("12 34"), Qt::LeftToRight},
                      DirectionCase{"LatinInsideAnIsolate", QStringLiteral(u"\u2066boats\u2069 שלום"), Qt::RightToLeft},
                      DirectionCase{"HebrewInsideAnIsolate", QStringLiteral(u"\u2067שלום\u2069 boats"),
                                    Qt::LeftToRight},
                      // Phoenician, outside the Basic Multilingual Plane.
                      DirectionCase{"RightToLeftPastTheBmp", QStringLiteral(u"\U00010900 boats"), Qt::RightToLeft}),
    [](const ::testing::TestParamInfo<DirectionCase> &paramInfo) { return paramInfo.param.name; });

std::vector<Qt::LayoutDirection> directions(const TextBuffer &buffer)
{
    std::vector<Qt::LayoutDirection> all;
    for (int i = 0; i < buffer.paragraphCount(); ++i)
        all.push_back(buffer.paragraphDirection(i));
    return all;
}

constexpr auto L = Qt::LeftToRight;
constexpr auto R = Qt::RightToLeft;

// Each paragraph's direction follows every edit, undo and redo, however
// many paragraphs it makes or joins, having been asked for before it.
TEST(TextBufferDirection, FollowsEveryEdit)
{
    struct Edit {
        const char *name;
        int from;
        int to;
        QString text;
        std::vector<Qt::LayoutDirection> after;
    };
    TextBuffer buffer(LineRule::Lines);
    buffer.setText(QStringLiteral(u"12 boats\nשלום\nnorth"));
    ASSERT_EQ(directions(buffer), (std::vector{L, R, L}));
    const std::vector<Edit> edits = {
        {"HebrewAfterTheFirstStrongLetter", 4, 4, QStringLiteral(u"ש"), {L, R, L}},
        {"HebrewJustBeforeIt", 3, 3, QStringLiteral(u"ש"), {R, R, L}},
        {"ItsFirstStrongLetterTakenAway", 3, 4, QString(), {L, R, L}},
        {"TwoParagraphsJoined", 14, 15, QString(), {L, R}},
        {"ParagraphsMade", 0, 0, QStringLiteral(u"שלום\n\nx\n"), {R, L, L, L, R}},
        {"ABreakBeforeTheStrongLetter", 18, 18, QStringLiteral("\n"), {R, L, L, L, L, R}},
    };
    for (const Edit &edit : edits) {
        buffer.replace(edit.from, edit.to, edit.text);
        EXPECT_EQ(directions(buffer), edit.after) << edit.name << ": " << buffer.text().toStdString();
    }
    for (int i = static_cast<int>(edits.size()) - 1; i > 0; --i) {
        buffer.undo();
        const auto at = static_cast<std::size_t>(i);
        EXPECT_EQ(directions(buffer), edits[at - 1].after) << "undoing " << edits[at].name;
    }
    buffer.redo();
    EXPECT_EQ(directions(buffer), edits[1].after) << "redoing " << edits[1].name;
}

} // namespace
} // namespace quorvin
