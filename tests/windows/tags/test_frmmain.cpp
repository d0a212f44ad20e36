/*
 * Tests the main tag-building window against a real modRating composer and fake services. A
 * fixture shows the main window, finds its children by object name, and on teardown closes any tag
 * or update window left open before closing the main one. The tests drive the window through
 * simulated keys, clicks, clipboard pastes, menu actions and accessibility interfaces. They then
 * read results from the fakes' messages and opened addresses, from the tag window's text box, and
 * from the composer's assembled block. Tests that run an event loop arm a timer that exits it with
 * code 1 after five seconds.
 */
#include "app/application.h"
#include "tests/support/fakeservices.h"
#include "windows/info/frmabout.h"
#include "windows/tags/frmmain.h"
#include "windows/tags/frmtags.h"
#include "windows/info/frmupdate.h"
#include "platform/identity.h"
#include "compose/modrating.h"
#include "widgets/textbox/textbox.h"
#include "widgets/textconv.h"
#include "tests/support/screenreader.h"
#include "tests/support/widgettest.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace quorvin {
namespace {

// The message expected when Build Tags is pressed with all four fields empty.
const std::u16string emptyFieldsMessage = u"Please enter data in one or more fields.";

// Collects every top-level widget of type Form, so windows the main window opens can be found and
// counted.
template <class Form>
QList<Form *> loaded()
{
    QList<Form *> forms;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<Form *>(window))
            forms << form;
    return forms;
}

// The first tag window among the top-level widgets, or null when none is open.
frmTags *openTagWindow()
{
    const QList<frmTags *> tags = loaded<frmTags>();
    return tags.isEmpty() ? nullptr : tags.first();
}

// The text of the open tag window's block box, or an empty QString when none is open, so
// contains() checks then fail.
QString shownBlock()
{
    frmTags *tags = openTagWindow();
    return tags ? tags->findChild<TextBox *>(QStringLiteral("txtMetaTags"))->text() : QString();
}

// Clicks the tag window's OK, then flushes deferred deletes so that a guarded pointer to the
// window reads null straight after.
void pressOk(frmTags *tags)
{
    QTest::mouseClick(tags->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Ends an event loop that the code under test failed to end; gone with the
// test, so it cannot end a later test's loop.
std::unique_ptr<QTimer> failAfterFiveSeconds()
{
    auto timer = std::make_unique<QTimer>();
    timer->setSingleShot(true);
    // Exit code 1 makes the checks on QApplication::exec's result, which expect 0, fail.
    QObject::connect(timer.get(), &QTimer::timeout, [] { QCoreApplication::exit(1); });
    timer->start(5000);
    return timer;
}

void chooseMenuItem(QWidget *window, const char *item)
{
    // Triggers the action directly, without opening the menu; the named action must exist.
    window->findChild<QAction *>(QLatin1String(item))->trigger();
}

class MainWindowTest : public testing::WidgetTest {
protected:
    void SetUp() override
    {
        // A new main window for each test; waiting until it is active gives it the keyboard before
        // the first simulated key.
        main = new frmMain(composer, fakes.services());
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }

    void TearDown() override
    {
        // The tag window is closed through its own OK first, then any update windows, then the
        // main window, before the base teardown.
        if (frmTags *tags = openTagWindow())
            pressOk(tags);
        for (frmUpdate *update : loaded<frmUpdate>())
            update->close();
        // main is a QPointer, so it is null if a test has already deleted the main window.
        if (main)
            main->close();
        WidgetTest::TearDown();
    }

    template <class Widget>
    Widget *control(const char *name)
    {
        // Searches all descendants of main by object name; a missing name is reported with the
        // name, and the null is still returned.
        auto *widget = main->findChild<Widget *>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QWidget *control(const char *name) { return control<QWidget>(name); }

    // Types the title as the only text and presses Build Tags.
    void buildWithTitle(const QString &title)
    {
        // The title is a single-line field; clearing it first lets a test build twice with
        // different titles.
        auto *field = control<LineBox>("txtTitle");
        field->clear();
        QTest::keyClicks(field, title);
        QTest::mouseClick(control("Command1"), Qt::LeftButton);
    }

    // Handed to the main window and read by the checks directly through AssembleTagBlock.
    modRating composer;
    testing::FakeServices fakes;
    // Guarded, so teardown and tests can tell whether the main window still exists.
    QPointer<frmMain> main;
};

// buildClicks and clearClicks are the expected clicked signals of Build Tags and Clear Form;
// lineBreak says whether the key adds a line break in a text box.
struct KeyCase {
    const char *name;
    const char *widget;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int buildClicks;
    int clearClicks;
    bool lineBreak;
};

void PrintTo(const KeyCase &row, std::ostream *out)
{
    *out << row.name;
}

class EnterKeyTest : public MainWindowTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EnterKeyTest, GoesWhereItBelongs)
{
    const KeyCase &row = GetParam();
    // The spies count clicked signals whether they come from a mouse or a key.
    QSignalSpy build(control<QPushButton>("Command1"), &QPushButton::clicked);
    QSignalSpy clear(control<QPushButton>("Command2"), &QPushButton::clicked);
    // A title is typed first so that a build has data and opens a tag window instead of showing
    // the empty-fields message.
    QTest::keyClicks(control("txtTitle"), QStringLiteral("Boats"));
    QWidget *target = control(row.widget);
    target->setFocus();
    // box is set only for multi-line fields; the LineBox check comes first because the single-line
    // title also casts to TextBox.
    auto *box = qobject_cast<LineBox *>(target) ? nullptr : qobject_cast<TextBox *>(target);
    if (box)
        QTest::keyClicks(box, QStringLiteral("a"));

    QTest::keyClick(target, row.key, row.modifiers);
    if (box)
        QTest::keyClicks(box, QStringLiteral("b"));

    EXPECT_EQ(build.count(), row.buildClicks);
    EXPECT_EQ(clear.count(), row.clearClicks);
    if (box) {
        EXPECT_EQ(box->text(), row.lineBreak ? QStringLiteral("a\nb") : QStringLiteral("ab"));
    }
    // A tag window is open exactly when Build Tags was clicked once.
    EXPECT_EQ(openTagWindow() != nullptr, row.buildClicks == 1);
}

// Plain Return and keypad Enter press Build Tags from any field, the logo or Build Tags itself,
// and Clear Form when it has the focus; with Ctrl or Shift in a multi-line field they add a line
// break and press nothing.
const KeyCase keyCases[] = {
    {"ReturnInTitle", "txtTitle", Qt::Key_Return, Qt::NoModifier, 1, 0, false},
    {"KeypadEnterInTitle", "txtTitle", Qt::Key_Enter, Qt::KeypadModifier, 1, 0, false},
    {"ReturnInKeyWords", "txtKeyWords", Qt::Key_Return, Qt::NoModifier, 1, 0, false},
    {"KeypadEnterInDescription", "txtDescription", Qt::Key_Enter, Qt::KeypadModifier, 1, 0, false},
    {"ReturnInAuthor", "txtAuthor", Qt::Key_Return, Qt::NoModifier, 1, 0, false},
    {"ReturnOnLogo", "Picture1", Qt::Key_Return, Qt::NoModifier, 1, 0, false},
    {"ReturnOnBuildTags", "Command1", Qt::Key_Return, Qt::NoModifier, 1, 0, false},
    {"ReturnOnClearForm", "Command2", Qt::Key_Return, Qt::NoModifier, 0, 1, false},
    {"KeypadEnterOnClearForm", "Command2", Qt::Key_Enter, Qt::KeypadModifier, 0, 1, false},
    {"CtrlReturnBreaksKeyWordsLine", "txtKeyWords", Qt::Key_Return, Qt::ControlModifier, 0, 0, true},
    {"ShiftReturnBreaksDescriptionLine", "txtDescription", Qt::Key_Return, Qt::ShiftModifier, 0, 0, true},
    {"CtrlKeypadEnterBreaksLine", "txtDescription", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, 0, 0,
     true},
};

INSTANTIATE_TEST_SUITE_P(MainWindow, EnterKeyTest, ::testing::ValuesIn(keyCases),
                         [](const ::testing::TestParamInfo<KeyCase> &paramInfo) { return paramInfo.param.name; });

// Build Tags is the window's default button, and looks it: drawn beside a
// plain button of the same size and caption, it looks different.
TEST_F(MainWindowTest, BuildTagsLooksLikeTheDefaultButton)
{
    auto *build = control<QPushButton>("Command1");
    // The comparison button shares the parent, caption, geometry and font, so the default state is
    // the only difference left.
    QPushButton plain(build->text(), build->parentWidget());
    plain.setGeometry(build->geometry());
    plain.setFont(build->font());
    plain.show();

    // The images differ before setDefault and match after it, which shows that Build Tags is drawn
    // as the default.
    EXPECT_NE(build->grab().toImage(), plain.grab().toImage());
    plain.setDefault(true);
    EXPECT_EQ(build->grab().toImage(), plain.grab().toImage());
}

TEST_F(MainWindowTest, TabMovesThroughFieldsAndButtonsInOrder)
{
    EXPECT_EQ(QApplication::focusWidget(), control("txtTitle"));
    QStringList visited;
    // Seven Tab presses pass the six other focusable controls and wrap back to the title.
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, QStringList({"txtKeyWords", "txtDescription", "txtAuthor", "Command1", "Picture1", "Command2",
                                    "txtTitle"}));
}

TEST_F(MainWindowTest, EmptyFieldsGiveTheMessageAndChangeNothing)
{
    // An earlier block is stored first, so the test can see that a failed build leaves it
    // untouched.
    composer.StoreFieldTags({u"Earlier", u"", u"", u""});
    const std::u16string before = composer.AssembleTagBlock();

    QTest::mouseClick(control("Command1"), Qt::LeftButton);

    EXPECT_EQ(fakes.messages.shown, std::vector<std::u16string>{emptyFieldsMessage});
    EXPECT_EQ(openTagWindow(), nullptr);
    EXPECT_EQ(composer.AssembleTagBlock(), before);
}

struct OneFieldCase {
    const char *name;
    const char *field;
    // text is what gets typed; line is what the block must then contain.
    QString text;
    QString line;
};

void PrintTo(const OneFieldCase &row, std::ostream *out)
{
    *out << row.name;
}

class OneFieldTest : public MainWindowTest, public ::testing::WithParamInterface<OneFieldCase> {};

// Any one field holding anything, blanks included, is enough to build.
TEST_P(OneFieldTest, TextInThatFieldAloneBuilds)
{
    // Types into this one field only; the other fields stay empty.
    QTest::keyClicks(control(GetParam().field), GetParam().text);

    QTest::mouseClick(control("Command1"), Qt::LeftButton);

    EXPECT_TRUE(fakes.messages.shown.empty());
    // On failure the whole block is printed.
    EXPECT_TRUE(shownBlock().contains(GetParam().line)) << shownBlock().toStdString();
}

// The blanks case shows that two spaces count as data and are carried unchanged.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, OneFieldTest,
    ::testing::Values(
        OneFieldCase{"Title", "txtTitle", "Boats", R"(<META name="title" content="Boats">)"},
        OneFieldCase{"KeyWords", "txtKeyWords", "boat", R"(<META name="keywords" content="boat">)"},
        OneFieldCase{"Description", "txtDescription", "About boats.",
                     R"(<META name="description" content="About boats.">)"},
        OneFieldCase{"Author", "txtAuthor", "Ann Lee", R"(<META name="author" content="Ann Lee">)"},
        OneFieldCase{"BlanksInDescription", "txtDescription", "  ", R"(<META name="description" content="  ">)"}),
    [](const ::testing::TestParamInfo<OneFieldCase> &paramInfo) { return paramInfo.param.name; });

// Cleared as a program sets a Windows edit box, a field keeps nothing to
// undo: Ctrl+Z brings nothing back.
TEST_F(MainWindowTest, ClearFormEmptiesEveryFieldSoBuildGivesTheMessage)
{
    // Every field is filled, so Clear Form has something to clear in each one.
    for (const char *field : {"txtTitle", "txtKeyWords", "txtDescription", "txtAuthor"})
        QTest::keyClicks(control(field), QStringLiteral("text"));

    QTest::mouseClick(control("Command2"), Qt::LeftButton);
    for (const char *field : {"txtTitle", "txtKeyWords", "txtDescription", "txtAuthor"}) {
        // Ctrl+Z after Clear Form must not bring back "text".
        QTest::keyClick(control(field), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(control<TextBox>(field)->text().isEmpty()) << field;
    }
    QTest::mouseClick(control("Command1"), Qt::LeftButton);

    EXPECT_EQ(fakes.messages.shown, std::vector<std::u16string>{emptyFieldsMessage});
    EXPECT_EQ(openTagWindow(), nullptr);
}

TEST_F(MainWindowTest, MultiLineTextArrivesWithCrLfAndEveryCharacter)
{
    auto *keywords = control<TextBox>("txtKeyWords");
    QTest::keyClicks(keywords, QStringLiteral("boat,"));
    // Ctrl+Return adds a line break in the keywords field without pressing Build Tags.
    QTest::keyClick(keywords, Qt::Key_Return, Qt::ControlModifier);
    // A no-break space is a character of its own, not a blank.
    QTest::keyClicks(keywords, QStringLiteral("sail") + QChar(0xA0));

    QTest::mouseClick(control("Command1"), Qt::LeftButton);

    // The break reaches the composer as CR LF, and the no-break space is written as the numeric
    // reference &#160;.
    EXPECT_TRUE(composer.AssembleTagBlock().find(u"content=\"boat,\r\nsail&#160;\">") != std::u16string::npos);
}

// How an open window was left before it is asked for again.
enum class LeftAs { BehindTheMainWindow, Minimised };

// Leaves window inactive, minimising it first when asked, and makes the main window active
// instead.
void leave(QWidget *window, QWidget *main, LeftAs how)
{
    // A real window system brings a shown window to the front a moment
    // later; left before that, it would still come to the front afterwards.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    if (how == LeftAs::Minimised)
        window->showMinimized();
    // Through the platform, as a click on the main window would do it.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // Lets pending activation events arrive before checking that the window lost activation.
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->isActiveWindow());
}

class RebuildTest : public MainWindowTest, public ::testing::WithParamInterface<LeftAs> {};

// The tag window was left with the focus on its OK; the new block comes with
// the focus back in the box, ready for Ctrl+A and Ctrl+C.
TEST_P(RebuildTest, RefillsTheOpenTagWindowAndBringsItToTheFrontWithTheFocusInTheBox)
{
    buildWithTitle(QStringLiteral("Boats"));
    QPointer<frmTags> first = openTagWindow();
    ASSERT_TRUE(first);
    ASSERT_TRUE(QTest::qWaitForWindowActive(first));
    auto *box = first->findChild<TextBox *>(QStringLiteral("txtMetaTags"));
    // Tab moves the focus from the box to OK, so the test can show that a rebuild moves it back.
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), first->findChild<QPushButton *>(QStringLiteral("Command1")));
    leave(first, main, GetParam());

    buildWithTitle(QStringLiteral("Ships"));

    // The same window object is refilled, not replaced.
    EXPECT_EQ(openTagWindow(), first.data());
    EXPECT_TRUE(shownBlock().contains(QStringLiteral("<TITLE>Ships</TITLE>")));
    EXPECT_FALSE(shownBlock().contains(QStringLiteral("Boats")));
    EXPECT_FALSE(first->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(first));
    // box belongs to the first window, so the focus must return to that same box.
    EXPECT_EQ(QApplication::focusWidget(), box);
}

class UpdateAgainTest : public MainWindowTest, public ::testing::WithParamInterface<LeftAs> {};

TEST_P(UpdateAgainTest, BringsTheOneUpdateWindowToTheFront)
{
    // The menu item opens the update window without blocking, so it can be found straight after.
    chooseMenuItem(main, "mnuItemUpdate");
    ASSERT_EQ(loaded<frmUpdate>().size(), 1);
    QPointer<frmUpdate> update = loaded<frmUpdate>().first();
    ASSERT_TRUE(QTest::qWaitForWindowActive(update));
    leave(update, main, GetParam());

    chooseMenuItem(main, "mnuItemUpdate");

    ASSERT_EQ(loaded<frmUpdate>().size(), 1);
    // A second request brings back the same window instead of making another.
    EXPECT_EQ(loaded<frmUpdate>().first(), update.data());
    EXPECT_FALSE(update->isMinimized());
    EXPECT_TRUE(QTest::qWaitForWindowActive(update));
}

// Both suites run once for each way of leaving a window.
const auto leftAs = ::testing::Values(LeftAs::BehindTheMainWindow, LeftAs::Minimised);
const auto leftAsName = [](const ::testing::TestParamInfo<LeftAs> &paramInfo) {
    return paramInfo.param == LeftAs::Minimised ? std::string("Minimised") : std::string("BehindTheMainWindow");
};
INSTANTIATE_TEST_SUITE_P(MainWindow, RebuildTest, leftAs, leftAsName);
INSTANTIATE_TEST_SUITE_P(MainWindow, UpdateAgainTest, leftAs, leftAsName);

TEST_F(MainWindowTest, BuildAfterOkOpensAFreshTagWindow)
{
    buildWithTitle(QStringLiteral("Boats"));
    QPointer<frmTags> first = openTagWindow();
    ASSERT_TRUE(first);
    // OK deletes the tag window, so the guarded pointer turns null.
    pressOk(first);
    EXPECT_TRUE(first.isNull());

    // With no tag window left, this build must make and show a new one.
    buildWithTitle(QStringLiteral("Ships"));

    ASSERT_NE(openTagWindow(), nullptr);
    EXPECT_TRUE(openTagWindow()->isVisible());
    EXPECT_TRUE(shownBlock().contains(QStringLiteral("<TITLE>Ships</TITLE>")));
}

TEST_F(MainWindowTest, PastedFortyThousandCharacterTitleSurvivesWhole)
{
    // 40,000 'x' characters followed by "END" give 40,003 characters, so a cut at any earlier
    // length loses the marker.
    const QString title = QString(40'000, QLatin1Char('x')) + QStringLiteral("END");
    QApplication::clipboard()->setText(title);
    auto *field = control<LineBox>("txtTitle");
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // The paste must keep every character before the block is built.
    ASSERT_EQ(field->text().size(), title.size());

    QTest::mouseClick(control("Command1"), Qt::LeftButton);

    EXPECT_TRUE(shownBlock().contains(QStringLiteral("<TITLE>") + title + QStringLiteral("</TITLE>")));
}

struct PasteCase {
    const char *name;
    const char *field;
    QString pasted;
    // What the field then holds, as the composer is handed it.
    std::u16string handedOver;
    // Its lines, as a screen reader reads them.
    int lines;
    // Its line in the block, CR LF inside included.
    std::u16string blockLine;
};

void PrintTo(const PasteCase &row, std::ostream *out)
{
    *out << row.name;
}

class PasteTest : public MainWindowTest, public ::testing::WithParamInterface<PasteCase> {};

// A single-line field holds one line: each pasted line break becomes a
// blank, so the field shows exactly what the block carries. In the
// multi-line fields the characters Qt's own document parts blocks and frames
// with are characters like any other, and a paragraph or line separator is a
// line break. Either way the paste is one step to undo.
TEST_P(PasteTest, TheFieldHoldsWhatTheBlockCarries)
{
    // Each case pastes into one field, builds, and then checks the field, its lines as read, the
    // block, and a single undo.
    const PasteCase &row = GetParam();
    auto *box = control<TextBox>(row.field);
    box->setFocus();
    QApplication::clipboard()->setText(row.pasted);

    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    QTest::mouseClick(control("Command1"), Qt::LeftButton);

    // crLfText gives the field's text with line breaks as CR LF, the form the composer receives.
    EXPECT_EQ(box->crLfText(), row.handedOver);
    EXPECT_EQ(testing::linesAsRead(box).size(), row.lines);
    ASSERT_NE(openTagWindow(), nullptr);
    const std::u16string block = openTagWindow()->findChild<TextBox *>(QStringLiteral("txtMetaTags"))->crLfText();
    // The line is searched for between CR LF pairs, so it must stand as a whole line of the block.
    EXPECT_NE(block.find(u"\r\n" + row.blockLine + u"\r\n"), std::u16string::npos) << shownBlock().toStdString();
    // One Ctrl+Z empties the field, which shows that the paste was a single undo step.
    QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(box->text().isEmpty());
}

// For example, "Ann\n\nLee" in the single-line author field becomes "Ann  Lee", one blank per
// break, while U+2029 in keywords becomes CR LF and reads as two lines, and U+FDD0 stays and is
// written as &#64976;.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, PasteTest,
    ::testing::Values(
        PasteCase{"TitleCrLf", "txtTitle", "line one\r\nline two", u"line one line two", 1,
                  u"<TITLE>line one line two</TITLE>"},
        PasteCase{"TitleLf", "txtTitle", "line one\nline two", u"line one line two", 1,
                  u"<TITLE>line one line two</TITLE>"},
        PasteCase{"AuthorCr", "txtAuthor", "Ann\rLee", u"Ann Lee", 1, uR"(<META name="author" content="Ann Lee">)"},
        PasteCase{"AuthorTwoBreaks", "txtAuthor", "Ann\n\nLee", u"Ann  Lee", 1,
                  uR"(<META name="author" content="Ann  Lee">)"},
        PasteCase{"TitleLineSeparator", "txtTitle", QStringLiteral("a\u2028b"), u"a b", 1, u"<TITLE>a b</TITLE>"},
        PasteCase{"TitleParagraphSeparator", "txtTitle", QStringLiteral("a\u2029b"), u"a b", 1,
                  u"<TITLE>a b</TITLE>"},
        PasteCase{"AuthorNextLine", "txtAuthor", QStringLiteral("a\u0085b"), u"a b", 1,
                  uR"(<META name="author" content="a b">)"},
        PasteCase{"KeyWordsFrameStart", "txtKeyWords", QStringLiteral("a\uFDD0b"), u"a\uFDD0b", 1,
                  u"<META name=\"keywords\" content=\"a&#64976;b\">"},
        PasteCase{"DescriptionFrameEnd", "txtDescription", QStringLiteral("a\uFDD1b"), u"a\uFDD1b", 1,
                  u"<META name=\"description\" content=\"a&#64977;b\">"},
        PasteCase{"KeyWordsParagraphSeparator", "txtKeyWords", QStringLiteral("a\u2029b"), u"a\r\nb", 2,
                  u"<META name=\"keywords\" content=\"a\r\nb\">"},
        PasteCase{"DescriptionLineSeparator", "txtDescription", QStringLiteral("a\u2028b"), u"a\r\nb", 2,
                  u"<META name=\"description\" content=\"a\r\nb\">"}),
    [](const ::testing::TestParamInfo<PasteCase> &paramInfo) { return paramInfo.param.name; });

struct LinkCase {
    const char *name;
    const char *widget;
    std::u16string address;
};

void PrintTo(const LinkCase &row, std::ostream *out)
{
    *out << row.name;
}

class LinkTest : public MainWindowTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkTest, ClickHandsAddressToShell)
{
    // A single mouse click on the link control.
    QTest::mouseClick(control(GetParam().widget), Qt::LeftButton);

    ASSERT_EQ(fakes.shell.opened.size(), 1u);
    EXPECT_EQ(fakes.shell.opened[0].address, GetParam().address);
    // The address is opened with the main window's native handle as owner, and no message is
    // shown.
    EXPECT_EQ(fakes.shell.opened[0].owner, static_cast<NativeWindow>(main->winId()));
    EXPECT_TRUE(fakes.messages.shown.empty());
}

// The logo and the home-page label open the home page; the mail label opens "mailto:" followed by
// the address.
INSTANTIATE_TEST_SUITE_P(MainWindow, LinkTest,
                         ::testing::Values(LinkCase{"Logo", "Picture1", identity::homePage},
                                           LinkCase{"HomePage", "Label3", identity::homePage},
                                           LinkCase{"Mail", "Label5", u"mailto:" + std::u16string(identity::eMail)}),
                         [](const ::testing::TestParamInfo<LinkCase> &paramInfo) { return paramInfo.param.name; });

TEST_F(MainWindowTest, LinksShowAddressesAndLogoOpensFromKeyboard)
{
    std::u16string shown = identity::homePage;
    // The home-page label shows the address without its last character.
    shown.pop_back();
    EXPECT_EQ(control<QLabel>("Label3")->text().toStdU16String(), shown);
    EXPECT_EQ(control<QLabel>("Label5")->text().toStdU16String(), std::u16string(identity::eMail));

    control("Picture1")->setFocus();
    // Space on the focused logo opens the home page, as a click does.
    QTest::keyClick(control("Picture1"), Qt::Key_Space);
    ASSERT_EQ(fakes.shell.opened.size(), 1u);
    EXPECT_EQ(fakes.shell.opened[0].address, std::u16string(identity::homePage));
}

struct AccessibleCase {
    const char *name;
    const char *widget;
    QAccessible::Role role;
    QString accessibleName;
};

void PrintTo(const AccessibleCase &row, std::ostream *out)
{
    *out << row.name;
}

class AccessibilityTest : public MainWindowTest, public ::testing::WithParamInterface<AccessibleCase> {};

// What a screen reader announces: each field by its label, each link as a link.
TEST_P(AccessibilityTest, AnnouncesRoleAndName)
{
    // Qt's accessibility interface for the control, the object a screen reader queries.
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control(GetParam().widget));
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), GetParam().role);
    EXPECT_EQ(accessible->text(QAccessible::Name), GetParam().accessibleName);
}

// The names match the field labels character for character, including the trailing blank in
// "Keywords: ", and the home page without its last character.
INSTANTIATE_TEST_SUITE_P(
    MainWindow, AccessibilityTest,
    ::testing::Values(
        AccessibleCase{"Title", "txtTitle", QAccessible::EditableText, QStringLiteral("Web Page Title:")},
        AccessibleCase{"KeyWords", "txtKeyWords", QAccessible::EditableText, QStringLiteral("Keywords: ")},
        AccessibleCase{"Description", "txtDescription", QAccessible::EditableText, QStringLiteral("Description:")},
        AccessibleCase{"Author", "txtAuthor", QAccessible::EditableText, QStringLiteral("Author:")},
        AccessibleCase{"Logo", "Picture1", QAccessible::Link, QStringLiteral("Orrinvale logo")},
        AccessibleCase{"HomePage", "Label3", QAccessible::Link, toQString(identity::homePage).chopped(1)},
        AccessibleCase{"Mail", "Label5", QAccessible::Link, toQString(identity::eMail)}),
    [](const ::testing::TestParamInfo<AccessibleCase> &paramInfo) { return paramInfo.param.name; });

TEST_F(MainWindowTest, LinkPressedByAssistiveTechnologyOpensMail)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control("Label5"));
    ASSERT_NE(accessible, nullptr);
    ASSERT_NE(accessible->actionInterface(), nullptr);

    // The press action is sent through the accessibility interface, as an assistive tool would do
    // it, instead of a mouse click.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());

    ASSERT_EQ(fakes.shell.opened.size(), 1u);
    EXPECT_EQ(fakes.shell.opened[0].address, u"mailto:" + std::u16string(identity::eMail));
}

TEST_F(MainWindowTest, AboutIsModalAndGoneOnceClosed)
{
    bool sawModalAbout = false;
    // The About item runs the dialog modally, so the check runs from a zero-delay timer inside the
    // dialog's event loop.
    QTimer::singleShot(0, main, [&] {
        auto *about = qobject_cast<frmAbout *>(QApplication::activeModalWidget());
        sawModalAbout = about != nullptr && about->windowModality() == Qt::ApplicationModal;
        if (about)
            QTest::keyClick(about, Qt::Key_Escape);
    });
    const auto guard = failAfterFiveSeconds();

    chooseMenuItem(main, "mnuItemAbout");

    EXPECT_TRUE(sawModalAbout);
    // Flushes deferred deletes, so a closed dialog is gone before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(loaded<frmAbout>().isEmpty());
}

TEST_F(MainWindowTest, ClosingTheLastWindowEndsTheProgram)
{
    buildWithTitle(QStringLiteral("Boats"));
    QPointer<frmTags> tags = openTagWindow();
    ASSERT_TRUE(tags);

    bool runningWithoutMainWindow = false;
    // Both closes are queued to run once exec starts, the main window first.
    QTimer::singleShot(0, main, &QWidget::close);
    QTimer::singleShot(0, tags, [&] {
        // Checked after the main window has closed, to show the program still runs on the tag
        // window alone.
        runningWithoutMainWindow = main.isNull() || !main->isVisible();
        tags->close();
    });
    const auto guard = failAfterFiveSeconds();

    // exec returns 0 only when closing the last window ends the program; the guard would give 1.
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_TRUE(runningWithoutMainWindow);
}

TEST_F(MainWindowTest, ExitEndsTheProgramAtOnce)
{
    buildWithTitle(QStringLiteral("Boats"));
    ASSERT_NE(openTagWindow(), nullptr);

    // Exit is chosen from inside the running loop, so its effect is on that loop.
    QTimer::singleShot(0, main, [this] { chooseMenuItem(main, "mnuItemExit"); });
    const auto guard = failAfterFiveSeconds();

    EXPECT_EQ(QApplication::exec(), 0);
    // Nothing was asked to close: both windows are still there until unloaded.
    EXPECT_TRUE(main && main->isVisible());
    EXPECT_NE(openTagWindow(), nullptr);
    // Exit left both windows in place, so the test removes them itself.
    unloadAllWindows();
}

} // namespace
} // namespace quorvin
