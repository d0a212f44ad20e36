/*
 * Drives widgets with synthetic keys, clicks and wheel turns and times each step in main-thread
 * CPU. BenchApplication::notify wraps every delivery: it times the outermost one, notes when a
 * watched widget paints, and marks when the last event not aimed at the bench finished. timeStep
 * and settle read those marks while they spin the event loop. A hidden Waiter posts a
 * lowest-priority probe and keeps a short timer ticking so the loop wakes even when idle, and its
 * own events are left out of the marks. The rest reads memory figures from /proc, measures a
 * clipboard-copy floor and takes medians.
 */
#include "longtext/drive.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QTest>
#include <QWheelEvent>

#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

namespace bench {
namespace {

// Registered once at static initialisation, so the probe's type is distinct from Qt's own event
// types.
const QEvent::Type probeType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Takes the probes and the wake-ups of the waits; what it is sent is the
// bench's own and counts for no step.
class Waiter : public QObject {
public:
    bool probeBack = false;

    void postProbe()
    {
        probeBack = false;
        // Behind everything the step posted, the widgets' repaint requests
        // (posted at low priority) included.
        QCoreApplication::postEvent(this, new QEvent(probeType), INT_MIN);
    }

    // Wakes the event loop now and then, so a wait can end when nothing else
    // comes.
    void wakeEvery(int ms)
    {
        // A second call while a timer runs keeps the first interval; stopWaking must come first
        // for a new one to take effect.
        if (m_timer == 0)
            m_timer = startTimer(ms, Qt::PreciseTimer);
    }

    void stopWaking()
    {
        if (m_timer != 0)
            killTimer(m_timer);
        m_timer = 0;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == probeType) {
            probeBack = true;
            return true;
        }
        return QObject::event(event);
    }

    void timerEvent(QTimerEvent *) override {}

private:
    int m_timer = 0;
};

Waiter &waiter()
{
    static Waiter instance;
    app()->ignoreEventsTo(&instance);
    return instance;
}

// A step that paints nothing is over when nothing has happened for this
// long: longer than the 16 ms a window's repaint may be put off by.
constexpr double quietAfterStepMs = 20;
// A step that needs no paint ends this long after it began at the latest, even if events keep
// arriving.
constexpr double noPaintCapMs = 200;

} // namespace

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double wallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

BenchApplication::BenchApplication(int &argc, char **argv) : QApplication(argc, argv) {}

BenchApplication *app()
{
    return static_cast<BenchApplication *>(QCoreApplication::instance());
}

void BenchApplication::watchPaints(std::function<bool(const QObject *)> target)
{
    m_target = std::move(target);
    m_painted = false;
}

bool BenchApplication::notify(QObject *receiver, QEvent *event)
{
    // A posted event is deleted by whoever posted it once this returns, but
    // one sent may be gone with its receiver: read it first.
    const bool paint = event->type() == QEvent::Paint;
    // Only the outermost delivery is timed, because events sent from inside a handler run within
    // its time and would otherwise be counted twice.
    const bool outermost = m_depth == 0;
    const bool ours = receiver == m_ignored;
    const double startCpu = outermost ? cpuMs() : 0;
    const double startWall = outermost ? wallMs() : 0;
    const bool watched = paint && m_target && m_target(receiver);

    ++m_depth;
    const bool handled = QApplication::notify(receiver, event);
    --m_depth;

    // A watched paint counts at any depth, unlike the timing below.
    if (watched)
        m_painted = true;
    // The waiter's probes and timer ticks never move the last-event marks or the longest, so a
    // wait does not count its own polling as work.
    if (outermost && !ours) {
        m_lastEndCpu = cpuMs();
        m_lastWall = wallMs();
        // The longest is chosen by CPU, and the wall time and the m_doing label are kept with it:
        // an event of 40 ms CPU and 60 ms wall replaces a stored 30 ms one.
        if (m_lastEndCpu - startCpu > m_longest.cpuMs)
            m_longest = {m_lastEndCpu - startCpu, m_lastWall - startWall, m_doing};
    }
    return handled;
}

Cost timeStep(const std::function<void()> &action, bool needPaint)
{
    Waiter &wait = waiter();
    BenchApplication *application = app();
    // Cleared before the action, so a paint left over from an earlier step cannot end this one.
    application->clearPainted();
    const double startWall = wallMs();
    const double start = cpuMs();
    action();
    const double actionEnd = cpuMs();
    const double actionEndWall = wallMs();
    // Posted after the action, so it comes back only once everything the action posted at a higher
    // priority has been delivered.
    wait.postProbe();
    for (;;) {
        if (wait.probeBack) {
            // A watched paint ends the step once the probe is back, whether or not needPaint was
            // asked.
            if (application->painted())
                break;
            const double now = wallMs();
            // Quiet is measured from the later of the action's end and the last foreign event, so
            // events from before the action do not shorten the wait.
            const double lastWall = std::max(application->lastEventWall(), actionEndWall);
            if (!needPaint && (now - lastWall >= quietAfterStepMs || now - startWall >= noPaintCapMs))
                break;
            // Without the timer, WaitForMoreEvents could block with the queue empty and nothing
            // left to end the wait.
            wait.wakeEvery(2);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    wait.stopWaking();
    // The cost runs from the action's start to the later of its own end and the end of the last
    // foreign event, so idle waiting is excluded: start 100, action end 105 and last event end 112
    // give 12 ms.
    const double end = std::max(actionEnd, application->lastEventEndCpu());
    return {end - start, application->painted()};
}

Settled settle(double quietMs, double capMs)
{
    Waiter &wait = waiter();
    BenchApplication *application = app();
    const double startWall = wallMs();
    const double start = cpuMs();
    double lastWall = startWall;
    Settled settled;
    // Often enough to see a pause as short as the one asked for.
    wait.wakeEvery(qBound(1, static_cast<int>(quietMs / 2), 5));
    for (;;) {
        const double now = wallMs();
        lastWall = std::max(lastWall, application->lastEventWall());
        if (now - lastWall >= quietMs) {
            settled.quiet = true;
            break;
        }
        if (now - startWall >= capMs)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    wait.stopWaking();
    // This figure counts all CPU spent in the loop, including the waiter's own ticks.
    settled.cpuMs = cpuMs() - start;
    return settled;
}

double settleCapMs(bool bare)
{
    const int seconds = qEnvironmentVariableIntValue("QUORVIN_BENCH_SETTLE_S");
    // A bare box gets a fixed 3000 ms. Otherwise the limit comes from the settle-seconds
    // environment variable, or 30 s when that is unset, zero or negative, which gives 30000 ms.
    return bare ? 3000.0 : 1000.0 * (seconds > 0 ? seconds : 30);
}

void key(QWidget *widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(widget, key, modifiers);
}

void typeCharacter(QWidget *widget, QChar character)
{
    QTest::keyClick(widget, character.toLatin1());
}

QWidget *mouseTarget(QWidget *field)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(field);
    return area ? area->viewport() : field;
}

void click(QWidget *field, QPoint point)
{
    QTest::mouseClick(mouseTarget(field), Qt::LeftButton, Qt::NoModifier, point);
}

void wheel(QWidget *field, int notches)
{
    QWidget *target = mouseTarget(field);
    const QPointF point(target->width() / 2.0, target->height() / 2.0);
    // One notch is 120 eighths of a degree, and a positive count gives a negative vertical delta,
    // the wheel turned towards the user. The event is sent rather than posted, so it is handled
    // before wheel returns.
    QWheelEvent event(point, target->mapToGlobal(point), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

QAccessibleTextInterface *textOf(QWidget *field)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(field);
    return accessible ? accessible->textInterface() : nullptr;
}

double copyFloorMs(int runs)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const double start = cpuMs();
        const QString text = QGuiApplication::clipboard()->text();
        // The mapping is at least one QChar long, since an empty clipboard would otherwise ask
        // mmap for zero bytes.
        const size_t bytes = static_cast<size_t>(qMax<qsizetype>(1, text.size())) * sizeof(QChar);
        void *copy = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // A failed mapping gives -1 for the whole floor, not a median of the runs so far.
        if (copy == MAP_FAILED)
            return -1;
        std::memcpy(copy, text.constData(), static_cast<size_t>(text.size()) * sizeof(QChar));
        times.push_back(cpuMs() - start);
        munmap(copy, bytes);
    }
    return median(times);
}

double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    // Even counts average the middle pair: 4, 1, 3, 2 sorts to 1 2 3 4 and gives 2.5; an empty
    // list gives -1.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

namespace {

long kibIn(const QString &path, const QByteArray &key)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The colon stops a key from matching a longer key that begins with it. A meminfo line
    // "MemAvailable:   812344 kB" gives 812344.
    const QByteArray prefix = key + ':';
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    return -1;
}

} // namespace

long statusKiB(const char *key)
{
    return kibIn(QStringLiteral("/proc/self/status"), key);
}

bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

long availableKiB()
{
    return kibIn(QStringLiteral("/proc/meminfo"), "MemAvailable");
}

} // namespace bench
