/*
 * Tests the text model behind a text box. applyLineRule turns each listed kind of line break into
 * one blank or one line feed, and withCrLf and fromCrLf convert line feeds on the way out and in.
 * TextBuffer keeps its paragraph index in step with random edits and groups runs of typing or
 * erasing into single undo steps. A large paste stays in one shared string instead of being
 * copied.
 */
#include "widgets/textbox/linebreaks.h"
#include "widgets/textbox/textbuffer.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <random>
#include <vector>

namespace quorvin {
namespace {

// One table row: the pasted text and what each of the two rules must make of it; name both labels
// the generated test and is all that gets printed for the row.
struct RuleCase {
    const char *name;
    QString pasted;
    QString oneLine;
    QString lines;
};

// Googletest calls this to print a parameter in failure messages, so a failing row shows its name
// rather than a dump of its strings.
void PrintTo(const RuleCase &row, std::ostream *out)
{
    *out << row.name;
}

class LineRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LineRuleTest, EachLineBreakBecomesOneBlankOrOneLineFeed)
{
    EXPECT_EQ(applyLineRule(GetParam().pasted, LineRule::OneLine), GetParam().oneLine);
    EXPECT_EQ(applyLineRule(GetParam().pasted, LineRule::Lines), GetParam().lines);
}

// The last argument names each generated test after its row, so row names must stay unique and
// usable as test names. In "CrCrLfIsTwo" a lone CR is followed by a CR LF pair, which makes two
// breaks; in "LfCrIsTwo" an LF followed by a CR is not a pair, so it also makes two.
INSTANTIATE_TEST_SUITE_P(
    LineBreaks, LineRuleTest,
    ::testing::Values(RuleCase{"CrLfIsOneBreak", "line one\r\nline two", "line one line two", "line one\nline two"},
                      RuleCase{"Lf", "a\nb", "a b", "a\nb"}, RuleCase{"Cr", "a\rb", "a b", "a\nb"},
                      RuleCase{"CrCrLfIsTwo", "a\r\r\nb", "a  b", "a\n\nb"},
                      RuleCase{"LfCrIsTwo", "a\n\rb", "a  b", "a\n\nb"},
                      RuleCase{"VerticalTab", "a\vb", "a b", "a\nb"}, RuleCase{"FormFeed", "a\fb", "a b", "a\nb"},
                      RuleCase{"NextLine", QStringLiteral("a\u0085b"), "a b", "a\nb"},
                      RuleCase{"LineSeparator", QStringLiteral("a\u2028b"), "a b", "a\nb"},
                      RuleCase{"ParagraphSeparator", QStringLiteral("a\u2029b"), "a b", "a\nb"},
                      RuleCase{"TrailingCrLf", "a\r\n", "a ", "a\n"},
                      // Not line breaks: kept as they are.
                      RuleCase{"TabAndQtMarkers", QStringLiteral("a\tb\uFDD0c\uFDD1d"),
                               QStringLiteral("a\tb\uFDD0c\uFDD1d"), QStringLiteral("a\tb\uFDD0c\uFDD1d")}),
    [](const ::testing::TestParamInfo<RuleCase> &paramInfo) { return paramInfo.param.name; });

TEST(LineBreaks, TextWithoutBreaksIsNotCopied)
{
    const QString text(100'000, QLatin1Char('k'));
    // Equal data pointers show that the result shares the input's storage, so text with no break
    // to replace costs no copy.
    EXPECT_EQ(applyLineRule(text, LineRule::OneLine).constData(), text.constData());
}

TEST(LineBreaks, CrLfBetweenLinesOnTheWayOutLfOnTheWayIn)
{
    // Every line feed, including trailing ones, gets a carriage return before it; text without one
    // comes back unchanged.
    EXPECT_EQ(withCrLf(QStringLiteral("boat,\nsail\n\n")), u"boat,\r\nsail\r\n\r\n");
    EXPECT_EQ(withCrLf(QStringLiteral("no break")), u"no break");
    EXPECT_EQ(fromCrLf(u"<HTML>\r\n<HEAD>\r\n</HTML>"), QStringLiteral("<HTML>\n<HEAD>\n</HTML>"));
    // Besides CR LF, a lone CR and a paragraph separator each come back as one line feed.
    EXPECT_EQ(fromCrLf(u"a\rb\u2029c\r\n"), QStringLiteral("a\nb\nc\n"));
}

// Reference answer from the plain string: 0, then one past each line feed, so "a\nb\n" gives {0,
// 2, 4} and empty text gives {0}.
std::vector<int> paragraphStartsOf(const QString &text)
{
    std::vector<int> starts{0};
    for (int i = 0; i < text.size(); ++i)
        if (text.at(i) == u'\n')
            starts.push_back(i + 1);
    return starts;
}

std::vector<int> paragraphStartsIn(const TextBuffer &buffer)
{
    std::vector<int> starts;
    for (int i = 0; i < buffer.paragraphCount(); ++i)
        starts.push_back(buffer.paragraphStart(i));
    return starts;
}

// Random edits, many of them across line breaks: the paragraph index always
// agrees with the text, and undoing everything, then redoing it, gives back
// each text in turn.
TEST(TextBuffer, ParagraphsFollowEveryEditAndUndoRedoRetraceThem)
{
    // A fixed seed makes every run do the same edits, so a failing edit number can be reproduced.
    std::mt19937 random(20261212);
    // The empty piece turns an edit into a pure deletion, and "ü" adds a character outside ASCII.
    const QStringList pieces = {"", "a", "word ", "\n", "two\nlines", "\n\n", "ü", "long run of text without breaks"};
    TextBuffer buffer(LineRule::Lines);
    std::vector<QString> texts{buffer.text()};
    for (int i = 0; i < 400; ++i) {
        const int length = buffer.length();
        // from runs from 0 to length inclusive; to lies at most 11 further on and is clamped to
        // the end.
        const int from = static_cast<int>(random() % static_cast<unsigned>(length + 1));
        const int to = qMin(length, from + static_cast<int>(random() % 12));
        const QString piece = pieces.at(static_cast<int>(random() % static_cast<unsigned>(pieces.size())));
        buffer.replace(from, to, piece);
        buffer.setSelection(0, 0);
        ASSERT_EQ(paragraphStartsIn(buffer), paragraphStartsOf(buffer.text())) << "after edit " << i;
        // Nothing replaced by nothing is no edit, and leaves nothing to undo.
        if (from != to || !piece.isEmpty())
            texts.push_back(buffer.text());
    }
    // rbegin() + 1 skips the current text, so each undo must land on the text before it, down to
    // the starting text.
    for (auto text = texts.rbegin() + 1; text != texts.rend(); ++text) {
        ASSERT_TRUE(buffer.undo());
        ASSERT_EQ(buffer.text(), *text);
        ASSERT_EQ(paragraphStartsIn(buffer), paragraphStartsOf(buffer.text()));
    }
    // After undoing every recorded edit there must be nothing left to undo.
    EXPECT_FALSE(buffer.canUndo());
    // begin() + 1 skips the starting text, so each redo must reach the next recorded text.
    for (auto text = texts.begin() + 1; text != texts.end(); ++text) {
        ASSERT_TRUE(buffer.redo());
        ASSERT_EQ(buffer.text(), *text);
    }
    EXPECT_FALSE(buffer.canRedo());
}

TEST(TextBuffer, RunsOfTypingOrErasingUndoAsOneStep)
{
    TextBuffer buffer(LineRule::OneLine);
    // Entered as EditKind::Other, so it forms a step of its own that typing does not join.
    buffer.replace(0, 0, "Boats", EditKind::Other);
    for (const char *letter : {" ", "a", "h", "o", "y"})
        buffer.replace(buffer.cursor(), buffer.cursor(), QString::fromLatin1(letter), EditKind::Typing);
    // The range from cursor() - 1 to cursor() is a backspace over the character before the cursor.
    buffer.replace(buffer.cursor() - 1, buffer.cursor(), QString(), EditKind::EraseBackward);
    buffer.replace(buffer.cursor() - 1, buffer.cursor(), QString(), EditKind::EraseBackward);
    ASSERT_EQ(buffer.text(), "Boats ah");

    buffer.undo();
    EXPECT_EQ(buffer.text(), "Boats ahoy");
    buffer.undo();
    EXPECT_EQ(buffer.text(), "Boats");
    EXPECT_EQ(buffer.cursor(), 5);

    // Delete pressed again and again, from the start of "Boats".
    buffer.setSelection(0, 0);
    // Each forward erase takes the character at 0, so "B", "o" and "a" go in turn; one undo brings
    // all three back and puts the cursor at 0.
    buffer.replace(0, 1, QString(), EditKind::EraseForward);
    buffer.replace(0, 1, QString(), EditKind::EraseForward);
    buffer.replace(0, 1, QString(), EditKind::EraseForward);
    ASSERT_EQ(buffer.text(), "ts");
    buffer.undo();
    EXPECT_EQ(buffer.text(), "Boats");
    EXPECT_EQ(buffer.cursor(), 0);
}

TEST(TextBuffer, MovingTheCursorEndsTheTypingStep)
{
    TextBuffer buffer(LineRule::OneLine);
    buffer.replace(0, 0, "a", EditKind::Typing);
    buffer.replace(1, 1, "b", EditKind::Typing);
    // Moving the cursor between typed letters splits the run, so the undo takes out only "c".
    buffer.setSelection(0, 0);
    buffer.replace(0, 0, "c", EditKind::Typing);

    buffer.undo();
    EXPECT_EQ(buffer.text(), "ab");
}

TEST(TextBuffer, SingleLineTextTurnsPastedBreaksIntoBlanksAndSettingItLeavesNothingToUndo)
{
    TextBuffer buffer(LineRule::OneLine);
    // setText applies the one-line rule, turning the CR LF pair into one blank, and records no
    // undo step.
    buffer.setText("line one\r\nline two");
    EXPECT_EQ(buffer.text(), "line one line two");
    EXPECT_EQ(buffer.paragraphCount(), 1);
    EXPECT_FALSE(buffer.canUndo());

    // replace applies the rule too: the paragraph separator becomes a blank, giving two blanks
    // after "line", and the edit can be undone.
    buffer.replace(4, 4, QStringLiteral("\u2029"));
    EXPECT_EQ(buffer.text(), "line  one line two");
    buffer.undo();
    EXPECT_EQ(buffer.text(), "line one line two");
}

// A long paste is held once: by the text, and not again by the step that
// can undo it, so once the text has moved on, nothing else holds the paste.
TEST(TextBuffer, PasteIsHeldOnlyByTheText)
{
    TextBuffer buffer(LineRule::Lines);
    const QString pasted(1'000'000, QLatin1Char('k'));
    buffer.replace(0, 0, pasted);
    // The buffer's text uses the very storage of the pasted string.
    EXPECT_EQ(buffer.text().constData(), pasted.constData());

    buffer.replace(0, 0, QStringLiteral("x"), EditKind::Typing);
    // isDetached means pasted is the only holder of its data: neither the edited text nor the undo
    // step for the paste keeps a reference to it.
    EXPECT_TRUE(pasted.isDetached());

    // Two undos, one for the typed "x" and one for the paste, empty the text; the redo of the
    // paste must give back equal content.
    buffer.undo();
    buffer.undo();
    EXPECT_TRUE(buffer.text().isEmpty());
    buffer.redo();
    EXPECT_EQ(buffer.text(), pasted);
}

} // namespace
} // namespace quorvin
