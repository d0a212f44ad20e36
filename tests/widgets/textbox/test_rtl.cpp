// Right-to-left scripts in the text boxes: which way each paragraph runs,
// and how long lines are laid out a stretch at a time.
#include "widgets/textbox/textbuffer.h"
#include "widgets/textbox/visuallines.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTextLayout>

#include <vector>

namespace quorvin {
namespace {

struct Sample {
    const char *name;
    QString text;
};

void PrintTo(const Sample &row, std::ostream *out)
{
    *out << row.name;
}

const Sample hebrew{"Hebrew", QStringLiteral(u"שלום עולם!")};
const Sample arabic{"Arabic", QStringLiteral(u"مرحبا بالعالم")};
const Sample hebrewLatinDigits{"HebrewLatinDigits", QStringLiteral(u"שלום abc 123 עולם")};
const Sample latinWithHebrew{"LatinWithAHebrewWord", QStringLiteral(u"hello שלום world")};

QString paragraphOf(const QString &words, int length)
{
    QString text;
    while (text.size() < length)
        text += words;
    text.truncate(length);
    return text;
}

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

class UnwrappedParagraphTest : public ::testing::TestWithParam<Sample> {};

// A long unwrapped paragraph is laid out a chunk at a time. Its chunks are
// cut between words of its own direction, so Arabic letters keep the shapes
// they take joined, a Hebrew word inside Latin text is not turned round in
// pieces, and every place along it is where Qt's layout of the whole
// paragraph has it: for one running right to left, leftwards from its start.
TEST_P(UnwrappedParagraphTest, PlacesAreThoseOfTheWholeParagraph)
{
    const QString &text = GetParam().text;
    TextBuffer buffer(LineRule::Lines);
    buffer.setText(text);
    VisualLines lines(buffer);
    lines.setFormat(QApplication::font(), 0);
    const auto whole = oneLineLayout(text, QApplication::font(), buffer.paragraphDirection(0));
    const QTextLine line = whole->lineAt(0);
    const qreal start = buffer.paragraphDirection(0) == Qt::RightToLeft ? line.naturalTextWidth() : 0;

    for (int position = 0; position <= text.size(); position += 37)
        ASSERT_NEAR(lines.xOf(position), line.cursorToX(position) - start, 1) << "position " << position;
    // What is drawn of it, wherever the view is.
    const qreal width = line.naturalTextWidth();
    for (qreal x = 0; x + 300 < width; x += 500) {
        const qreal from = start > 0 ? -x - 300 : x;
        const VisualLines::Run run = lines.runCovering(0, from, from + 300);
        EXPECT_LE(run.x, from);
        EXPECT_TRUE(run.from == 0 || text.at(run.from - 1).isSpace()) << "a run starts in a word at " << run.from;
        EXPECT_TRUE(run.to == text.size() || text.at(run.to - 1).isSpace()) << "a run ends in a word at " << run.to;
        const auto drawn = oneLineLayout(QStringView(text).mid(run.from, run.to - run.from), QApplication::font(),
                                         buffer.paragraphDirection(0));
        EXPECT_GE(run.x + drawn->lineAt(0).naturalTextWidth() + 1, from + 300);
        EXPECT_NEAR(run.x + drawn->lineAt(0).cursorToX(0), lines.xOf(run.from), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    VisualLines, UnwrappedParagraphTest,
    ::testing::Values(Sample{"Arabic", paragraphOf(QStringLiteral(u"مرحبا بالعالم الجميل ٢٠٢٤ "), 6000)},
                      Sample{"HebrewLatinDigits", paragraphOf(QStringLiteral(u"שלום abc 123 עולם, "), 6000)},
                      Sample{"LatinWithHebrewWords",
                             paragraphOf(QStringLiteral(u"boats שלום עולם מה שלומך of the north coast "), 6000)}),
    [](const ::testing::TestParamInfo<Sample> &paramInfo) { return paramInfo.param.name; });

// A paragraph that an edit turns the other way is laid out that way, chunks
// and all; the long run of the other direction it then holds is laid out
// whole, not turned round in pieces.
TEST(UnwrappedParagraph, AnEditThatTurnsItRelaysItOut)
{
    const QString text = paragraphOf(QStringLiteral(u"שלום עולם "), 5000);
    TextBuffer buffer(LineRule::Lines);
    buffer.setText(text);
    VisualLines lines(buffer);
    lines.setFormat(QApplication::font(), 0);
    ASSERT_LT(lines.xOf(4000), 0);

    const TextChange change = buffer.replace(0, 0, QStringLiteral("a"));
    lines.update(change);

    const auto whole = oneLineLayout(buffer.text(), QApplication::font(), Qt::LeftToRight);
    EXPECT_NEAR(lines.xOf(4000), whole->lineAt(0).cursorToX(4000), 1);
}

} // namespace
} // namespace quorvin
