/*
 * Tests the About dialog through a fixture that shows it with fake services. After loading, the
 * caption, title and version labels are checked, and OK must hold the focus. A table of keyboard
 * cases presses Return, keypad Enter and Esc with the focus on OK or on the system-information
 * button. Each case records whether the key closed the dialog and whether a message appeared. Two
 * more tests press the system-information button, once with a tool path in the fake registry and
 * once with nothing, and check what started or what was shown while the window stays open.
 */
#include "platform/identity.h"
#include "tests/support/fakeservices.h"
#include "windows/info/frmabout.h"
#include "tests/support/widgettest.h"

#include <QLabel>
#include <QTest>
#include <QTimer>

namespace quorvin {
namespace {

// The base fixture shows frmAbout before each test and supplies window, control and fakes.
class AboutWindowTest : public testing::ShownWindowTest<frmAbout> {
protected:
    // Finds the named control and reads its text; the cast assumes a QLabel, so pass only label
    // names.
    QString text(const char *label) const { return static_cast<QLabel *>(control(label))->text(); }

    // The tests read the fakes straight after this call, so they rely on the click being handled
    // before it returns.
    void clickSystemInfo() { QTest::mouseClick(control("cmdSysInfo"), Qt::LeftButton); }
};

TEST_F(AboutWindowTest, LoadSetsCaptionTitleAndVersion)
{
    // identity::title is UTF-16; converting it once lets the caption and the label be compared
    // against the same QString.
    const QString title = QString::fromUtf16(identity::title);
    // The caption is "About " followed by the title, so a title "X" gives "About X".
    EXPECT_EQ(window->windowTitle(), QStringLiteral("About ") + title);
    EXPECT_EQ(text("lblTitle"), title);
    // "Version ", then the three numbers in plain decimal parted by dots.
    EXPECT_EQ(text("lblVersion"), QStringLiteral("Version %1.%2.%3")
                                      .arg(identity::versionMajor)
                                      .arg(identity::versionMinor)
                                      .arg(identity::versionRevision));
    // The fixture has shown the window before the body runs, so OK must already have the focus
    // after load.
    EXPECT_EQ(QApplication::focusWidget(), control("cmdOK"));
}

// One keyboard case: focus is the object name of the control to focus; closes and systemInfo are
// the expected outcomes.
struct AboutKeyCase {
    const char *name;
    const char *focus;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool closes;
    bool systemInfo;
};

// GoogleTest prints a parameter through PrintTo; printing only the name keeps failure output
// short.
void PrintTo(const AboutKeyCase &row, std::ostream *out)
{
    *out << row.name;
}

// Uses the plain WidgetTest, not the showing fixture, because here the dialog must run through
// exec.
class AboutKeyTest : public testing::WidgetTest, public ::testing::WithParamInterface<AboutKeyCase> {};

// OK is the default and the cancel button: Enter and Esc both press it,
// unless another button has the focus, which then takes Enter itself.
TEST_P(AboutKeyTest, KeyPressesTheRightButton)
{
    const AboutKeyCase &row = GetParam();
    testing::FakeServices fakes;
    // A dialog of its own with its own fakes, so the message count belongs to this case alone.
    frmAbout about(fakes.services());
    bool closedByKey = false;
    // exec blocks in the dialog's own event loop; the zero-delay timer runs the key press inside
    // that loop, once the dialog is shown.
    QTimer::singleShot(0, &about, [&] {
        QWidget *focus = about.findChild<QWidget *>(QLatin1String(row.focus));
        focus->setFocus();
        QTest::keyClick(focus, row.key, row.modifiers);
        // Read straight after the key: a hidden dialog means the key closed it.
        closedByKey = !about.isVisible();
        // Ends exec whatever the key did, so a key that leaves the dialog open does not block the
        // test.
        about.done(QDialog::Rejected);
    });

    about.exec();

    EXPECT_EQ(closedByKey, row.closes);
    // The fakes hold no registered tool, so pressing system information shows exactly one message,
    // as in the test without the tool.
    EXPECT_EQ(fakes.messages.shown.size(), row.systemInfo ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    AboutWindow, AboutKeyTest,
    ::testing::Values(AboutKeyCase{"ReturnOnOk", "cmdOK", Qt::Key_Return, Qt::NoModifier, true, false},
                      AboutKeyCase{"KeypadEnterOnOk", "cmdOK", Qt::Key_Enter, Qt::KeypadModifier, true, false},
                      AboutKeyCase{"EscapeOnOk", "cmdOK", Qt::Key_Escape, Qt::NoModifier, true, false},
                      AboutKeyCase{"EscapeOnSystemInfo", "cmdSysInfo", Qt::Key_Escape, Qt::NoModifier, true, false},
                      AboutKeyCase{"ReturnOnSystemInfo", "cmdSysInfo", Qt::Key_Return, Qt::NoModifier, false, true},
                      AboutKeyCase{"KeypadEnterOnSystemInfo", "cmdSysInfo", Qt::Key_Enter, Qt::KeypadModifier, false,
                                   true}),
    [](const ::testing::TestParamInfo<AboutKeyCase> &paramInfo) { return paramInfo.param.name; });

TEST_F(AboutWindowTest, SystemInfoStartsTheProgramNamedInTheRegistry)
{
    // The path the fake registry hands back; it is also listed as installed, so starting it can
    // succeed.
    const std::u16string tool = u"C:\\Program Files\\Common Files\\msinfo32.exe";
    // The PATH value under this LocalMachine key names the tool to start.
    fakes.registry.setString(Registry::LocalMachine, u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", u"PATH", tool);
    fakes.programs.installed = {tool};

    clickSystemInfo();

    EXPECT_EQ(fakes.programs.started, std::vector<std::u16string>{tool});
    EXPECT_TRUE(fakes.messages.shown.empty());
    // window is tested before use because it turns null once the dialog has been deleted.
    EXPECT_TRUE(window && window->isVisible());
}

TEST_F(AboutWindowTest, SystemInfoWithoutTheToolShowsTheMessageAndStaysOpen)
{
    // With no registry value and no installed program, the fakes cannot supply the tool.
    clickSystemInfo();

    EXPECT_TRUE(fakes.programs.started.empty());
    EXPECT_EQ(fakes.messages.shown, std::vector<std::u16string>{u"System Information Is Unavailable At This Time"});
    EXPECT_TRUE(window && window->isVisible());
}

} // namespace
} // namespace quorvin
