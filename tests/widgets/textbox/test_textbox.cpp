/*
 * Tests a custom text box by replaying the same keys, clicks, undo presses and tab moves on it and
 * on Qt's own line edit or plain text box, then comparing the resulting state, texts, cursor
 * positions or pixel grabs. Other tests check the box alone: million-character pastes, a line
 * wider than Qt's layout can place, lines squeezed to fit a set number in view, the context menu,
 * input method composition and queries, and the accessibility interfaces. The parameterised suites
 * take rows of steps or options, and each row's name becomes both the generated test name and its
 * printed form. Each test adds its widgets through the fixture and calls show() before driving
 * them with QTest events.
 */
#include "widgets/textbox/textbox.h"
#include "tests/support/screenreader.h"
#include "tests/widgets/textbox/boxwindowtest.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextDocument>

#include <memory>
#include <vector>

namespace quorvin {
namespace {

using TextBoxTest = testing::BoxWindowTest;
using testing::Bars;
using testing::Kind;
using testing::stateOf;

// One input action. When typed is set, its UTF-8 text is sent as a run of key clicks and key and
// modifiers are ignored; otherwise key is clicked with modifiers.
struct Step {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    const char *typed = nullptr;
};

// Replays the steps in order on one widget. The same list goes to each box of a pair, so both
// receive identical input.
void press(QWidget *box, const std::vector<Step> &steps)
{
    for (const Step &step : steps) {
        if (step.typed)
            QTest::keyClicks(box, QString::fromUtf8(step.typed));
        else
            QTest::keyClick(box, step.key, step.modifiers);
    }
}

// A named row for the key suites: the cursor position to start from and the steps to press. In the
// multi-line suite a negative cursor stands for the end of the first paragraph.
struct KeyCase {
    const char *name;
    int cursor;
    std::vector<Step> steps;
};

// Found by gtest through argument lookup, so a failing row is printed by its name rather than as
// raw bytes.
void PrintTo(const KeyCase &row, std::ostream *out)
{
    *out << row.name;
}

// Short names keep each row of steps on a single source line.
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;

class LineBoxKeyTest : public TextBoxTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LineBoxKeyTest, KeysDoWhatTheyDoInQtsLineEdit)
{
    // Position 8 is the start of "boats", 13 its end, and 14 the "o" of "of", giving the word keys
    // boundaries to land on.
    const QString text = QStringLiteral("Sailing boats of the north coast");
    const testing::LinePair pair = addLinePair();
    show();
    // A known clipboard lets the paste rows insert the same text in both boxes; the cut row
    // replaces it before pasting.
    QApplication::clipboard()->setText(QStringLiteral("harbour"));
    pair.setText(text);
    pair.setCursorPosition(GetParam().cursor);

    press(pair.ours, GetParam().steps);
    press(pair.qt, GetParam().steps);

    // Only the state after the last step is compared, so boxes that differ midway but end alike
    // still pass.
    EXPECT_EQ(stateOf(pair.ours), stateOf(pair.qt));
}

// The lambda names each generated test after its row, so row names have to be unique and made of
// letters only.
INSTANTIATE_TEST_SUITE_P(
    TextBox, LineBoxKeyTest,
    ::testing::Values(
        KeyCase{"HomeAndShiftEnd", 8, {{Qt::Key_Home}, {Qt::Key_Right}, {Qt::Key_End, Shift}}},
        KeyCase{"ShiftLeftSelects", 13, {{Qt::Key_Left, Shift}, {Qt::Key_Left, Shift}}},
        KeyCase{"WordsForwardAndBack", 0, {{Qt::Key_Right, Ctrl}, {Qt::Key_Right, Ctrl}, {Qt::Key_Left, Ctrl | Shift}}},
        KeyCase{"BackspaceAndDelete", 13, {{Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_Delete}}},
        KeyCase{"DeleteWords", 14, {{Qt::Key_Backspace, Ctrl}, {Qt::Key_Delete, Ctrl}}},
        KeyCase{"TypeOverSelection", 8, {{Qt::Key_Right, Ctrl | Shift}, {Qt::Key_unknown, {}, "ships "}}},
        KeyCase{"UndoTypingThenRedo", 7, {{Qt::Key_unknown, {}, " tall"}, {Qt::Key_Z, Ctrl}, {Qt::Key_Y, Ctrl}}},
        KeyCase{"CutAndPaste", 0, {{Qt::Key_Right, Ctrl | Shift}, {Qt::Key_X, Ctrl}, {Qt::Key_End}, {Qt::Key_V, Ctrl}}},
        KeyCase{"PasteOverAll", 5, {{Qt::Key_A, Ctrl}, {Qt::Key_V, Ctrl}, {Qt::Key_Z, Ctrl}}},
        KeyCase{"UpDownAndEnterLeaveTheLineAlone", 5, {{Qt::Key_Up}, {Qt::Key_Down}, {Qt::Key_Return}}}),
    [](const ::testing::TestParamInfo<KeyCase> &paramInfo) { return paramInfo.param.name; });

class TextBoxKeyTest : public TextBoxTest, public ::testing::WithParamInterface<KeyCase> {};

// The same for the multi-line box against Qt's plain text box, over a
// paragraph that wraps and one that does not.
TEST_P(TextBoxKeyTest, KeysDoWhatTheyDoInQtsPlainTextBox)
{
    // One long first paragraph, then a short "Ann Lee", so Up and Down cross both a wrapped break
    // and a paragraph break.
    const QString text = QStringLiteral("Where to see sailing boats and how to reach the harbour of the north coast "
                                        "in summer and in winter, by road or by sea.\nAnn Lee");
    const testing::TextPair pair = addTextPair({.bars = Bars::Vertical});
    show();
    pair.setText(text);
    // A cursor below zero stands for the end of the first paragraph.
    const int start = GetParam().cursor >= 0 ? GetParam().cursor : static_cast<int>(text.indexOf(u'\n'));
    pair.setCursorPosition(start);

    press(pair.ours, GetParam().steps);
    press(pair.qt, GetParam().steps);

    EXPECT_EQ(stateOf(pair.ours), stateOf(pair.qt));
}

// DeleteJoinsParagraphs starts on the newline: Delete removes it, joining the paragraphs,
// Backspace removes the period before, and Ctrl+Z has to take back what Qt's box takes back.
INSTANTIATE_TEST_SUITE_P(
    TextBox, TextBoxKeyTest,
    ::testing::Values(KeyCase{"DownKeepsTheColumn", 10, {{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Up}}},
                      KeyCase{"EndOfAWrappedLine", 3, {{Qt::Key_End}, {Qt::Key_Down}, {Qt::Key_Home, Shift}}},
                      KeyCase{"DownIntoTheNextParagraph", 60, {{Qt::Key_Down}, {Qt::Key_Down}, {Qt::Key_Down}}},
                      KeyCase{"DocumentEnds", 30, {{Qt::Key_End, Ctrl}, {Qt::Key_Home, Ctrl | Shift}}},
                      KeyCase{"PageDown", 0, {{Qt::Key_PageDown, Shift}}},
                      KeyCase{"EnterBreaksTheLineAndBackspaceJoins",
                              5,
                              {{Qt::Key_Return}, {Qt::Key_Return}, {Qt::Key_Backspace}}},
                      KeyCase{"DeleteJoinsParagraphs", -1, {{Qt::Key_Delete}, {Qt::Key_Backspace}, {Qt::Key_Z, Ctrl}}}),
    [](const ::testing::TestParamInfo<KeyCase> &paramInfo) { return paramInfo.param.name; });

// Same fields as KeyCase, but a separate type, so it gets its own PrintTo and suite.
struct UndoCase {
    const char *name;
    int cursor;
    std::vector<Step> steps;
};

void PrintTo(const UndoCase &row, std::ostream *out)
{
    *out << row.name;
}

class UndoStepTest : public TextBoxTest, public ::testing::WithParamInterface<UndoCase> {};

// What a run of keys leaves to undo comes in the steps Qt's plain text box
// makes of it: Ctrl+Z pressed over and over in both passes through the same
// texts, and Ctrl+Y brings them back the same way. (Qt's box spends a press
// on some steps that change no text, as after Enter: the texts passed
// through are compared, not the presses.)
TEST_P(UndoStepTest, UndoTakesBackWhatQtsPlainTextBoxTakesBack)
{
    const UndoCase &row = GetParam();
    // Position 13 is the end of "Sailing boats", just before the newline; 7 lies just before the
    // space between the two words.
    const QString text = QStringLiteral("Sailing boats\nof the north");
    const testing::TextPair pair = addTextPair();
    show();
    QApplication::clipboard()->setText(QStringLiteral("harbour"));
    pair.setText(text);
    pair.setCursorPosition(row.cursor);
    press(pair.ours, row.steps);
    press(pair.qt, row.steps);
    // The undo comparison only means something if both boxes start from the same text, so an
    // ASSERT stops the test here otherwise.
    ASSERT_EQ(pair.ours->text(), pair.qt->toPlainText());

    // Presses Ctrl plus key on both boxes while either still reports a step, recording for each
    // box the distinct texts it passes through. Comparing those lists tolerates a press that
    // changes no text; for example, two typed words undone as one step give [after, before] for
    // both boxes, however many presses it took. A box that runs out first keeps getting presses
    // until the other one does too.
    const auto stepAll = [&](Qt::Key key, bool (*available)(const testing::TextPair &)) {
        QStringList ours{pair.ours->text()};
        QStringList qts{pair.qt->toPlainText()};
        // Appends a text only when it differs from the last one recorded, so a press that changes
        // nothing leaves no entry.
        const auto passedThrough = [](QStringList &texts, const QString &now) {
            if (texts.back() != now)
                texts << now;
        };
        // The cap of 64 presses ends the loop even if a box keeps reporting a step available.
        for (int i = 0; i < 64 && available(pair); ++i) {
            QTest::keyClick(pair.ours, key, Qt::ControlModifier);
            QTest::keyClick(pair.qt, key, Qt::ControlModifier);
            passedThrough(ours, pair.ours->text());
            passedThrough(qts, pair.qt->toPlainText());
        }
        // The message names the direction, since the same lambda runs for undo and for redo.
        EXPECT_EQ(ours, qts) << (key == Qt::Key_Z ? "undoing" : "redoing");
    };
    stepAll(Qt::Key_Z, [](const testing::TextPair &boxes) {
        return boxes.ours->isUndoAvailable() || boxes.qt->document()->isUndoAvailable();
    });
    // Undoing everything must restore exactly the text set before the steps were pressed.
    EXPECT_EQ(pair.ours->text(), text);
    // Redo runs after all undos, so every step taken back is there to be brought back.
    stepAll(Qt::Key_Y, [](const testing::TextPair &boxes) {
        return boxes.ours->isRedoAvailable() || boxes.qt->document()->isRedoAvailable();
    });
}

// Key_unknown and empty modifiers are never used, because press sees typed and types the text
// instead.
Step typed(const char *text)
{
    return {Qt::Key_unknown, {}, text};
}

// The rows put arrows, Backspace, Delete, pastes and Enter between runs of typing, which is where
// the grouping of undo steps is exercised.
INSTANTIATE_TEST_SUITE_P(
    TextBox, UndoStepTest,
    ::testing::Values(
        UndoCase{"Typing", 13, {typed(" and"), typed(" ships")}},
        UndoCase{"ArrowsBetweenTyping", 13, {typed(" tall"), {Qt::Key_Left}, {Qt::Key_Right}, typed(" ships")}},
        UndoCase{"TypingElsewhereAfterAnArrow", 13, {typed(" tall"), {Qt::Key_Left}, {Qt::Key_Left}, typed("x")}},
        UndoCase{"BackspaceAndDeleteRuns",
                 7,
                 {{Qt::Key_Backspace}, {Qt::Key_Backspace}, {Qt::Key_Delete}, {Qt::Key_Delete}, {Qt::Key_Backspace}}},
        UndoCase{"TypingThenBackspace", 13, {typed(" tall"), {Qt::Key_Backspace}, {Qt::Key_Backspace}, typed("x")}},
        UndoCase{"APasteBetweenTyping", 13, {typed(" and"), {Qt::Key_V, Ctrl}, typed(" ships")}},
        UndoCase{"TypingAfterAPaste", 0, {{Qt::Key_V, Ctrl}, typed(" and ")}},
        UndoCase{"PastesOneAfterAnother", 0, {{Qt::Key_V, Ctrl}, {Qt::Key_V, Ctrl}}},
        UndoCase{"Enter", 13, {typed(" and"), {Qt::Key_Return}, typed("ships"), {Qt::Key_Return}, {Qt::Key_Return}}},
        UndoCase{"TypingOverASelection", 13, {{Qt::Key_Left, Shift}, {Qt::Key_Left, Shift}, typed("at"), typed("s")}}),
    [](const ::testing::TestParamInfo<UndoCase> &paramInfo) { return paramInfo.param.name; });

TEST_F(TextBoxTest, ClicksPutTheCursorWhereQtsBoxesPutIt)
{
    const QString text = QStringLiteral("Where to see sailing boats and how to reach the harbour of the north coast.");
    const testing::LinePair line = addLinePair();
    const testing::TextPair box = addTextPair();
    show();
    line.setText(text);
    box.setText(text);
    line.setCursorPosition(0);

    // Points are given in the line box's coordinates; ours gets the click on its viewport, so the
    // viewport's offset inside the box is subtracted to hit the same pixel.
    for (const QPoint &point : {QPoint(3, 9), QPoint(47, 9), QPoint(130, 9), QPoint(200, 9)}) {
        QTest::mouseClick(line.ours->viewport(), Qt::LeftButton, {}, point - line.ours->viewport()->pos());
        QTest::mouseClick(line.qt, Qt::LeftButton, {}, point);
        EXPECT_EQ(line.ours->cursorPosition(), line.qt->cursorPosition()) << point.x();
    }
    // For the multi-line boxes both clicks go to the viewports at the same coordinates, and ours
    // is compared with the position of Qt's text cursor.
    for (const QPoint &point : {QPoint(30, 8), QPoint(100, 20), QPoint(250, 20), QPoint(60, 70)}) {
        QTest::mouseClick(box.ours->viewport(), Qt::LeftButton, {}, point);
        QTest::mouseClick(box.qt->viewport(), Qt::LeftButton, {}, point);
        EXPECT_EQ(box.ours->cursorPosition(), box.qt->textCursor().position()) << point.x() << "," << point.y();
    }
}

TEST_F(TextBoxTest, DoubleClickSelectsTheWordAndDraggingSelects)
{
    auto *line = addLineBox();
    show();
    line->setText(QStringLiteral("Sailing boats, north"));

    // Position 10 is inside "boats" (positions 8 to 13), so the double click selects that word
    // without the comma.
    QTest::mouseDClick(line->viewport(), Qt::LeftButton, {}, line->positionRect(10).center());
    EXPECT_EQ(line->selectedText(), QStringLiteral("boats"));

    const QPoint start = line->positionRect(0).center();
    const QPoint end = line->positionRect(7).center();
    QTest::mousePress(line->viewport(), Qt::LeftButton, {}, start);
    // Built by hand so that the move carries Qt::LeftButton as held, as a drag in progress does.
    QMouseEvent move(QEvent::MouseMove, end, line->viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(line->viewport(), &move);
    QTest::mouseRelease(line->viewport(), Qt::LeftButton, {}, end);
    // Dragging from position 0 to position 7 covers "Sailing".
    EXPECT_EQ(line->selectedText(), QStringLiteral("Sailing"));
}

// A row of the look test: the kind of box, and whether it is grabbed focused with a selection.
struct LookCase {
    const char *name;
    Kind kind;
    bool focused;
};

void PrintTo(const LookCase &row, std::ostream *out)
{
    *out << row.name;
}

class LookTest : public TextBoxTest, public ::testing::WithParamInterface<LookCase> {};

// Pixel for pixel: frame, focus, text, selection and cursor.
TEST_P(LookTest, LooksLikeQtsOwnBox)
{
    const QString text = QStringLiteral("sailing, boats, harbour, north coast, fishing, lighthouse, summer");
    const Kind kind = GetParam().kind;
    // A separate widget to hold the focus, so the unfocused grabs show neither box focused.
    auto *elsewhere = addOther();
    const testing::AnyPair pair = addPair(kind, {.height = 73, .bars = Bars::Vertical});
    pair.setText(kind == Kind::Line ? text.left(30) : text);
    TextBox *ours = pair.ours;
    QWidget *qt = pair.qt;
    show();
    elsewhere->setFocus();
    QImage ourImage;
    QImage qtImage;
    if (GetParam().focused) {
        // Each with the focus, a selection, and its cursor on.
        ours->setFocus();
        // Ours takes a start and a length, so 9 and 6 cover "boats,"; the Qt box is given 9 and
        // 15, the end of the same stretch.
        ours->setSelection(9, 6);
        // Each box is grabbed right after taking the focus and before the other takes it, since
        // only one widget holds focus at a time.
        ourImage = ours->grab().toImage();
        qt->setFocus();
        testing::setQtSelection(qt, 9, 15);
        qtImage = qt->grab().toImage();
    } else {
        // Delivers pending focus and paint events before grabbing.
        QApplication::processEvents();
        ourImage = ours->grab().toImage();
        qtImage = qt->grab().toImage();
    }

    // Exact QImage equality: a single differing pixel fails the row.
    EXPECT_EQ(ourImage, qtImage);
}

INSTANTIATE_TEST_SUITE_P(TextBox, LookTest,
                         ::testing::Values(LookCase{"LineBox", Kind::Line, false},
                                           LookCase{"LineBoxFocused", Kind::Line, true},
                                           LookCase{"TextBox", Kind::Wrapped, false},
                                           LookCase{"TextBoxFocused", Kind::Wrapped, true}),
                         [](const ::testing::TestParamInfo<LookCase> &paramInfo) { return paramInfo.param.name; });

// oneWord pastes a million "k" with nowhere to break; otherwise a sentence is repeated to just
// past a million characters.
struct LongCase {
    const char *name;
    Kind kind;
    bool oneWord;
};

void PrintTo(const LongCase &row, std::ostream *out)
{
    *out << row.name;
}

class LongTextTest : public TextBoxTest, public ::testing::WithParamInterface<LongCase> {};

// A million characters pasted come through whole and can be undone; a
// wrapping box breaks them into lines that together are the text, a giant
// word included; an unwrapped box keeps them on one line, which a screen
// reader is told a part at a time, the parts together being the line.
TEST_P(LongTextTest, PastedMillionCharactersSurviveWhole)
{
    QString pasted;
    if (GetParam().oneWord) {
        pasted = QString(1'000'000, QLatin1Char('k'));
    } else {
        const QString sentence = QStringLiteral("sailing boats of the north coast, ");
        // Whole 34-character sentences are appended until the size reaches a million: 29,412 of
        // them give 1,000,008 characters.
        while (pasted.size() < 1'000'000)
            pasted += sentence;
    }
    // "END" makes the last characters differ from the repeated body.
    pasted += QStringLiteral("END");
    TextBox *box = addBox(GetParam().kind);
    show();
    box->setFocus();
    QApplication::clipboard()->setText(pasted);

    // One Ctrl+V inserts everything, and the single Ctrl+Z below has to take all of it back.
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(box->text(), pasted);
    EXPECT_EQ(box->cursorPosition(), pasted.size());
    const QRect cursor = box->cursorRect();
    // The cursor, now at the end of the text, has to be scrolled into view.
    EXPECT_TRUE(box->viewport()->rect().contains(cursor.topLeft())) << cursor.x() << "," << cursor.y();
    // Joined with no separator, the lines as the reader receives them have to give back the paste
    // exactly, so nothing is lost or repeated at a break.
    const QStringList lines = testing::linesAsRead(box);
    EXPECT_EQ(lines.join(QString()), pasted);
    if (GetParam().kind == Kind::Wrapped) {
        EXPECT_GT(lines.size(), 1000);
    } else {
        // The first character sits on the cursor's row, so the unwrapped text is still one line.
        EXPECT_EQ(box->positionRect(0).top(), cursor.top());
        // Parts hold at most 4,096 characters, so their count is the size divided by 4,096,
        // rounded up: 1,000,003 characters give (1,000,003 + 4,095) / 4,096 = 245 parts.
        EXPECT_EQ(lines.size(), (pasted.size() + 4'095) / 4'096);
        for (const QString &part : lines)
            ASSERT_LE(part.size(), 4'096);
    }
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    // An empty box after one undo shows the whole paste was a single undo step.
    EXPECT_TRUE(box->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(TextBox, LongTextTest,
                         ::testing::Values(LongCase{"LineBoxWord", Kind::Line, true},
                                           LongCase{"LineBoxWords", Kind::Line, false},
                                           LongCase{"WrappedWord", Kind::Wrapped, true},
                                           LongCase{"WrappedWords", Kind::Wrapped, false},
                                           LongCase{"UnwrappedWord", Kind::Unwrapped, true}),
                         [](const ::testing::TestParamInfo<LongCase> &paramInfo) { return paramInfo.param.name; });

// Past 2^25 pixels Qt's text layout wraps its positions round and draws a
// line on top of itself. The end of a line that long is shown where it
// belongs, and clicks find their characters.
TEST_F(TextBoxTest, ALineLongerThanQtCanPlaceIsShownWhereItBelongs)
{
    // Four million "W" and then "|END"; the reference box holds only the last 400 characters, so
    // it draws the same end at an ordinary offset.
    const QString end = QStringLiteral("|END");
    const QString line = QString(4'000'000, QLatin1Char('W')) + end;
    const int length = static_cast<int>(line.size());
    auto *box = addTextBox({.width = 425, .height = 161, .wrap = false});
    auto *reference = addTextBox({.width = 425, .height = 161, .wrap = false});
    show();
    box->setText(line);
    reference->setText(line.right(400));
    box->setFocus();

    QTest::keyClick(box, Qt::Key_End);
    // On the reference the end is position 400, the length of its text.
    reference->setCursorPosition(400);

    const QRect cursor = box->cursorRect();
    ASSERT_TRUE(box->viewport()->rect().contains(cursor.center()));
    // One pixel right of the cursor's centre has to map to the end, 4,000,004, so hit testing
    // still works at that distance.
    EXPECT_EQ(box->positionAt(cursor.center() + QPoint(1, 0)), length);
    const QRect middle = box->positionRect(length - 2);
    // Position length - 2 lies between "E" and "N" of "END"; a click just right of its centre has
    // to find it.
    EXPECT_EQ(box->positionAt(middle.center() + QPoint(1, 0)), length - 2);
    // What is drawn is what a short box holding the line's end shows: the
    // two lines start a fraction of a pixel apart, so they are compared by
    // the ink in each row and in the stretch that holds "END".
    const QImage shown = box->viewport()->grab().toImage();
    const QImage expected = reference->viewport()->grab().toImage();
    ASSERT_EQ(shown.size(), expected.size());
    // Sums darkness over an area as 255 minus each pixel's grey level, so white adds 0 and black
    // adds 255.
    const auto ink = [](const QImage &image, const QRect &area) {
        double sum = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                sum += 255 - qGray(image.pixel(x, y));
        return sum;
    };
    const int width = shown.width();
    for (int y = 0; y < shown.height(); ++y) {
        const double row = ink(expected, QRect(0, y, width, 1));
        // Each row's ink may differ from the reference by a tenth plus 255, one black pixel's
        // worth, which absorbs the sub-pixel shift between the two lines.
        EXPECT_NEAR(ink(shown, QRect(0, y, width, 1)), row, row / 10 + 255) << "row " << y;
    }
    // The 40 pixels left of the cursor hold the end of the text; requiring more than 40 black
    // pixels' worth of ink there keeps two blank areas from passing as equal.
    const QRect tail(cursor.x() - 40, 0, 40, shown.height());
    EXPECT_GT(ink(expected, tail), 255 * 40);
    EXPECT_NEAR(ink(shown, tail), ink(expected, tail), ink(expected, tail) / 10);
}

// A box designed for a number of lines shows them all where the platform's
// frame and scroll bar leave less room than the design had, with the lines
// moved closer; with room enough the spacing is the design's, and however
// little room there is, capitals never reach into the line above.
TEST_F(TextBoxTest, LinesInViewMoveCloserOnlyAsFarAsTheyMust)
{
    // Builds a box of 11 lines with 13-pixel spacing, a 1-pixel top margin and a horizontal bar
    // always on, which takes height from the viewport.
    const auto box = [this] {
        auto *created = addTextBox({.width = 425, .height = 161, .wrap = false});
        created->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        created->setLineSpacing(13);
        created->setTextTopMargin(1);
        created->setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n</HTML>"));
        return created;
    };
    auto *designed = box();
    auto *fitted = box();
    // Only fitted is asked to keep 11 lines in view; designed keeps the design spacing for
    // reference.
    fitted->setLinesInView(11);
    show();
    // The distance between the tops of the first two lines.
    const auto pitch = [](TextBox *b) { return b->lineRect(1).top() - b->lineRect(0).top(); };
    const int designPitch = pitch(designed);
    const int face = designed->lineRect(0).height();
    // The height the box spends outside its viewport, added back when resizing to a chosen
    // viewport height.
    const int frame = fitted->height() - fitted->viewport()->height();
    const QFontMetrics metrics(fitted->font());
    // The tightest pitch allowed: cap height plus descent plus one pixel, so capitals stay clear
    // of the descenders of the line above.
    const int closest = metrics.capHeight() + metrics.descent() + 1;
    ASSERT_LT(closest, designPitch);

    struct Room {
        int viewport;
        int expectedPitch; // 0: less than the design's, all 11 lines in view
    };
    // The 11th line's top is 1 + 10 * designPitch, and its face has to end inside the viewport.
    const int justEnough = 1 + 10 * designPitch + face;
    // Ample and exact room keep the design pitch; one pixel less and twenty less squeeze the
    // lines; 40 pixels is too little for 11 lines, and the pitch stops at closest.
    for (const Room room : {Room{justEnough + 20, designPitch}, Room{justEnough, designPitch},
                            Room{justEnough - 1, 0}, Room{justEnough - 2 * 10, 0}, Room{40, closest}}) {
        fitted->resize(425, room.viewport + frame);
        // Confirms the frame estimate, so each row really tests its intended viewport height.
        ASSERT_EQ(fitted->viewport()->height(), room.viewport);
        // Fitting has to come from spacing, not from scrolling the first lines away.
        EXPECT_EQ(fitted->topLine(), 0);
        // A nonzero pitch is checked exactly; 0 means only that the pitch shrank and all 11 lines
        // lie inside the viewport.
        if (room.expectedPitch != 0) {
            EXPECT_EQ(pitch(fitted), room.expectedPitch) << "viewport " << room.viewport;
            continue;
        }
        EXPECT_LT(pitch(fitted), designPitch) << "viewport " << room.viewport;
        for (int line = 0; line < 11; ++line)
            EXPECT_TRUE(fitted->viewport()->rect().contains(fitted->lineRect(line)))
                << "viewport " << room.viewport << ", line " << line;
    }
}

TEST_F(TextBoxTest, ContextMenuOffersTheEditingActions)
{
    auto *line = addLineBox();
    show();
    line->setText(QStringLiteral("Sailing boats"));
    line->setSelection(0, 7);
    QApplication::clipboard()->setText(QStringLiteral("Ships"));
    // The unique_ptr deletes the menu at the end of the test.
    std::unique_ptr<QMenu> menu(line->createStandardContextMenu());

    QStringList enabled;
    // With a selection and a non-empty clipboard, exactly these five are enabled, in this order;
    // any other action, such as edit-undo, has to be disabled or absent.
    for (QAction *action : menu->actions())
        if (action->isEnabled() && !action->isSeparator())
            enabled << action->objectName();
    EXPECT_EQ(enabled, QStringList({"edit-cut", "edit-copy", "edit-paste", "edit-delete", "select-all"}));

    // Pasting replaces the selected "Sailing" with "Ships".
    menu->findChild<QAction *>(QStringLiteral("edit-paste"))->trigger();
    EXPECT_EQ(line->text(), QStringLiteral("Ships boats"));
    // A new menu built after the paste offers edit-undo, which has to restore the original text.
    std::unique_ptr<QMenu> after(line->createStandardContextMenu());
    after->findChild<QAction *>(QStringLiteral("edit-undo"))->trigger();
    EXPECT_EQ(line->text(), QStringLiteral("Sailing boats"));
}

TEST_F(TextBoxTest, InputMethodComposesAndCommitsAndSeesOnlyTextNearTheCursor)
{
    auto *box = addTextBox();
    show();
    // Half a million characters before the newline, so the surrounding text an input method sees
    // has to be a window around the cursor.
    box->setText(QString(500'000, QLatin1Char('a')) + QStringLiteral("\nboat"));
    box->setCursorPosition(250'000);

    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QApplication::sendEvent(box, &composing);
    // The preedit "ka" is not part of the text, which keeps its 500,000 + 1 + 4 = 500,005
    // characters.
    EXPECT_EQ(box->text().size(), 500'005);
    // A commit with no preedit ends the composition and inserts one character at 250,000, so
    // positions 249,999 to 250,001 read "a", the character, "a".
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(box, &committed);

    EXPECT_EQ(box->text().mid(249'999, 3), QStringLiteral("aかa"));
    const QString surrounding = box->inputMethodQuery(Qt::ImSurroundingText).toString();
    const int cursor = box->inputMethodQuery(Qt::ImCursorPosition).toInt();
    // The surrounding text is at most 2,048 characters and the cursor offset is relative to it, so
    // the character just before that offset is the one committed.
    EXPECT_LE(surrounding.size(), 2048);
    EXPECT_EQ(surrounding.mid(cursor - 1, 1), QStringLiteral("か"));
    EXPECT_TRUE(box->inputMethodQuery(Qt::ImEnabled).toBool());
}

// A larger face keeps the cursor of a single-line box in view.
TEST_F(TextBoxTest, ALargerFaceKeepsTheCursorInView)
{
    auto *line = addLineBox();
    show();
    line->setText(QString(300, QLatin1Char('w')));
    line->setCursorPosition(300);
    // 300 "w" with the cursor at the end; the box has to show the cursor before the font changes.
    ASSERT_TRUE(line->viewport()->rect().contains(line->cursorRect().center()));

    QFont larger = line->font();
    larger.setPointSizeF(larger.pointSizeF() * 2);
    line->setFont(larger);

    EXPECT_TRUE(line->viewport()->rect().contains(line->cursorRect().center())) << line->cursorRect().x();
}

// Tabbing into a single-line box selects its text and tabbing out drops the
// selection, as in Qt's line edit, which goes through the same steps beside
// it; a multi-line box keeps its cursor as it was.
TEST_F(TextBoxTest, TabbingInSelectsASingleLineBoxAndTabbingOutDeselectsIt)
{
    // Widgets at both ends of the tab chain, outside the boxes under test.
    auto *start = addOther();
    const testing::LinePair pair = addLinePair();
    auto *line = pair.ours;
    auto *qtLine = pair.qt;
    auto *box = addTextBox();
    auto *end = addOther();
    // Tab order: start, our line box, Qt's line edit, the multi-line box, end.
    QWidget::setTabOrder(start, line);
    QWidget::setTabOrder(line, qtLine);
    QWidget::setTabOrder(qtLine, box);
    QWidget::setTabOrder(box, end);
    pair.setText(QStringLiteral("Sailing boats"));
    box->setText(QStringLiteral("boats"));
    show();
    start->setFocus();

    QTest::keyClick(start, Qt::Key_Tab);
    ASSERT_TRUE(line->hasFocus());
    EXPECT_EQ(line->selectedText(), QStringLiteral("Sailing boats"));
    // Tabbing on to Qt's line edit shows both halves: Qt's box selects all on entry, and ours
    // drops its selection on exit.
    QTest::keyClick(line, Qt::Key_Tab);
    ASSERT_TRUE(qtLine->hasFocus());
    EXPECT_EQ(qtLine->selectedText(), QStringLiteral("Sailing boats"));
    EXPECT_FALSE(line->hasSelectedText());
    QTest::keyClick(qtLine, Qt::Key_Tab);
    ASSERT_TRUE(box->hasFocus());
    EXPECT_FALSE(qtLine->hasSelectedText());
    // The multi-line box gets no selection when entered by Tab, unlike the line boxes.
    EXPECT_FALSE(box->hasSelectedText());
}

// Text being composed at a wrap point is shown once, where the cursor is:
// at the start of the next line, not also at the end of the line before.
// An input method that asks for the anchor's place gets the anchor's.
TEST_F(TextBoxTest, ComposedTextAtAWrapPointIsShownOnceAndTheAnchorIsWhereItIs)
{
    auto *box = addTextBox();
    show();
    box->setFocus();
    // "aaa " and then 60 "b" with no space, which the asserts below require to wrap after the
    // space, making position 4 the second line's start.
    box->setText(QStringLiteral("aaa ") + QString(60, QLatin1Char('b')));
    ASSERT_EQ(box->lineRect(1).top() > box->lineRect(0).top(), true);
    box->setCursorPosition(4);
    ASSERT_EQ(box->positionRect(4).top(), box->lineRect(1).top()) << "the wrap point is at the second line's start";
    // Grabs the horizontal strip of the viewport that holds the given line.
    const auto band = [box](int line) {
        const QRect rect = box->lineRect(line);
        return box->viewport()->grab(QRect(0, rect.top(), box->viewport()->width(), rect.height())).toImage();
    };
    const QImage firstBefore = band(0);
    const QImage secondBefore = band(1);

    // Preedit "ZZ" at the wrap point has to change only the second line's strip; the first stays
    // pixel for pixel as before.
    QInputMethodEvent composing(QStringLiteral("ZZ"), {});
    QApplication::sendEvent(box, &composing);

    EXPECT_EQ(band(0), firstBefore);
    EXPECT_NE(band(1), secondBefore);

    QInputMethodEvent committed;
    // An empty commit ends the composition without inserting anything.
    committed.setCommitString(QString());
    QApplication::sendEvent(box, &committed);
    // Start 1 and length 2 put the anchor at 1 and the cursor at 3; both queries answer in widget
    // coordinates, hence the viewport offset.
    box->setSelection(1, 2);
    const QRect anchor = box->inputMethodQuery(Qt::ImAnchorRectangle).toRect();
    const QRect cursor = box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(anchor, box->positionRect(1).translated(box->viewport()->pos()));
    EXPECT_EQ(cursor, box->positionRect(3).translated(box->viewport()->pos()));
}

TEST_F(TextBoxTest, AssistiveTechnologyReadsAndEditsTheText)
{
    auto *line = addLineBox();
    show();
    line->setText(QStringLiteral("Sailing boats"));
    // A null interface stops the test at the ASSERT before anything is dereferenced.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(line);
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface *text = accessible->textInterface();
    QAccessibleEditableTextInterface *editable = accessible->editableTextInterface();
    ASSERT_NE(text, nullptr);
    ASSERT_NE(editable, nullptr);

    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    EXPECT_EQ(accessible->text(QAccessible::Value), QStringLiteral("Sailing boats"));
    EXPECT_EQ(text->characterCount(), 13);
    EXPECT_EQ(text->text(8, 13), QStringLiteral("boats"));
    // Selection number 0, from 0 to 7, covers "Sailing".
    text->setSelection(0, 0, 7);
    EXPECT_EQ(line->selectedText(), QStringLiteral("Sailing"));
    // Replacing 0 to 7 with "Tall" leaves the cursor after the new text, at 4.
    editable->replaceText(0, 7, QStringLiteral("Tall"));
    EXPECT_EQ(line->text(), QStringLiteral("Tall boats"));
    EXPECT_EQ(text->cursorPosition(), 4);
}

} // namespace
} // namespace quorvin
