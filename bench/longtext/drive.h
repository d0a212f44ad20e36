#pragma once

// Driving the windows from outside, as a user and a screen reader would, and
// timing what each step costs the main thread. Nothing here knows how a text
// box is made: fields are found by their names, given keys, clicks, wheel
// turns and the clipboard, and asked through Qt's accessibility interfaces.

#include <QApplication>
#include <QString>

#include <functional>
#include <vector>

class QAccessibleTextInterface;

namespace bench {

// CPU time of the calling thread, in milliseconds: what the steps cost,
// whatever else the machine is doing.
double cpuMs();
double wallMs();

// The application, watching every event it delivers: how much CPU the
// longest one took, and whether the widgets a step should repaint have.
class BenchApplication : public QApplication {
public:
    BenchApplication(int &argc, char **argv);

    struct Longest {
        double cpuMs = 0;
        double wallMs = 0;
        QString during;
    };
    // The longest event since the last reset, and what was being done.
    const Longest &longest() const { return m_longest; }
    void resetLongest() { m_longest = {}; }
    void setDoing(const QString &what) { m_doing = what; }

    // Paints of a widget for which `target` answers true count as the
    // repaint a step waits for.
    void watchPaints(std::function<bool(const QObject *)> target);
    bool painted() const { return m_painted; }
    void clearPainted() { m_painted = false; }

    // The CPU time at which the last event other than the bench's own
    // finished, and the wall time of it.
    double lastEventEndCpu() const { return m_lastEndCpu; }
    double lastEventWall() const { return m_lastWall; }
    void ignoreEventsTo(const QObject *object) { m_ignored = object; }

    bool notify(QObject *receiver, QEvent *event) override;

private:
    int m_depth = 0;
    Longest m_longest;
    QString m_doing;
    std::function<bool(const QObject *)> m_target;
    bool m_painted = false;
    double m_lastEndCpu = 0;
    double m_lastWall = 0;
    const QObject *m_ignored = nullptr;
};

BenchApplication *app();

// What one step cost: the CPU of the main thread from the moment it began
// until the last event it caused had been handled.
struct Cost {
    double ms = 0;
    bool painted = false;
};

// Runs `action` and then the event loop until the step is over: the watched
// widget has painted and a probe posted behind everything else has come back;
// or, for a step that paints nothing, nothing has happened for a while.
// `needPaint` waits for the paint however long it takes.
Cost timeStep(const std::function<void()> &action, bool needPaint = false);

// Runs the event loop until nothing has happened for `quietMs`, or `capMs`
// have gone by; answers whether it fell quiet, and the CPU it took.
struct Settled {
    bool quiet = false;
    double cpuMs = 0;
};
Settled settle(double quietMs, double capMs);

// How long the program may go on working after a paste or a build (laying
// out lines in the background, say) before the steps begin regardless. Qt's
// line edit repaints its whole text at every blink of the cursor, and never
// falls quiet with a long one: a bare box gets a few seconds.
double settleCapMs(bool bare);

// Keys as a keyboard gives them: the shortcut override first, then the press
// and the release.
void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void typeCharacter(QWidget *widget, QChar character);
// The widget that takes the mouse: a scroll area's viewport.
QWidget *mouseTarget(QWidget *field);
void click(QWidget *field, QPoint point);
void wheel(QWidget *field, int notches);

QAccessibleTextInterface *textOf(QWidget *field);

// The copy floor: the clipboard's text taken and copied once into a fresh
// mapping, its pages faulted in as a new buffer's are. Median of `runs`.
double copyFloorMs(int runs);

double median(std::vector<double> values);

// From /proc/self/status, in KiB.
long statusKiB(const char *key);
// Lets VmHWM start again from the present resident size.
bool resetPeak();
// MemAvailable from /proc/meminfo, in KiB.
long availableKiB();

} // namespace bench
