// Start-up as a user meets it: this test program starts itself again as the
// real program (quorvin::run) under a chosen environment and command line,
// and reads whether the main window was shown or what was said instead.
#include "app/start.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

constexpr char probeVariable[] = "QUORVIN_STARTUP_PROBE";
constexpr char shownLine[] = "main window shown";

// Displays the test opens itself, so the X11 and Wayland rows need no
// desktop: Xvfb, and Weston without any output. Either is "" when its server
// is not installed.
class VirtualScreens {
public:
    explicit VirtualScreens(const QString &runtime)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (!xvfb.isEmpty()) {
            // -displayfd 1: the server picks a free number and writes it out.
            m_x11.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
            if (m_x11.waitForReadyRead(10000))
                m_x11Display = QStringLiteral(":") + QString::fromLatin1(m_x11.readLine().trimmed());
        }
        const QString weston = QStandardPaths::findExecutable(QStringLiteral("weston"));
        if (!weston.isEmpty()) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
            m_wayland.setProcessEnvironment(environment);
            const QString socket = QStringLiteral("quorvin-test-%1").arg(QCoreApplication::applicationPid());
            m_wayland.start(weston, {QStringLiteral("--backend=headless-backend.so"),
                                     QStringLiteral("--socket=") + socket, QStringLiteral("--idle-time=0")});
            for (int tries = 0; tries < 100 && !QFile::exists(runtime + QLatin1Char('/') + socket); ++tries)
                m_wayland.waitForFinished(100);
            if (QFile::exists(runtime + QLatin1Char('/') + socket))
                m_waylandDisplay = socket;
        }
    }
    ~VirtualScreens()
    {
        for (QProcess *server : {&m_x11, &m_wayland}) {
            server->terminate();
            server->waitForFinished(5000);
        }
    }

    QString x11() const { return m_x11Display; }
    QString wayland() const { return m_waylandDisplay; }

private:
    QProcess m_x11;
    QProcess m_wayland;
    QString m_x11Display;
    QString m_waylandDisplay;
};

struct Outcome {
    // The platform the window was shown on, "" when none was shown.
    QString shownOn;
    int exitCode = -1;
    QString errors;
    // What the shown program reports of itself (see main()).
    QString state;
};

const QString x11Screen = QStringLiteral("@x11");
const QString waylandScreen = QStringLiteral("@wayland");

struct StartCase {
    const char *name;
    QStringList arguments;
    // Set for the run; @x11 and @wayland stand for the test's own displays.
    QList<std::pair<QString, QString>> environment;
    // The platform the window must be shown on; "" when it cannot be shown.
    QString shownOn;
};

void PrintTo(const StartCase &row, std::ostream *out)
{
    *out << row.name;
}

class StartupTable : public testing::TestWithParam<StartCase> {
protected:
    static void SetUpTestSuite()
    {
        runtime = new QTemporaryDir;
        screens = new VirtualScreens(runtime->path());
    }
    static void TearDownTestSuite()
    {
        delete screens;
        delete runtime;
    }

    static QString resolved(const QString &value)
    {
        if (value == x11Screen)
            return screens->x11();
        if (value == waylandScreen)
            return screens->wayland();
        return value;
    }

    Outcome start(const StartCase &row)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QString::fromLatin1(probeVariable), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime->path());
        // No desktop session bus here: without this Qt would start one.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        for (const auto &[name, value] : row.environment)
            environment.insert(name, resolved(value));

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QCoreApplication::applicationFilePath(), row.arguments);
        EXPECT_TRUE(program.waitForFinished(30000)) << "the program neither showed its window nor ended";
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString first = output.section(QLatin1Char('\n'), 0, 0);
        return {first.startsWith(QLatin1String(shownLine)) ? first.mid(int(strlen(shownLine))).trimmed() : QString(),
                program.exitCode(), QString::fromLocal8Bit(program.readAllStandardError()),
                output.section(QLatin1Char('\n'), 1, 1)};
    }

    static QTemporaryDir *runtime;
    static VirtualScreens *screens;
};

QTemporaryDir *StartupTable::runtime = nullptr;
VirtualScreens *StartupTable::screens = nullptr;

TEST_P(StartupTable, ShowsTheWindowOrSaysInOneSentenceWhyNot)
{
    const StartCase &row = GetParam();
    for (const auto &[name, value] : row.environment)
        if (value.startsWith(QLatin1Char('@')) && resolved(value).isEmpty())
            GTEST_SKIP() << "no server for " << value.toStdString() << " (Xvfb, weston) is installed";

    const Outcome outcome = start(row);

    EXPECT_EQ(outcome.shownOn, row.shownOn) << outcome.errors.toStdString();
    if (!row.shownOn.isEmpty())
        return;
    EXPECT_EQ(outcome.exitCode, 1);
    // One line, the program's own, and nothing of Qt's advice to reinstall.
    EXPECT_TRUE(outcome.errors.startsWith(QStringLiteral("quorvin cannot show its window: ")))
        << outcome.errors.toStdString();
    EXPECT_EQ(outcome.errors.count(QLatin1Char('\n')), 1) << outcome.errors.toStdString();
}

const QString unreachable = QStringLiteral(":97");
const QString noCompositor = QStringLiteral("quorvin-test-no-compositor");

INSTANTIATE_TEST_SUITE_P(
    Startup, StartupTable,
    testing::Values(
        StartCase{"NoDisplayAtAll", {}, {}, ""},
        StartCase{"UnreachableX11Display", {}, {{"DISPLAY", unreachable}}, ""},
        StartCase{"WaylandWithoutCompositor", {}, {{"WAYLAND_DISPLAY", noCompositor}}, ""},
        StartCase{"NeitherReachable", {}, {{"WAYLAND_DISPLAY", noCompositor}, {"DISPLAY", unreachable}}, ""},
        StartCase{"UnknownPlatform", {"-platform", "quorvin-no-such-platform"}, {}, ""},
        StartCase{"PlatformArgumentIsHonoured", {"-platform", "offscreen"}, {{"DISPLAY", x11Screen}}, "offscreen"},
        StartCase{"DoubleDashPlatformArgument", {"--platform", "offscreen"}, {}, "offscreen"},
        StartCase{"PlatformVariableIsHonoured", {}, {{"QT_QPA_PLATFORM", "offscreen"}}, "offscreen"},
        StartCase{"X11Display", {}, {{"DISPLAY", x11Screen}}, "xcb"},
        StartCase{"WaylandDisplay", {}, {{"WAYLAND_DISPLAY", waylandScreen}}, "wayland"},
        StartCase{"WaylandBeforeX11", {}, {{"WAYLAND_DISPLAY", waylandScreen}, {"DISPLAY", x11Screen}}, "wayland"},
        StartCase{"WaylandFallsBackToX11", {}, {{"WAYLAND_DISPLAY", noCompositor}, {"DISPLAY", x11Screen}}, "xcb"}),
    [](const testing::TestParamInfo<StartCase> &paramInfo) { return paramInfo.param.name; });

// Quorvin takes no command line, but Qt reads one: the program started with
// Qt's switches (a style sheet from a file that retitles the window among
// them) shows the same window as without them, on the platform chosen.
TEST_F(StartupTable, QtIsHandedNoneOfTheUsersSwitches)
{
    QTemporaryDir files;
    const QString sheet = files.filePath(QStringLiteral("x.qss"));
    QFile file(sheet);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("QMainWindow { qproperty-windowTitle: \"Read from a file\"; }\n");
    file.close();

    const Outcome plain = start({"Plain", {"-platform", "offscreen"}, {}, "offscreen"});
    const Outcome switched = start({"Switched",
                                    {"-reverse", "-stylesheet", sheet, "-platform", "offscreen:reverse", "-session",
                                     "quorvin_1", "-qwindowgeometry", "123x45+6+7", "-style", "windows"},
                                    {},
                                    "offscreen"});

    ASSERT_EQ(plain.shownOn, QStringLiteral("offscreen")) << plain.errors.toStdString();
    ASSERT_TRUE(plain.state.startsWith(QStringLiteral("direction=ltr stylesheet=none session=new title=Quorvin ")))
        << plain.state.toStdString();
    EXPECT_EQ(switched.shownOn, QStringLiteral("offscreen")) << switched.errors.toStdString();
    EXPECT_EQ(switched.state.toStdString(), plain.state.toStdString());
}

} // namespace

int main(int argc, char **argv)
{
    if (std::getenv(probeVariable)) {
        return quorvin::run(argc, argv, [](QWidget *main) {
            std::printf("%s %s\n", shownLine, qPrintable(QGuiApplication::platformName()));
            // What Qt's own switches would change, had they reached it.
            std::printf("direction=%s stylesheet=%s session=%s title=%s size=%dx%d\n",
                        QGuiApplication::layoutDirection() == Qt::RightToLeft ? "rtl" : "ltr",
                        qApp->styleSheet().isEmpty() ? "none" : "set", qApp->isSessionRestored() ? "restored" : "new",
                        qPrintable(main->windowTitle()), main->width(), main->height());
            std::fflush(stdout);
            _exit(0);
        });
    }
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
