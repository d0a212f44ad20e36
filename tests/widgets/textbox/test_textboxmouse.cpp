// The mouse and the keys that move through a box, beside Qt's own boxes:
// pressing on the selection, dragging out of the box, triple clicks, the
// page keys, Shift+Up and Down at the ends, Select All, Backspace after an
// emoji, a paste with nothing to paste, and how a selected line break is
// drawn. What needs a real X server is in test_textboxx11.cpp.
#include "widgets/textbox/textbox.h"
#include "tests/widgets/textbox/boxwindowtest.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace quorvin {
namespace {

using MouseTest = testing::BoxWindowTest;
using testing::Bars;
using testing::Kind;
using testing::selectedTextOf;
using testing::setQtSelection;

// Multi-line boxes, ours and Qt's, with the vertical scroll bar the fields have.
constexpr testing::Shape field{.bars = Bars::Vertical};

QString lines(int count, const QString &pattern)
{
    QStringList all;
    for (int i = 0; i < count; ++i)
        all << pattern.arg(i);
    return all.join(u'\n');
}

// A box lays its lines out a slice at a time from a timer of no interval;
// once that has stopped, every line stands where it will stay.
bool laidOut(QObject *box)
{
    const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(box);
    return std::none_of(timers.begin(), timers.end(), [](const auto &timer) { return timer.interval == 0; });
}

struct Key {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

struct KeysCase {
    const char *name;
    int height;
    QString text;
    // Where the cursor starts; below zero, counted back from the end (-1 is
    // the end itself).
    int start;
    std::vector<Key> keys;
};

void PrintTo(const KeysCase &row, std::ostream *out)
{
    *out << row.name;
}

class MovingKeysTest : public MouseTest, public ::testing::WithParamInterface<KeysCase> {};

// After every key the cursor, the selection and the first line in view are
// those of Qt's plain text box given the same keys.
TEST_P(MovingKeysTest, MoveAsInQtsPlainTextBox)
{
    const KeysCase &row = GetParam();
    const testing::TextPair pair = addTextPair({.height = row.height, .bars = Bars::Vertical});
    auto *ours = pair.ours;
    auto *qt = pair.qt;
    show();
    pair.setText(row.text);
    // Every line laid out, as it is once the box has had a moment: until
    // then the lines not yet reached are estimated.
    ASSERT_TRUE(QTest::qWaitFor([ours] { return laidOut(ours); }));
    const int start = row.start >= 0 ? row.start : static_cast<int>(row.text.size()) + row.start + 1;
    pair.setCursorPosition(start);
    ASSERT_EQ(ours->topLine(), qt->verticalScrollBar()->value());

    for (std::size_t i = 0; i < row.keys.size(); ++i) {
        QTest::keyClick(ours, row.keys[i].key, row.keys[i].modifiers);
        QTest::keyClick(qt, row.keys[i].key, row.keys[i].modifiers);
        ASSERT_EQ(ours->cursorPosition(), qt->textCursor().position()) << "key " << i;
        ASSERT_EQ(ours->selectedText(), selectedTextOf(qt)) << "key " << i;
        ASSERT_EQ(ours->topLine(), qt->verticalScrollBar()->value()) << "key " << i;
    }
}

const Key pageDown{Qt::Key_PageDown};
const Key pageUp{Qt::Key_PageUp};
const Key shiftPageUp{Qt::Key_PageUp, Qt::ShiftModifier};
const Key shiftUp{Qt::Key_Up, Qt::ShiftModifier};
const Key shiftDown{Qt::Key_Down, Qt::ShiftModifier};
const QString shortLines = lines(30, QStringLiteral("line %1"));
const QString paragraphs = [] {
    QStringList all;
    for (int i = 0; i < 30; ++i)
        all << QStringLiteral("paragraph %1 ").arg(i).repeated(1 + i % 7);
    return all.join(u'\n');
}();
const QString wrapped = QStringLiteral("Where to see sailing boats and how to reach the harbour of the north coast "
                                       "in summer and in winter, by road or by sea.\nAnn Lee, harbour master");

INSTANTIATE_TEST_SUITE_P(
    TextBox, MovingKeysTest,
    ::testing::Values(
        // 79 pixels of view hold five lines below the top margin and six
        // without it; 71 hold five either way.
        KeysCase{"PagesDownAndUp",
                 81,
                 shortLines,
                 3,
                 {pageDown, pageDown, pageDown, pageDown, pageDown, pageDown, pageDown, pageUp, pageUp, pageUp, pageUp,
                  pageUp, pageUp, pageUp, pageUp}},
        KeysCase{"PagesOfFiveLines",
                 73,
                 shortLines,
                 3,
                 {pageDown, pageDown, pageDown, pageDown, pageDown, pageDown, pageUp, pageUp, pageUp, pageUp, pageUp,
                  pageUp, pageUp}},
        KeysCase{"PagesOfWrappedParagraphsSelecting",
                 90,
                 paragraphs,
                 40,
                 {pageDown, pageDown, pageDown, pageDown, pageDown, shiftPageUp, shiftPageUp, shiftPageUp, shiftPageUp,
                  shiftPageUp, shiftPageUp}},
        // Runs of page keys that start with the view already scrolled: with
        // the cursor put far down, and after an arrow key ends a run.
        KeysCase{"PagesFromTheMiddle", 73, shortLines, 110, {pageDown, pageDown, pageUp, pageUp, pageUp, pageDown}},
        KeysCase{"PagesAfterAnArrow",
                 81,
                 shortLines,
                 3,
                 {pageDown, {Qt::Key_Down}, pageDown, pageDown, {Qt::Key_Up}, pageUp, pageUp, {Qt::Key_Right}, pageDown}},
        KeysCase{"PagesOfWrappedParagraphsFromTheMiddle",
                 90,
                 paragraphs,
                 600,
                 {pageDown, shiftPageUp, shiftPageUp, {Qt::Key_Left}, pageDown, pageDown, pageUp}},
        KeysCase{"PagesInATextShorterThanTheView", 81, QStringLiteral("one\ntwo words\nthree"), 5, {pageDown, pageUp}},
        KeysCase{"ShiftUpOnTheFirstLineSelectsToTheStart", 81, wrapped, 10, {shiftUp, shiftUp}},
        KeysCase{"ShiftDownOnTheLastLineSelectsToTheEnd", 81, wrapped, -10, {shiftDown, shiftDown}},
        // Down from the middle of the last line as well as from its end.
        KeysCase{"UpAndDownStayOnTheFirstAndLastLines",
                 81,
                 wrapped,
                 10,
                 {{Qt::Key_Up},
                  {Qt::Key_End, Qt::ControlModifier},
                  {Qt::Key_Down},
                  {Qt::Key_Left, Qt::ControlModifier},
                  {Qt::Key_Down},
                  shiftUp}},
        KeysCase{"SelectAllKeepsTheView", 73, shortLines, 110, {{Qt::Key_A, Qt::ControlModifier}}}),
    [](const ::testing::TestParamInfo<KeysCase> &paramInfo) { return paramInfo.param.name; });

struct BackspaceCase {
    const char *name;
    const char *before;
    const char *after;
    // Whether Qt's plain text box leaves the same; where it does not, it
    // leaves part of an emoji behind.
    bool asQt;
};

void PrintTo(const BackspaceCase &row, std::ostream *out)
{
    *out << row.name;
}

class BackspaceTest : public MouseTest, public ::testing::WithParamInterface<BackspaceCase> {};

// Backspace takes one character, so an accent comes off its letter as in
// Qt's boxes, but an emoji whole, with whatever makes it one picture.
TEST_P(BackspaceTest, TakesAWholeEmojiAndOneAccent)
{
    const QString before = QStringLiteral("x ") + QString::fromUtf8(GetParam().before);
    const QString after = QStringLiteral("x ") + QString::fromUtf8(GetParam().after);
    auto *line = addLineBox();
    const testing::TextPair pair = addTextPair(field);
    auto *box = pair.ours;
    auto *qt = pair.qt;
    show();
    line->setText(before);
    pair.setText(before + QStringLiteral("\nnext"));
    pair.setCursorPosition(static_cast<int>(before.size()));

    for (QWidget *each : {static_cast<QWidget *>(line), static_cast<QWidget *>(box), static_cast<QWidget *>(qt)})
        QTest::keyClick(each, Qt::Key_Backspace);

    EXPECT_EQ(line->text(), after);
    EXPECT_EQ(line->cursorPosition(), after.size());
    EXPECT_EQ(box->text(), after + QStringLiteral("\nnext"));
    EXPECT_EQ(qt->toPlainText() == after + QStringLiteral("\nnext"), GetParam().asQt) << qt->toPlainText().toStdString();
    box->undo();
    EXPECT_EQ(box->text(), before + QStringLiteral("\nnext"));
}

INSTANTIATE_TEST_SUITE_P(
    TextBox, BackspaceTest,
    ::testing::Values(BackspaceCase{"Letter", "ab", "a", true},
                      BackspaceCase{"AccentComesOffItsLetter", "e\u0301", "e", true},
                      BackspaceCase{"LetterOutsideTheFirstPlane", "\U0001D49C", "", true},
                      BackspaceCase{"EmojiOutsideTheFirstPlane", "\U0001F600", "", true},
                      BackspaceCase{"OnlyTheEmojiBeforeTheCursor", "\U0001F600\U0001F600", "\U0001F600", true},
                      BackspaceCase{"Flag", "\U0001F1E9\U0001F1EA", "", false},
                      BackspaceCase{"SkinTone", "\U0001F44D\U0001F3FD", "", false},
                      BackspaceCase{"JoinedFamily", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "", false},
                      BackspaceCase{"Keycap", "1\uFE0F\u20E3", "", false},
                      BackspaceCase{"EmojiPresentation", "\u2764\uFE0F", "", false},
                      BackspaceCase{"TaggedFlag",
                                    "\U0001F3F4\U000E0067\U000E0062\U000E0073\U000E0063\U000E0074\U000E007F", "",
                                    false}),
    [](const ::testing::TestParamInfo<BackspaceCase> &paramInfo) { return paramInfo.param.name; });

// Pasting with nothing on the clipboard does to a selection what Qt's box
// of the same kind does: a line edit takes it out, the plain text box keeps
// it.
TEST_F(MouseTest, PasteWithNothingToPasteDoesAsQtsBoxOfTheSameKind)
{
    const QString text = QStringLiteral("sailing boats");
    const testing::FourBoxes boxes = addFourBoxes(field);
    const auto [line, qtLine] = boxes.line;
    const auto [box, qtBox] = boxes.box;
    show();
    boxes.setText(text);
    boxes.setSelection(8, 5);

    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "nothing on the clipboard" : "an empty text on it");
        if (cleared)
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(QString());
        // Qt 6.4's plain text box crashes pasting from a clipboard that holds
        // no format at all, as Windows' does after a clear; there it keeps
        // its selection untouched, which is what it does wherever it pastes.
        const QMimeData *held = QGuiApplication::clipboard()->mimeData();
        const bool qtBoxPastes = !held || !held->formats().isEmpty();
        for (QWidget *each : {static_cast<QWidget *>(line), static_cast<QWidget *>(qtLine),
                              static_cast<QWidget *>(box), static_cast<QWidget *>(qtBox)})
            if (each != qtBox || qtBoxPastes)
                QTest::keyClick(each, Qt::Key_V, Qt::ControlModifier);

        EXPECT_EQ(line->text(), qtLine->text());
        EXPECT_EQ(line->selectedText(), qtLine->selectedText());
        EXPECT_EQ(box->text(), qtBox->toPlainText());
        EXPECT_EQ(box->selectedText(), selectedTextOf(qtBox));
        // The two kinds do part ways here.
        EXPECT_NE(line->text(), box->text());
    }
}

// Inserting nothing where nothing is selected, as a middle click with
// nothing in PRIMARY does, is no edit: no change is told, and what could be
// redone still can.
TEST_F(MouseTest, AnEmptyInsertIsNoEdit)
{
    for (TextBox *box : {static_cast<TextBox *>(addLineBox()), addTextBox(field)}) {
        box->insert(QStringLiteral("boats"));
        box->undo();
        ASSERT_TRUE(box->isRedoAvailable());
        QSignalSpy changes(&box->model(), &EditModel::changed);

        box->insert(QString());

        EXPECT_EQ(changes.count(), 0);
        EXPECT_TRUE(box->isRedoAvailable());
        box->redo();
        EXPECT_EQ(box->text(), QStringLiteral("boats"));
    }
}

// What a press on the selection leads to, in each kind of box: let go where
// it was, it puts the cursor there as in Qt's plain text box; moved past the
// drag distance, it starts dragging the selected text and changes nothing
// else; past the end of a selected line, or with Shift, it selects as any
// other press does.
TEST_F(MouseTest, APressOnTheSelectionMayDragIt)
{
    const QString text = QStringLiteral("sailing boats\nnorth coast");
    auto *line = addLineBox();
    const testing::TextPair pair = addTextPair(field);
    auto *box = pair.ours;
    auto *qt = pair.qt;
    auto *unwrapped = addTextBox({.wrap = false, .bars = Bars::Vertical});
    show();
    const int distance = QApplication::startDragDistance();
    const bool offscreen = QGuiApplication::platformName() == QStringLiteral("offscreen");
    qt->setPlainText(text);

    for (TextBox *ours : {static_cast<TextBox *>(line), box, unwrapped}) {
        SCOPED_TRACE(ours == line ? "single-line" : ours == box ? "wrapped" : "unwrapped");
        ours->setText(text);
        QWidget *viewport = ours->viewport();
        const QPoint onBoats = ours->positionRect(10).center();

        ours->setSelection(8, 5);
        setQtSelection(qt, 8, 13);
        QTest::mouseClick(viewport, Qt::LeftButton, {}, onBoats);
        QTest::mouseClick(qt->viewport(), Qt::LeftButton, {}, onBoats);
        EXPECT_FALSE(ours->hasSelectedText());
        EXPECT_EQ(ours->cursorPosition(), qt->textCursor().position());
        EXPECT_EQ(ours->cursorPosition(), 10);

        // The offscreen platform ends a drag as soon as it starts, dropped
        // nowhere; a real one waits for the hand (test_textboxx11.cpp).
        if (offscreen) {
            ours->setSelection(8, 5);
            QTest::mousePress(viewport, Qt::LeftButton, {}, onBoats);
            QTest::mouseMove(viewport, onBoats + QPoint(distance + 1, 0));
            const QDrag *drag = ours->findChild<QDrag *>();
            ASSERT_NE(drag, nullptr) << "no drag was started";
            EXPECT_EQ(drag->mimeData()->text(), QStringLiteral("boats"));
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, onBoats + QPoint(distance + 1, 0));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(ours->text(), qobject_cast<LineBox *>(ours) ? QStringLiteral("sailing boats north coast") : text);
            EXPECT_EQ(ours->selectedText(), QStringLiteral("boats"));
        }

        // The first line selected to its end (with its line break in a
        // multi-line box), and pressed past that end.
        const int lineEnd = qobject_cast<LineBox *>(ours) ? static_cast<int>(ours->text().size()) : 13;
        ours->setSelection(0, lineEnd + 1);
        const QPoint pastTheEnd(ours->positionRect(lineEnd).right() + 20, onBoats.y());
        QTest::mousePress(viewport, Qt::LeftButton, {}, pastTheEnd);
        QTest::mouseMove(viewport, pastTheEnd + QPoint(distance + 1, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, pastTheEnd + QPoint(distance + 1, 0));
        EXPECT_EQ(ours->findChild<QDrag *>(), nullptr);
        EXPECT_FALSE(ours->hasSelectedText());
        EXPECT_EQ(ours->cursorPosition(), lineEnd);

        ours->setSelection(8, 5);
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, ours->positionRect(9).center());
        EXPECT_EQ(ours->selectedText(), QStringLiteral("b"));
    }
}

void tripleClick(QWidget *widget, const QPoint &point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

// A triple click selects the paragraph with its line break, as in Qt's
// plain text box (the last has none), and all of a single-line box, as in
// Qt's line edit.
TEST_F(MouseTest, TripleClickSelectsTheParagraphWithItsLineBreak)
{
    const QString text = QStringLiteral("sailing boats\nnorth coast\nsummer");
    const testing::FourBoxes boxes = addFourBoxes(field);
    const auto [line, qtLine] = boxes.line;
    const auto [box, qtBox] = boxes.box;
    show();
    boxes.setText(text);

    for (const int paragraph : {0, 14, 26}) {
        const QPoint point = box->positionRect(paragraph + 3).center();
        tripleClick(box->viewport(), point);
        tripleClick(qtBox->viewport(), point);
        EXPECT_EQ(box->selectedText(), selectedTextOf(qtBox)) << "paragraph " << paragraph;
        EXPECT_EQ(box->cursorPosition(), qtBox->textCursor().position()) << "paragraph " << paragraph;
    }
    EXPECT_EQ(box->selectedText(), QStringLiteral("summer"));

    // A line edit drops its selection with the focus: each is read before
    // the other is clicked.
    const QPoint point = line->positionRect(3).center();
    tripleClick(line->viewport(), point);
    const QString ours = line->selectedText();
    tripleClick(qtLine, point + line->viewport()->pos());
    EXPECT_EQ(ours, qtLine->selectedText());
    EXPECT_EQ(ours, line->text());
}

// A selection that takes in a line break shows it as a sliver past the end
// of its line, an empty line's included, pixel for pixel as Qt's plain text
// box draws it.
TEST_F(MouseTest, ASelectedLineBreakIsDrawnAsQtsPlainTextBoxDrawsIt)
{
    const QString text = QStringLiteral("sailing boats\n\nnorth coast of the far country where the ships are\nend");
    const testing::TextPair pair = addTextPair(field);
    auto *box = pair.ours;
    auto *qtBox = pair.qt;
    auto *elsewhere = addOther();
    pair.setText(text);
    show();
    elsewhere->setFocus();

    for (const auto &[from, to] : {std::pair{8, 20}, std::pair{20, 68}, std::pair{14, 15}}) {
        box->setFocus();
        box->setSelection(from, to - from);
        const QImage ours = box->grab().toImage();
        qtBox->setFocus();
        setQtSelection(qtBox, from, to);
        const QImage qts = qtBox->grab().toImage();
        EXPECT_EQ(ours, qts) << "selection " << from << "-" << to;
    }
}

struct ScrollCase {
    const char *name;
    Kind kind;
    // Where the drag starts and where the pointer then stays, outside.
    bool backwards;
    // How far past the box's edge the pointer is held.
    int outside = 50;
    // The words of a single-line box's title, word001 and on; none for a
    // short title. Held close to the edge the pointer selects a character
    // every tenth of a second, so there the title is a few box widths long.
    int words = 0;
};

void PrintTo(const ScrollCase &row, std::ostream *out)
{
    *out << row.name;
}

class AutoScrollTest : public MouseTest, public ::testing::WithParamInterface<ScrollCase> {};

// Selecting by dragging out of the box goes on while the button is held and
// the pointer stays put, near the box or far from it, a line or a step at a
// time on a timer, each within a second of the last, until the selection
// reaches the end of the text, leftwards as rightwards; letting go stops it.
// Qt's plain text box does the same beside the multi-line boxes (Qt's line
// edit does not, and the single-line box does better).
TEST_P(AutoScrollTest, DraggingOutOfTheBoxKeepsSelecting)
{
    const ScrollCase &row = GetParam();
    const bool multiLine = row.kind != Kind::Line;
    QStringList words;
    for (int i = 1; i <= row.words; ++i)
        words << QStringLiteral("word%1").arg(i, 3, 10, QLatin1Char('0'));
    const QString text = multiLine ? lines(40, QStringLiteral("line %1 of the text that is long enough to go past "
                                                              "the right edge of the box"))
                         : words.isEmpty() ? QStringLiteral("sailing boats of the north coast ").repeated(5)
                                           : words.join(u' ');
    TextBox *ours = nullptr;
    QPlainTextEdit *qt = nullptr;
    if (multiLine) {
        const testing::TextPair pair = addTextPair({.wrap = row.kind == Kind::Wrapped, .bars = Bars::Vertical});
        ours = pair.ours;
        qt = pair.qt;
    } else {
        ours = addLineBox();
    }
    show();
    ours->setText(text);
    if (qt)
        qt->setPlainText(text);
    const int length = static_cast<int>(text.size());
    const int start = row.backwards ? length - 5 : 5;
    ours->setCursorPosition(start);
    if (qt)
        setQtSelection(qt, start, start);
    const QPoint pressed = ours->positionRect(start).center();
    const bool vertical = row.kind == Kind::Wrapped;
    const QPoint level = ours->viewport()->mapTo(ours, pressed);
    const int far = row.outside;
    const QPoint outside = ours->viewport()->mapFrom(
        ours, vertical ? QPoint(level.x(), row.backwards ? -far : ours->height() - 1 + far)
                       : QPoint(row.backwards ? -far : ours->width() - 1 + far, level.y()));
    ASSERT_FALSE(ours->viewport()->rect().contains(outside));
    // Presses, and moves the pointer out of the box; says where the press
    // put the cursor.
    const auto drag = [&](QWidget *viewport, const std::function<int()> &cursor) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, pressed);
        const int at = cursor();
        QTest::mouseMove(viewport, (pressed + outside) / 2);
        // Qt's box looks where the pointer is when its timer fires.
        QCursor::setPos(viewport->mapToGlobal(outside));
        QTest::mouseMove(viewport, outside);
        return at;
    };
    // A timer of a tenth of a second or less, as quick as the pointer is
    // far out: of no interval at all far enough out. A multi-line box also
    // lays its lines out on a timer of no interval (laidOut), which is not
    // scrolling.
    const auto scrolling = [multiLine](QObject *box) {
        for (const auto &timer : QAbstractEventDispatcher::instance()->registeredTimers(box))
            if (timer.interval <= 100 && (timer.interval > 0 || !multiLine))
                return true;
        return false;
    };
    // Where the selection can reach with the pointer where it is: the last
    // or first line of a wrapped box, the end or start of the pressed line
    // of an unwrapped one, and the end or start of a single-line box.
    const auto reach = [&](int at) {
        const int lineStart = static_cast<int>(text.lastIndexOf(u'\n', at - 1)) + 1;
        const int nextBreak = static_cast<int>(text.indexOf(u'\n', at));
        const int lineEnd = nextBreak < 0 ? length : nextBreak;
        if (vertical)
            return row.backwards ? static_cast<int>(text.indexOf(u'\n')) : static_cast<int>(text.lastIndexOf(u'\n')) + 1;
        return row.backwards ? lineStart : lineEnd;
    };
    const auto reached = [&](int at, qsizetype position) {
        if (vertical)
            return row.backwards ? position <= reach(at) : position >= reach(at);
        return position == reach(at);
    };

    const auto scrolledTo = [](QAbstractScrollArea *box) {
        return QPoint(box->horizontalScrollBar()->value(), box->verticalScrollBar()->value());
    };
    const QPoint ourView = scrolledTo(ours);
    // Each step of the scrolling moves the selection: a notice of the model.
    QSignalSpy moves(&ours->model(), &EditModel::changed);
    const int ourPress = drag(ours->viewport(), [ours] { return static_cast<int>(ours->cursorPosition()); });
    // The pointer's own moves leave a multi-line box's view where it is, as
    // in Qt's plain text box; only the timer scrolls it.
    if (multiLine) {
        EXPECT_EQ(scrolledTo(ours), ourView);
    }
    while (!reached(ourPress, ours->cursorPosition()) && moves.wait(1000)) {
    }
    EXPECT_TRUE(reached(ourPress, ours->cursorPosition())) << "the selection stopped at " << ours->cursorPosition();
    EXPECT_EQ(row.backwards ? ours->selectionEnd() : ours->selectionStart(), ourPress);
    EXPECT_TRUE(ours->viewport()->rect().intersects(ours->cursorRect())) << ours->cursorRect().x();
    EXPECT_TRUE(scrolling(ours));

    QTest::mouseRelease(ours->viewport(), Qt::LeftButton, {}, outside);
    EXPECT_FALSE(scrolling(ours));

    // Under Wine, Qt's plain text box pressed on its last line and dragged
    // out at the left scrolls down a line at the pointer's move and never
    // reaches the line's start: there it is no yardstick, and ours is held
    // to the reach alone.
    const bool qtMisbehaves =
        QGuiApplication::platformName() == QLatin1String("windows") && row.kind == Kind::Unwrapped && row.backwards;
    if (qt && !qtMisbehaves) {
        const QPoint qtView = scrolledTo(qt);
        const int qtPress = drag(qt->viewport(), [qt] { return qt->textCursor().position(); });
        EXPECT_EQ(scrolledTo(qt), qtView);
        EXPECT_TRUE(QTest::qWaitFor([&] { return reached(qtPress, qt->textCursor().position()); }, 10000))
            << qt->textCursor().position();
        QTest::mouseRelease(qt->viewport(), Qt::LeftButton, {}, outside);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TextBox, AutoScrollTest,
    ::testing::Values(ScrollCase{"BelowAWrappedBox", Kind::Wrapped, false},
                      ScrollCase{"AboveAWrappedBox", Kind::Wrapped, true},
                      ScrollCase{"RightOfAnUnwrappedBox", Kind::Unwrapped, false},
                      ScrollCase{"LeftOfAnUnwrappedBox", Kind::Unwrapped, true},
                      ScrollCase{"RightOfASingleLineBox", Kind::Line, false},
                      ScrollCase{"LeftOfASingleLineBox", Kind::Line, true},
                      ScrollCase{"JustLeftOfALongTitle", Kind::Line, true, 1, 12},
                      ScrollCase{"ThreePixelsLeftOfALongTitle", Kind::Line, true, 3, 12},
                      ScrollCase{"NearLeftOfALongTitle", Kind::Line, true, 16, 30},
                      ScrollCase{"FarLeftOfALongTitle", Kind::Line, true, 126, 100},
                      ScrollCase{"JustRightOfALongTitle", Kind::Line, false, 2, 12},
                      ScrollCase{"NearRightOfALongTitle", Kind::Line, false, 16, 30},
                      ScrollCase{"FarRightOfALongTitle", Kind::Line, false, 126, 100}),
    [](const ::testing::TestParamInfo<ScrollCase> &paramInfo) { return paramInfo.param.name; });

} // namespace
} // namespace quorvin
