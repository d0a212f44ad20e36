// Exits the moment the first window has painted, so the process's wall time is
// the time from launch to first paint. Built three times: around the
// program's own start-up; around an empty Qt window, the floor; and around a
// window with one line of text, which also pays for loading the fonts.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QWidget>

#include <unistd.h>

#if !defined(EMPTY_WINDOW) && !defined(ONE_LABEL)
#include "app/start.h"
#endif

namespace {

class ExitAfterFirstPaint : public QObject {
protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Queued, so the paint itself has finished before the process ends.
        if (event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(qApp, [] { _exit(0); }, Qt::QueuedConnection);
        return false;
    }
};

void exitAfterFirstPaint(QWidget *window)
{
    window->installEventFilter(new ExitAfterFirstPaint);
}

} // namespace

int main(int argc, char *argv[])
{
#if defined(EMPTY_WINDOW) || defined(ONE_LABEL)
    QApplication application(argc, argv);
    QWidget window;
    window.resize(314, 416);
#ifdef ONE_LABEL
    QLabel label(QStringLiteral("Quorvin"), &window);
#endif
    window.show();
    exitAfterFirstPaint(&window);
    return QApplication::exec();
#else
    return quorvin::run(argc, argv, exitAfterFirstPaint);
#endif
}
