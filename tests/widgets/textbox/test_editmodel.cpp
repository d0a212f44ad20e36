// The box's model: every change one transaction with one notice, and the
// undo steps of each kind of box.
#include "widgets/textbox/editmodel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include <random>
#include <vector>

namespace quorvin {
namespace {

QString textOf(const EditModel &model)
{
    return model.text().text();
}

// Random edits, many of them across line breaks: undoing everything, then
// redoing it, gives back each text in turn, and every step is told.
TEST(EditModel, UndoAndRedoRetraceEveryEdit)
{
    // A fixed seed makes the same 400 edits on every run, so a failure can be repeated.
    std::mt19937 random(20261212);
    // The empty piece, bare breaks, text with breaks inside and a non-ASCII letter make many edits
    // start, end or cross at a line break.
    const QStringList pieces = {"", "a", "word ", "\n", "two\nlines", "\n\n", "ü", "long run of text without breaks"};
    EditModel model(LineRule::Lines, UndoSteps::PlainText);
    QSignalSpy notices(&model, &EditModel::changed);
    // The first entry is the text before any edit, which undoing everything must give back.
    std::vector<QString> texts{textOf(model)};
    for (int i = 0; i < 400; ++i) {
        const qsizetype length = model.length();
        // Taking the remainder by length + 1 keeps from within 0..length, and keeps the divisor
        // nonzero on an empty text.
        const auto from = static_cast<qsizetype>(random() % static_cast<unsigned>(length + 1));
        // The end is up to eleven characters on, cut at the text's end: for length 5, from 3 and a
        // draw of 9, to is 5.
        const qsizetype to = qMin(length, from + static_cast<qsizetype>(random() % 12));
        const QString piece = pieces.at(static_cast<int>(random() % static_cast<unsigned>(pieces.size())));
        // Every random edit is of kind Other, and the checks below expect one undo step for each
        // real edit.
        model.replace(from, to, piece, EditKind::Other);
        model.select(0, 0);
        // Nothing replaced by nothing is no edit, and leaves nothing to undo.
        if (from != to || !piece.isEmpty())
            texts.push_back(textOf(model));
    }
    // Forgets the notices of the edits, so the count below covers only the undos.
    notices.clear();
    // Skips the last entry, which is the current text; each undo must give the entry before it.
    for (auto text = texts.rbegin() + 1; text != texts.rend(); ++text) {
        ASSERT_TRUE(model.canUndo());
        model.undo();
        ASSERT_EQ(textOf(model), *text);
    }
    EXPECT_FALSE(model.canUndo());
    // One notice for each undo, and there are as many undos as real edits.
    EXPECT_EQ(notices.size(), static_cast<qsizetype>(texts.size()) - 1);
    // Starts after the text before any edit, since each redo must give the next entry.
    for (auto text = texts.begin() + 1; text != texts.end(); ++text) {
        ASSERT_TRUE(model.canRedo());
        model.redo();
        ASSERT_EQ(textOf(model), *text);
    }
    EXPECT_FALSE(model.canRedo());
}

// The notice says what changed, where and by how much, and what the
// selection was before and after: what a view and a screen reader need.
TEST(EditModel, TheNoticeSaysWhatTheTransactionDid)
{
    EditModel model(LineRule::Lines, UndoSteps::PlainText);
    // "one\ntwo three" holds two paragraphs, and "two" starts at position 4.
    model.replace(0, 0, QStringLiteral("one\ntwo three"), EditKind::Other);
    model.select(4, 7);
    // The spy is made after the setup edit, so it sees only the replace below.
    QSignalSpy notices(&model, &EditModel::changed);
    QString removed;
    QString added;
    // Runs on each notice. Either text may be absent, which is read here as an empty string.
    QObject::connect(&model, &EditModel::changed, [&](const TextChange &change) {
        removed = change.removedText ? change.removedText->toString() : QString();
        added = change.addedText ? change.addedText->toString() : QString();
    });

    // The selection is "two" (4 to 7). "2\nand" puts 5 characters and one break in its place, in
    // paragraph 1, and leaves the cursor at 4 + 5 = 9.
    model.replace(4, 7, QStringLiteral("2\nand"), EditKind::Typing);

    ASSERT_EQ(notices.size(), 1);
    // The first argument of the first notice.
    const auto change = notices.at(0).at(0).value<TextChange>();
    EXPECT_EQ(change.position, 4);
    EXPECT_EQ(change.removed, 3);
    EXPECT_EQ(change.added, 5);
    EXPECT_EQ(change.paragraph, 1);
    EXPECT_EQ(change.removedBreaks, 0);
    EXPECT_EQ(change.addedBreaks, 1);
    EXPECT_EQ(change.before, (Selection{4, 7}));
    EXPECT_EQ(change.after, (Selection{9, 9}));
    EXPECT_EQ(change.kind, EditKind::Typing);
    EXPECT_EQ(removed, QStringLiteral("two"));
    EXPECT_EQ(added, QStringLiteral("2\nand"));
}

struct Keystroke {
    qsizetype from;
    qsizetype to;
    const char *text;
    EditKind kind;
};

struct StepsCase {
    const char *name;
    UndoSteps steps;
    // Moves of the cursor come as a keystroke that replaces nothing with
    // nothing, to where it goes.
    std::vector<Keystroke> keys;
    // The text after each undo, the first before any.
    QStringList texts;
};

// Lets gtest print a row by its name, not its bytes.
void PrintTo(const StepsCase &row, std::ostream *out)
{
    *out << row.name;
}

class UndoStepsTest : public ::testing::TestWithParam<StepsCase> {};

TEST_P(UndoStepsTest, EditsJoinAsTheBoxKindsOwnUndoJoinsThem)
{
    const StepsCase &row = GetParam();
    EditModel model(LineRule::Lines, row.steps);
    // The text is set with the cursor at its end (4). Each expected list ends at "0123", so
    // setting the text is not itself a step to undo.
    model.setText(TextFragment(QStringLiteral("0123")), 4);
    for (const Keystroke &key : row.keys) {
        // An empty text between equal ends only moves the cursor, so it goes to select and is
        // never sent as an edit.
        if (key.from == key.to && !*key.text)
            model.select(key.from, key.from);
        else
            model.replace(key.from, key.to, QString::fromUtf8(key.text), key.kind);
    }
    // Holds the text after all keys, then the text after each undo, to match the row's list in
    // order.
    QStringList texts{textOf(model)};
    while (model.canUndo()) {
        model.undo();
        texts << textOf(model);
    }
    EXPECT_EQ(texts, row.texts);
}

// Short names keep each row of cases on a line or two.
constexpr auto Typing = EditKind::Typing;
constexpr auto Back = EditKind::EraseBackward;
constexpr auto Forward = EditKind::EraseForward;
constexpr auto Paste = EditKind::Paste;
constexpr auto Other = EditKind::Other;
constexpr auto Plain = UndoSteps::PlainText;
constexpr auto Line = UndoSteps::LineEdit;

// The last argument names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    EditModel, UndoStepsTest,
    ::testing::Values(
        StepsCase{"Typing", Plain, {{4, 4, "a", Typing}, {5, 5, "b", Typing}}, {"0123ab", "0123"}},
        // A plain text box goes on with a run of typing where the text
        // goes on, whatever the cursor did between; a line edit does not.
        StepsCase{"TypingAfterTheCursorWentAndCameBack",
                  Plain,
                  {{4, 4, "a", Typing}, {4, 4, "", Typing}, {5, 5, "", Typing}, {5, 5, "b", Typing}},
                  {"0123ab", "0123"}},
        StepsCase{"LineEditTypingAfterTheCursorWentAndCameBack",
                  Line,
                  {{4, 4, "a", Typing}, {4, 4, "", Typing}, {5, 5, "", Typing}, {5, 5, "b", Typing}},
                  {"0123ab", "0123a", "0123"}},
        StepsCase{"TypingElsewhere", Plain, {{4, 4, "a", Typing}, {0, 0, "b", Typing}}, {"b0123a", "0123a", "0123"}},
        StepsCase{"TypingAfterAPasteJoinsIt", Plain, {{4, 4, "XY", Paste}, {6, 6, "c", Typing}}, {"0123XYc", "0123"}},
        StepsCase{"APasteAfterTypingDoesNot", Plain, {{4, 4, "a", Typing}, {5, 5, "XY", Paste}},
                  {"0123aXY", "0123a", "0123"}},
        StepsCase{"TwoPastes", Plain, {{4, 4, "XY", Paste}, {6, 6, "XY", Paste}}, {"0123XYXY", "0123XY", "0123"}},
        StepsCase{"ANewParagraphIsAStepOfItsOwn", Plain,
                  {{4, 4, "a", Typing}, {5, 5, "\n", Typing}, {6, 6, "b", Typing}, {7, 7, "c", Typing}},
                  {"0123a\nbc", "0123a\n", "0123a", "0123"}},
        StepsCase{"TypingAfterAPasteOfLinesJoinsItsLastLine", Plain, {{4, 4, "X\nY", Paste}, {7, 7, "c", Typing}},
                  {"0123X\nYc", "0123"}},
        StepsCase{"BackspaceRuns", Plain, {{3, 4, "", Back}, {2, 3, "", Back}}, {"01", "0123"}},
        StepsCase{"DeleteThenBackspace", Plain, {{2, 3, "", Forward}, {1, 2, "", Back}}, {"03", "0123"}},
        StepsCase{"LineEditDeleteThenBackspace", Line, {{2, 3, "", Forward}, {1, 2, "", Back}}, {"03", "013", "0123"}},
        StepsCase{"AJoinOfParagraphsIsAStepOfItsOwn",
                  Plain,
                  {{4, 4, "\n56", Other}, {6, 7, "", Back}, {5, 6, "", Back}, {4, 5, "", Back}, {3, 4, "", Back}},
                  {"012", "0123", "0123\n", "0123\n56", "0123"}},
        StepsCase{"TypingThenBackspace", Plain, {{4, 4, "a", Typing}, {4, 5, "", Back}}, {"0123", "0123a", "0123"}},
        StepsCase{"TypingOverASelection",
                  Plain,
                  {{0, 2, "x", Typing}, {1, 1, "y", Typing}},
                  {"xy23", "0123"}},
        StepsCase{"ACutIsAStepOfItsOwn", Plain, {{3, 4, "", Back}, {0, 2, "", Other}, {0, 1, "", Back}},
                  {"", "2", "012", "0123"}}),
    [](const ::testing::TestParamInfo<StepsCase> &paramInfo) { return paramInfo.param.name; });

TEST(EditModel, SingleLineTextTurnsPastedBreaksIntoBlanksAndSettingItLeavesNothingToUndo)
{
    // A one-line box with the line edit's undo steps.
    EditModel model(LineRule::OneLine, UndoSteps::LineEdit);
    // prepare turns the "\r\n" into a single blank, as the expected text shows.
    model.setText(model.prepare(QStringLiteral("line one\r\nline two")), 0);
    EXPECT_EQ(textOf(model), "line one line two");
    EXPECT_EQ(model.text().paragraphCount(), 1);
    EXPECT_FALSE(model.canUndo());

    // A paragraph separator put in a one-line box also becomes a blank, giving two blanks at
    // position 4. This one edit is undone in one step.
    model.replace(4, 4, QStringLiteral("\u2029"), EditKind::Other);
    EXPECT_EQ(textOf(model), "line  one line two");
    model.undo();
    EXPECT_EQ(textOf(model), "line one line two");
}

TEST(EditModel, UndoPutsTheSelectionBackAndRedoWhereTheEditLeftIt)
{
    EditModel model(LineRule::Lines, UndoSteps::PlainText);
    model.setText(TextFragment(QStringLiteral("sailing boats")), 0);
    // Selects "boats" (8 to 13) before pasting over it.
    model.select(8, 13);
    model.replace(8, 13, QStringLiteral("ships"), EditKind::Paste);
    // Moves the selection away, so the undo below must put back the selection the edit had, not
    // keep the current one.
    model.select(0, 0);

    model.undo();
    EXPECT_EQ(model.selection(), (Selection{8, 13}));
    model.redo();
    // After the redo the cursor stands where the paste ended: 8 + 5 = 13.
    EXPECT_EQ(model.selection(), (Selection{13, 13}));
    EXPECT_EQ(textOf(model), QStringLiteral("sailing ships"));
}

} // namespace
} // namespace quorvin
