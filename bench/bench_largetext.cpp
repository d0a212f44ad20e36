// Build Tags with a very long keywords text, timed from the click until the
// tag window has painted the block. The keywords are pasted, so the same
// source measures any version of the text box.
#include "app/application.h"
#include "app/platformservices.h"
#include "windows/tags/frmmain.h"
#include "compose/modrating.h"
#include "longtext/drive.h"
#include "longtext/windows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Notes the first paint of any object named frmTags. Installed application-wide, it sees every
// event and never consumes one.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QLatin1String("frmTags"))
            painted = true;
        return false;
    }
};

// Times one Build Tags, from the click until the tag window first paints, in a fresh main window
// each call. processEvents handles the paste before the timer starts, so the paste is not counted.
double buildMilliseconds(int length)
{
    quorvin::modRating composer;
    quorvin::PlatformServices platform;
    auto *main = new quorvin::frmMain(composer, platform.services());
    main->show();
    bench::pasteInto(main->findChild<QWidget *>(QStringLiteral("txtKeyWords")), QString(length, QLatin1Char('k')));
    QApplication::processEvents();

    PaintWatch watch;
    qApp->installEventFilter(&watch);
    QElapsedTimer timer;
    timer.start();
    main->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    // Polls events, at most 10 ms at a time, until the paint is seen.
    while (!watch.painted)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    qApp->removeEventFilter(&watch);

    // Destroys every window, tag window included, so the next run starts without them.
    quorvin::unloadAllWindows();
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    bench::BenchApplication application(argc, argv);
    // Set before any window exists, as the program does.
    quorvin::returnFreedMemory();
    quorvin::applyIdentity();
    for (int length : {100'000, 1'000'000}) {
        std::vector<double> runs;
        for (int i = 0; i < 5; ++i)
            runs.push_back(buildMilliseconds(length));
        // With five sorted runs, index 2 is the median.
        std::sort(runs.begin(), runs.end());
        std::printf("Build Tags with %d keywords characters until painted: median %.1f ms (min %.1f, max %.1f)\n",
                    length, runs[runs.size() / 2], runs.front(), runs.back());
    }
    return 0;
}
