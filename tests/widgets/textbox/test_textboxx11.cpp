// What needs a real X server: the PRIMARY selection, which Qt's offscreen
// platform does not have, and drag and drop, which it never carries out.
// The test starts an Xvfb of its own, and xdotool is the user's hand on it:
// it moves the pointer and presses the buttons and Ctrl there, while the
// boxes answer as they answer a user. Qt's boxes go through the same steps
// beside ours.
//
// Started with --drop-target X Y, the program is instead the other program
// a selection is dragged to: a window with Qt's plain text box at X, Y,
// which prints "ready" once it is shown and then whatever is dropped on it.
#include "widgets/textbox/textbox.h"
#include "tests/widgets/textbox/boxwindowtest.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace quorvin {
namespace {

constexpr int handTimeout = 15000;

// Where the mouse events of a box arrive.
QWidget *mouseTarget(QWidget *box)
{
    if (auto *area = qobject_cast<QAbstractScrollArea *>(box))
        return area->viewport();
    return box;
}

// Counts events of a kind that reach a widget: a button let go over a box,
// or a drop on it, is the last thing a gesture does to it.
class Seen : public QObject {
public:
    Seen(QWidget *widget, QEvent::Type type) : m_type(type) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == m_type)
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

QString primary()
{
    return QGuiApplication::clipboard()->text(QClipboard::Selection);
}

QString clipboard()
{
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

using testing::Kind;
using testing::textOf;

class X11Test : public testing::BoxWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "the test needs a real X server";
        BoxWindowTest::SetUp();
        window->setGeometry(40, 40, 600, 420);
    }

    void TearDown() override
    {
        if (xdotool.state() != QProcess::NotRunning) {
            xdotool.kill();
            xdotool.waitForFinished();
        }
        BoxWindowTest::TearDown();
    }

    // Runs xdotool's steps, and waits until they are done and `ended` says
    // the program has seen them through.
    void hand(const QStringList &steps, const std::function<bool()> &ended)
    {
        xdotool.start(QStringLiteral("xdotool"), steps);
        ASSERT_TRUE(xdotool.waitForStarted()) << "xdotool could not be started";
        ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool.state() == QProcess::NotRunning && ended(); }, handTimeout))
            << "the gesture had no end in time: " << xdotool.readAllStandardError().toStdString();
        EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    }

    // The same for a gesture that ends with `count` events of `type` in the
    // box.
    void hand(const QStringList &steps, QWidget *box, int count = 1, QEvent::Type type = QEvent::MouseButtonRelease)
    {
        const Seen seen(mouseTarget(box), type);
        hand(steps, [&] { return seen.count >= count; });
    }

    static QStringList moveTo(const QPoint &global)
    {
        return {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
    }

    // Presses at `from`, moves on past the drag distance and to `to`, and
    // lets go there, with Ctrl held from before the pointer arrives when
    // copying. Each stop gives the drag's messages time to pass.
    static QStringList dragSteps(const QPoint &from, const QPoint &to, bool copy = false)
    {
        const QStringList pause{QStringLiteral("sleep"), QStringLiteral("0.2")};
        QStringList steps = moveTo(from) + QStringList{"mousedown", "1"} + moveTo(from + QPoint(6, 0))
                            + moveTo(from + QPoint(16, 0)) + pause;
        if (copy)
            steps += QStringList{"keydown", "ctrl"} + pause;
        steps += moveTo(to) + pause + moveTo(to + QPoint(1, 0)) + pause + QStringList{"mouseup", "1"};
        if (copy)
            steps += QStringList{"keyup", "ctrl"};
        return steps;
    }

    static QStringList clicks(const QPoint &global, int count, int button = 1)
    {
        return moveTo(global) + QStringList{"click", "--repeat", QString::number(count), "--delay", "60",
                                            QString::number(button)};
    }

    QProcess xdotool;
};

enum class Action { TabIn, CtrlA, MenuSelectAll, DoubleClick, TripleClick, MouseDrag, ShiftEnd };

struct SelectionCase {
    const char *name;
    bool multiLine;
    Action action;
    // Whether Qt's box puts the selection in PRIMARY.
    bool copies;
};

void PrintTo(const SelectionCase &row, std::ostream *out)
{
    *out << row.name;
}

class XSelectionTest : public X11Test, public ::testing::WithParamInterface<SelectionCase> {
protected:
    // Does the row's action to a box, as a user would, and says what is in
    // PRIMARY afterwards; the Ctrl+C clipboard must be as it was.
    QString perform(QWidget *start, QWidget *box)
    {
        QClipboard *board = QGuiApplication::clipboard();
        board->setText(QStringLiteral("copied before"), QClipboard::Clipboard);
        board->setText(QStringLiteral("selected before"), QClipboard::Selection);
        start->setFocus();
        const QPoint word = box->mapToGlobal(QPoint(40, 9));
        switch (GetParam().action) {
        case Action::TabIn:
            QTest::keyClick(start, Qt::Key_Tab);
            EXPECT_TRUE(box->hasFocus());
            break;
        case Action::CtrlA:
            box->setFocus();
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            break;
        case Action::MenuSelectAll: {
            box->setFocus();
            QMenu *menu = nullptr;
            if (auto *line = qobject_cast<QLineEdit *>(box))
                menu = line->createStandardContextMenu();
            else if (auto *plain = qobject_cast<QPlainTextEdit *>(box))
                menu = plain->createStandardContextMenu();
            else
                menu = qobject_cast<TextBox *>(box)->createStandardContextMenu();
            const std::unique_ptr<QMenu> owned(menu);
            bool found = false;
            for (QAction *action : menu->actions()) {
                if (action->text().startsWith(QStringLiteral("Select All"))) {
                    action->trigger();
                    found = true;
                }
            }
            EXPECT_TRUE(found);
            break;
        }
        case Action::DoubleClick:
            hand(clicks(word, 2), box, 2);
            break;
        case Action::TripleClick:
            hand(clicks(word, 3), box, 3);
            break;
        case Action::MouseDrag:
            hand(moveTo(box->mapToGlobal(QPoint(8, 9))) + QStringList{"mousedown", "1"} + moveTo(word)
                     + moveTo(word + QPoint(30, 0)) + QStringList{"mouseup", "1"},
                 box);
            break;
        case Action::ShiftEnd:
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Home);
            QTest::keyClick(box, Qt::Key_End, Qt::ShiftModifier);
            break;
        }
        EXPECT_EQ(clipboard(), QStringLiteral("copied before")) << "the Ctrl+C clipboard was overwritten";
        return primary();
    }
};

// PRIMARY takes a selection made with the mouse or with keys, and is left
// alone by tabbing into a box and by the menu's Select All, as in Qt's
// boxes; none of it touches what Ctrl+C copied.
TEST_P(XSelectionTest, PrimaryTakesWhatQtsBoxesGiveIt)
{
    const QString text = QStringLiteral("Sailing boats of the north coast\nin summer and in winter");
    auto *start = addOther();
    const testing::AnyPair pair = addPair(GetParam().multiLine ? Kind::Wrapped : Kind::Line);
    pair.setText(text);
    QWidget *ours = pair.ours;
    QWidget *qt = pair.qt;
    show();

    QWidget::setTabOrder(start, qt);
    const QString qtPrimary = perform(start, qt);
    QWidget::setTabOrder(start, ours);
    const QString ourPrimary = perform(start, ours);

    EXPECT_EQ(ourPrimary, qtPrimary);
    EXPECT_EQ(ourPrimary != QStringLiteral("selected before"), GetParam().copies) << ourPrimary.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    TextBox, XSelectionTest,
    ::testing::Values(SelectionCase{"LineBoxTabbedInto", false, Action::TabIn, false},
                      SelectionCase{"LineBoxCtrlA", false, Action::CtrlA, true},
                      SelectionCase{"LineBoxMenuSelectAll", false, Action::MenuSelectAll, false},
                      SelectionCase{"LineBoxDoubleClick", false, Action::DoubleClick, true},
                      SelectionCase{"LineBoxTripleClick", false, Action::TripleClick, true},
                      SelectionCase{"LineBoxMouseDrag", false, Action::MouseDrag, true},
                      SelectionCase{"LineBoxShiftEnd", false, Action::ShiftEnd, true},
                      SelectionCase{"TextBoxTabbedInto", true, Action::TabIn, false},
                      SelectionCase{"TextBoxCtrlA", true, Action::CtrlA, true},
                      SelectionCase{"TextBoxMenuSelectAll", true, Action::MenuSelectAll, false},
                      SelectionCase{"TextBoxDoubleClick", true, Action::DoubleClick, true},
                      SelectionCase{"TextBoxTripleClick", true, Action::TripleClick, true},
                      SelectionCase{"TextBoxMouseDrag", true, Action::MouseDrag, true},
                      SelectionCase{"TextBoxShiftEnd", true, Action::ShiftEnd, true}),
    [](const ::testing::TestParamInfo<SelectionCase> &paramInfo) { return paramInfo.param.name; });

class MiddleClickTest : public X11Test, public ::testing::WithParamInterface<bool> {};

// A middle click pastes PRIMARY where it clicks, as in Qt's boxes; with
// nothing in PRIMARY it is no edit, so what could be redone still can.
// Qt's line edit does the same; Qt 6.4's plain text box crashes there (it
// takes the first of the no formats PRIMARY offers), so it is left out of
// that step.
TEST_P(MiddleClickTest, PastesPrimaryAndWithNothingThereIsNoEdit)
{
    const testing::AnyPair pair = addPair(GetParam() ? Kind::Wrapped : Kind::Line);
    TextBox *ours = pair.ours;
    QWidget *qt = pair.qt;
    show();
    auto *qtLine = qobject_cast<QLineEdit *>(qt);
    ours->setFocus();
    QTest::keyClicks(ours, QStringLiteral("boats"));
    QTest::keyClick(ours, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(ours->isRedoAvailable());
    QGuiApplication::clipboard()->clear(QClipboard::Selection);
    ASSERT_TRUE(primary().isEmpty());
    // The click moves the cursor; no change of the text is told.
    int changes = 0;
    const auto counting = QObject::connect(&ours->model(), &EditModel::changed,
                                           [&changes](const TextChange &change) { changes += change.changesText(); });

    hand(clicks(ours->mapToGlobal(QPoint(20, 9)), 1, 2), ours);

    QObject::disconnect(counting);
    EXPECT_TRUE(ours->isRedoAvailable());
    EXPECT_EQ(changes, 0);
    if (qtLine) {
        qtLine->setFocus();
        QTest::keyClicks(qtLine, QStringLiteral("boats"));
        QTest::keyClick(qtLine, Qt::Key_Z, Qt::ControlModifier);
        hand(clicks(qtLine->mapToGlobal(QPoint(20, 9)), 1, 2), qtLine);
        EXPECT_TRUE(qtLine->isRedoAvailable());
    }

    pair.setText(QStringLiteral("north coast"));
    QGuiApplication::clipboard()->setText(QStringLiteral("far "), QClipboard::Selection);
    const QPoint beforeCoast(ours->positionRect(6).center().x() + ours->viewport()->x(), 9);
    for (QWidget *box : {static_cast<QWidget *>(ours), qt})
        hand(clicks(box->mapToGlobal(beforeCoast), 1, 2), box);

    EXPECT_EQ(ours->text(), QStringLiteral("north far coast"));
    EXPECT_EQ(textOf(qt), ours->text());
}

INSTANTIATE_TEST_SUITE_P(TextBox, MiddleClickTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &paramInfo) {
                             return paramInfo.param ? "TextBox" : "LineBox";
                         });

// Dragging the selection within a box moves it, or with Ctrl copies it, as
// in Qt's plain text box beside it, and one undo takes it back. Qt's line
// edit only ever copies a dragged selection: ours moves it as the
// multi-line boxes do.
TEST_F(X11Test, DraggingTheSelectionWithinABoxMovesOrCopiesIt)
{
    const QString text = QStringLiteral("sailing boats of the north coast");
    const auto [box, qtBox] = addTextPair();
    auto *line = addLineBox();
    show();
    box->setText(text);
    line->setText(text);
    // From inside "boats" to just after "north", the same in each box.
    const QPoint from = box->positionRect(10).center() + box->viewport()->pos();
    const QPoint to = box->positionRect(26).center() + box->viewport()->pos() + QPoint(1, 0);
    const QPoint lineFrom = line->positionRect(10).center() + line->viewport()->pos();
    const QPoint lineTo = line->positionRect(26).center() + line->viewport()->pos() + QPoint(1, 0);
    const auto drag = [this, &text](QWidget *target, const QPoint &start, const QPoint &end, bool copy) {
        hand(dragSteps(target->mapToGlobal(start), target->mapToGlobal(end), copy),
             [&] { return textOf(target) != text; });
    };

    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        const QString moved = copy ? QStringLiteral("sailing boats of the northboats coast")
                                   : QStringLiteral("sailing  of the northboats coast");
        qtBox->setPlainText(text);
        QTextCursor cursor = qtBox->textCursor();
        cursor.setPosition(8);
        cursor.setPosition(13, QTextCursor::KeepAnchor);
        qtBox->setTextCursor(cursor);
        drag(qtBox, from, to, copy);
        box->setText(text);
        box->setSelection(8, 5);
        drag(box, from, to, copy);
        line->setText(text);
        line->setSelection(8, 5);
        drag(line, lineFrom, lineTo, copy);

        EXPECT_EQ(qtBox->toPlainText(), moved);
        EXPECT_EQ(box->text(), moved);
        EXPECT_EQ(line->text(), moved);
        EXPECT_EQ(box->selectedText(), QStringLiteral("boats"));
        EXPECT_EQ(box->selectionStart(), copy ? 26 : 21);
        qtBox->undo();
        box->undo();
        line->undo();
        EXPECT_EQ(qtBox->toPlainText(), text);
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(line->text(), text);
        EXPECT_EQ(box->selectionStart(), 8);
        EXPECT_EQ(box->selectedText(), QStringLiteral("boats"));
    }

    // Let go on the selection itself, it stays, with nothing to undo.
    box->setText(text);
    box->setSelection(8, 5);
    hand(dragSteps(box->mapToGlobal(from), box->mapToGlobal(box->positionRect(9).center() + box->viewport()->pos())),
         box, 1, QEvent::Drop);
    EXPECT_EQ(box->text(), text);
    EXPECT_EQ(box->selectedText(), QStringLiteral("boats"));
    EXPECT_FALSE(box->isUndoAvailable());
}

// Dropped on another box the selection moves there, or with Ctrl is copied.
TEST_F(X11Test, DraggingTheSelectionToAnotherBoxMovesOrCopiesIt)
{
    // Qt's plain text box beside ours is a box to drop on like any other.
    const auto [box, qtBox] = addTextPair();
    auto *line = addLineBox();
    show();
    box->setText(QStringLiteral("sailing boats"));
    const QPoint from = box->positionRect(10).center() + box->viewport()->pos();

    for (const bool copy : {false, true}) {
        SCOPED_TRACE(copy ? "copy" : "move");
        for (QWidget *target : {static_cast<QWidget *>(line), static_cast<QWidget *>(qtBox)}) {
            box->setText(QStringLiteral("sailing boats"));
            box->setSelection(8, 5);
            line->setText(QStringLiteral("tall "));
            qtBox->setPlainText(QStringLiteral("tall "));
            hand(dragSteps(box->mapToGlobal(from), target->mapToGlobal(QPoint(200, 9)), copy),
                 [&] { return textOf(target) != QStringLiteral("tall "); });

            EXPECT_EQ(textOf(target), QStringLiteral("tall boats"));
            EXPECT_EQ(box->text(), copy ? QStringLiteral("sailing boats") : QStringLiteral("sailing "));
        }
    }
}

// Dropped on another program the selection moves there: the other program
// here is this one started again, showing Qt's plain text box.
TEST_F(X11Test, DraggingTheSelectionToAnotherProgramMovesIt)
{
    const QPoint targetAt(700, 60);
    QProcess other;
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--drop-target"), QString::number(targetAt.x()), QString::number(targetAt.y())});
    ASSERT_TRUE(QTest::qWaitFor([&] { return other.canReadLine(); }, handTimeout))
        << other.readAllStandardError().toStdString();
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("ready"));
    auto *box = addTextBox();
    show();
    box->setText(QStringLiteral("sailing boats"));
    box->setSelection(8, 5);

    hand(dragSteps(box->mapToGlobal(box->positionRect(10).center() + box->viewport()->pos()),
                   targetAt + QPoint(100, 40)),
         [&] { return other.canReadLine(); });

    EXPECT_EQ(QString::fromUtf8(other.readLine()).trimmed(), QStringLiteral("boats"));
    EXPECT_EQ(box->text(), QStringLiteral("sailing "));
    other.terminate();
    other.waitForFinished();
}

struct UnixKeyCase {
    const char *name;
    Kind kind;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const UnixKeyCase &row, std::ostream *out)
{
    *out << row.name;
}

class UnixKeysTest : public X11Test, public ::testing::WithParamInterface<UnixKeyCase> {};

// On X, Qt's boxes take the keys of the Unix terminal: Ctrl+K cuts to the
// end and Ctrl+U cuts the whole line in a line edit, and Ctrl+K erases to
// the end of the paragraph in a plain text box. Ours does what Qt's box of
// its kind does, to the text and to the clipboard, from a cursor in the
// middle of a paragraph that is not the last.
TEST_P(UnixKeysTest, DoWhatQtsBoxDoes)
{
    ASSERT_TRUE(QKeySequence::keyBindings(QKeySequence::DeleteEndOfLine)
                    .contains(QKeySequence(Qt::ControlModifier | Qt::Key_K)))
        << "the platform does not give Qt the Unix key scheme";
    const UnixKeyCase &row = GetParam();
    const testing::AnyPair pair = addPair(row.kind);
    show();
    const QString text = QStringLiteral("sailing boats\nof the north coast");
    pair.setText(text);
    pair.setCursorPosition(4);

    std::vector<testing::BoxState> after;
    std::vector<QString> copied;
    for (QWidget *box : {static_cast<QWidget *>(pair.ours), pair.qt}) {
        QGuiApplication::clipboard()->setText(QStringLiteral("copied before"));
        box->setFocus();
        QTest::keyClick(box, row.key, row.modifiers);
        after.push_back(testing::stateOf(box));
        copied.push_back(clipboard());
    }

    EXPECT_EQ(after[0], after[1]);
    EXPECT_EQ(copied[0], copied[1]);
}

INSTANTIATE_TEST_SUITE_P(
    TextBox, UnixKeysTest,
    ::testing::Values(UnixKeyCase{"LineBoxCtrlK", Kind::Line, Qt::Key_K, Qt::ControlModifier},
                      UnixKeyCase{"LineBoxCtrlU", Kind::Line, Qt::Key_U, Qt::ControlModifier},
                      UnixKeyCase{"LineBoxCtrlShiftBackspace", Kind::Line, Qt::Key_Backspace,
                                  Qt::ControlModifier | Qt::ShiftModifier},
                      UnixKeyCase{"TextBoxCtrlK", Kind::Wrapped, Qt::Key_K, Qt::ControlModifier},
                      UnixKeyCase{"TextBoxCtrlU", Kind::Wrapped, Qt::Key_U, Qt::ControlModifier}),
    [](const ::testing::TestParamInfo<UnixKeyCase> &paramInfo) { return paramInfo.param.name; });

// The other program: Qt's plain text box in a window of its own, which says
// what is dropped on it until it is ended.
int runDropTarget(int argc, char **argv)
{
    QApplication application(argc, argv);
    QPlainTextEdit target;
    target.setGeometry(std::atoi(argv[2]), std::atoi(argv[3]), 265, 81);
    QObject::connect(&target, &QPlainTextEdit::textChanged, [&target] {
        std::printf("%s\n", target.toPlainText().toUtf8().constData());
        std::fflush(stdout);
    });
    target.show();
    if (!QTest::qWaitForWindowExposed(&target))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

// An Xvfb of the test's own, on a display no one else has: the server
// picks a free one and writes its number out (-displayfd), so two tests
// starting servers at once never take the same.
class OwnXServer {
public:
    OwnXServer()
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            close(out[0]);
            const std::string fd = std::to_string(out[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24", "-dpi",
                   "96", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(out[1]);
        char c = 0;
        while (m_pid > 0 && read(out[0], &c, 1) == 1 && c != '\n')
            m_display += c;
        close(out[0]);
    }
    ~OwnXServer()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    OwnXServer(const OwnXServer &) = delete;
    OwnXServer &operator=(const OwnXServer &) = delete;

    // The display's number, "" when the server did not start.
    const std::string &display() const { return m_display; }

private:
    pid_t m_pid = -1;
    std::string m_display;
};

} // namespace
} // namespace quorvin

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--drop-target") == 0)
        return quorvin::runDropTarget(argc, argv);
    const quorvin::OwnXServer server;
    if (server.display().empty()) {
        std::fprintf(stderr, "Xvfb could not be started: the test needs it (Debian's xvfb package)\n");
        return 1;
    }
    // The X server, not the offscreen platform the other tests use; xdotool
    // and the other program started here find it too.
    setenv("DISPLAY", (":" + server.display()).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    // On X, Qt looks for the accessibility bus on the session bus; with no
    // session bus, libdbus keeps a buffer it never frees, which the leak
    // checker of the sanitizer build counts against the test. Nothing here
    // needs a bus.
    const char *bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus)
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
