#include "app/start.h"

#include "app/application.h"
#include "app/display.h"
#include "app/platformservices.h"
#include "compose/modrating.h"
#include "windows/tags/frmmain.h"

#include <QApplication>
#include <QByteArray>
#include <QDebug>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace quorvin {
namespace {

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// What was tried, for the sentence printed when nothing could be shown.
std::string triedDisplays(const std::vector<std::string> &arguments)
{
    if (const std::string *chosen = chosenPlatform(arguments))
        return "the platform \"" + *chosen + "\" could not be started";
    if (!variable("QT_QPA_PLATFORM").empty())
        return "the platform \"" + variable("QT_QPA_PLATFORM") + "\" could not be started";
    std::string tried;
    for (const char *name : {"WAYLAND_DISPLAY", "DISPLAY"}) {
        if (variable(name).empty())
            continue;
        tried += tried.empty() ? "" : ", ";
        tried += name + std::string("=") + variable(name);
    }
    return "the display could not be opened (" + tried + ")";
}

// Held while Qt opens the display. Should that fail, Qt ends the program with
// a fatal message (an abort, and advice to reinstall); the program says
// instead in one sentence why no window can be shown, and exits with 1.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};
std::vector<HeldMessage> heldMessages;
std::string failureReason;

void holdMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", noWindowSentence(failureReason).c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.push_back({type, context.category, text});
}

// Passes on what Qt said while starting, except the noise of a platform that
// was only a first choice when a later one worked.
void releaseMessages(bool triedSeveral)
{
    for (const HeldMessage &message : heldMessages) {
        if (triedSeveral && message.category.startsWith("qt.qpa.") && message.type != QtCriticalMsg)
            continue;
        const QMessageLogger logger(nullptr, 0, nullptr, message.category.constData());
        switch (message.type) {
        case QtDebugMsg: logger.debug().noquote() << message.text; break;
        case QtInfoMsg: logger.info().noquote() << message.text; break;
        case QtWarningMsg: logger.warning().noquote() << message.text; break;
        default: logger.critical().noquote() << message.text; break;
        }
    }
    heldMessages.clear();
}

} // namespace

int run(int argc, char *argv[], const std::function<void(QWidget *)> &shown)
{
    returnFreedMemory();
    // Qt reads a command line of its own; it sees only the choice of platform.
    std::vector<std::string> given;
    for (int i = 1; i < argc; ++i)
        given.emplace_back(argv[i]);
    const std::vector<std::string> arguments = platformArguments(given);
    const DisplayChoice display = chooseDisplay(arguments, variable);
    if (!display.canTry) {
        std::fprintf(stderr, "%s\n", noWindowSentence(display.reason).c_str());
        return 1;
    }

    // Qt keeps a reference to the count and the strings for the whole run.
    std::vector<std::string> kept = arguments;
    kept.insert(kept.end(), display.arguments.begin(), display.arguments.end());
    char fallbackName[] = "quorvin";
    std::vector<char *> qtArguments{argc > 0 && argv[0] ? argv[0] : fallbackName};
    for (std::string &argument : kept)
        qtArguments.push_back(argument.data());
    int qtCount = static_cast<int>(qtArguments.size());
    qtArguments.push_back(nullptr);
    failureReason = triedDisplays(arguments);

    const QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    QApplication application(qtCount, qtArguments.data());
    qInstallMessageHandler(previous);
    releaseMessages(display.arguments.size() > 1 && display.arguments[1].find(';') != std::string::npos);
    applyIdentity();

    modRating composer;
    PlatformServices platform;
    auto *main = new frmMain(composer, platform.services());
    main->show();
    if (shown)
        shown(main);

    const int status = QApplication::exec();
    unloadAllWindows();
    return status;
}

} // namespace quorvin
