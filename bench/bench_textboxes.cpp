// How the text boxes answer very long text. One measurement a run, so each
// starts from a fresh program (bench/textboxes runs them all):
//
//   bench_textboxes paste FIELD CHARACTERS word|words quorvin|bare
//     pastes the text with Ctrl+V into a field of the main window, or into a
//     bare QLineEdit or QPlainTextEdit of the same size, and prints the time
//     until the window has drawn it and answers again, and the longest any
//     event then waits over a few seconds of cursor blinks, keys, clicks and
//     wheel turns in the field. Events are posted by a second thread every
//     two milliseconds, as a window manager's pings would come, and their
//     wait measured when the event loop takes them.
//
//   bench_textboxes memory CHARACTERS quorvin|bare
//     pastes keywords (words) and presses Build Tags, and prints the memory the
//     program holds after it and at its peak, against a floor of the memory
//     held idle plus the three copies of the text that must stay (the box's,
//     the composer's line, the tag window's). "bare" gives a QPlainTextEdit
//     that does not wrap the same tag block, as the tag window once did.
//
// The fields are found by their names and driven with keys, so the same
// source measures any version of the windows.
#include "app/application.h"
#include "app/platformservices.h"
#include "compose/modrating.h"
#include "windows/tags/frmmain.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

QElapsedTimer clockStart;

qint64 nowNs()
{
    return clockStart.nsecsElapsed();
}

const QEvent::Type probeType = static_cast<QEvent::Type>(QEvent::registerEventType());

struct ProbeEvent : QEvent {
    explicit ProbeEvent(qint64 at) : QEvent(probeType), postedAt(at) {}
    qint64 postedAt;
};

// Takes the probes and paints: when the field has drawn after the paste,
// and how long probes waited.
class Watch : public QObject {
public:
    QWidget *field = nullptr;
    bool keyTaken = false;
    bool paintedAfterKey = false;
    qint64 answeredAt = -1;
    qint64 measureFrom = -1;
    qint64 worstWait = 0;
    qint64 worstAt = 0;
    qint64 measuredProbes = 0;
    qint64 lastPosted = -1;

    bool event(QEvent *event) override
    {
        if (event->type() != probeType)
            return QObject::event(event);
        const qint64 postedAt = static_cast<ProbeEvent *>(event)->postedAt;
        const qint64 now = nowNs();
        lastPosted = std::max(lastPosted, postedAt);
        if (paintedAfterKey && answeredAt < 0 && postedAt >= paintedAt)
            answeredAt = now;
        if (measureFrom >= 0 && postedAt >= measureFrom) {
            if (now - postedAt > worstWait) {
                worstWait = now - postedAt;
                worstAt = postedAt - measureFrom;
            }
            ++measuredProbes;
        }
        return true;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool inField = widget && field && (widget == field || field->isAncestorOf(widget));
        if (inField && event->type() == QEvent::KeyPress && !keyTaken)
            keyTaken = true;
        else if (inField && event->type() == QEvent::Paint && keyTaken && !paintedAfterKey) {
            paintedAfterKey = true;
            paintedAt = nowNs();
        }
        return false;
    }

private:
    qint64 paintedAt = 0;
};

// Posts a probe every two milliseconds from its own thread.
class Prober {
public:
    explicit Prober(QObject *receiver)
        : m_thread([this, receiver] {
              while (!m_stop) {
                  QCoreApplication::postEvent(receiver, new ProbeEvent(nowNs()));
                  std::this_thread::sleep_for(std::chrono::milliseconds(2));
              }
          })
    {
    }

    ~Prober()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QString longText(int characters, bool oneWord)
{
    if (oneWord)
        return QString(characters, QLatin1Char('k'));
    const QString sentence = QStringLiteral("sailing boats of the north coast, ");
    QString text;
    text.reserve(characters + sentence.size());
    while (text.size() < characters)
        text += sentence;
    text.truncate(characters);
    return text;
}

void postKey(QWidget *target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
{
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, key, modifiers, text));
    QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, key, modifiers, text));
}

QWidget *eventTarget(QWidget *field)
{
    auto *area = qobject_cast<QAbstractScrollArea *>(field);
    return area ? area->viewport() : field;
}

void postClick(QWidget *field)
{
    QWidget *target = eventTarget(field);
    const QPointF point(target->width() / 2.0, target->height() / 3.0);
    const QPointF global = target->mapToGlobal(point);
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonPress, point, global, Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(target, new QMouseEvent(QEvent::MouseButtonRelease, point, global, Qt::LeftButton,
                                                        Qt::NoButton, Qt::NoModifier));
}

void postWheel(QWidget *field)
{
    QWidget *target = eventTarget(field);
    const QPointF point(target->width() / 2.0, target->height() / 2.0);
    QCoreApplication::postEvent(target, new QWheelEvent(point, target->mapToGlobal(point), QPoint(), QPoint(0, -120),
                                                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false));
}

// The text a field holds, whatever kind of box it is.
int fieldLength(QWidget *field)
{
    const QVariant text = field->property(field->metaObject()->userProperty().name());
    if (text.isValid())
        return static_cast<int>(text.toString().size());
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        return static_cast<int>(plain->toPlainText().size());
    return -1;
}

void spin(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int paste(const char *fieldName, int characters, bool oneWord, bool bare)
{
    std::unique_ptr<QWidget> window;
    quorvin::modRating composer;
    quorvin::PlatformServices platform;
    QWidget *field = nullptr;
    const bool multiLine = std::strcmp(fieldName, "txtKeyWords") == 0 || std::strcmp(fieldName, "txtDescription") == 0;
    if (bare) {
        window = std::make_unique<QWidget>();
        window->resize(314, 416);
        if (multiLine) {
            auto *box = new QPlainTextEdit(window.get());
            box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            box->setGeometry(24, 152, 265, 73);
            field = box;
        } else {
            auto *box = new QLineEdit(window.get());
            box->setMaxLength(INT_MAX);
            box->setGeometry(24, 104, 265, 19);
            field = box;
        }
    } else {
        window.reset(new quorvin::frmMain(composer, platform.services()));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        field = window->findChild<QWidget *>(QLatin1String(fieldName));
    }
    window->show();
    field->setFocus();
    spin(300);

    Watch watch;
    watch.field = field;
    qApp->installEventFilter(&watch);
    QApplication::clipboard()->setText(longText(characters, oneWord));
    Prober prober(&watch);

    const qint64 start = nowNs();
    postKey(field, Qt::Key_V, Qt::ControlModifier);
    while (watch.answeredAt < 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    }
    const double responsive = static_cast<double>(watch.answeredAt - start) / 1e6;
    const bool whole = fieldLength(field) == characters;

    // Then a user at work in the field while its cursor blinks.
    watch.measureFrom = nowNs();
    const auto at = [&](int milliseconds, auto action) { QTimer::singleShot(milliseconds, window.get(), action); };
    at(250, [&] { postKey(field, Qt::Key_Home, Qt::ControlModifier); });
    at(500, [&] { postKey(field, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); });
    at(750, [&] { postKey(field, Qt::Key_End, Qt::ControlModifier); });
    at(1000, [&] { postKey(field, Qt::Key_Y, Qt::NoModifier, QStringLiteral("y")); });
    at(1250, [&] { postKey(field, Qt::Key_Backspace); });
    at(1500, [&] { postClick(field); });
    at(1750, [&] { postKey(field, Qt::Key_Right, Qt::ShiftModifier); });
    at(2000, [&] { postKey(field, Qt::Key_Left); });
    at(2250, [&] { postWheel(field); });
    spin(3000);
    // A handler still busy when the time is up holds probes back: they are
    // waited for, so their wait counts.
    const qint64 end = nowNs();
    while (watch.lastPosted < end)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
    qApp->removeEventFilter(&watch);

    std::printf("%s %d %s %s: responsive %.1f ms, worst wait %.1f ms (at %.0f ms) over %lld probes, text %s\n",
                fieldName, characters, oneWord ? "word" : "words", bare ? "bare" : "quorvin", responsive,
                static_cast<double>(watch.worstWait) / 1e6, static_cast<double>(watch.worstAt) / 1e6,
                static_cast<long long>(watch.measuredProbes), whole ? "whole" : "NOT WHOLE");
    std::fflush(stdout);
    return whole ? 0 : 1;
}

// VmRSS and VmHWM of this process, in MiB.
double statusMiB(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

int memory(int characters, bool bare)
{
    const double textMiB = characters * 2.0 / (1024 * 1024);
    if (bare) {
        quorvin::modRating composer;
        composer.StoreFieldTags({u"", longText(characters, false).toStdU16String(), u"", u""});
        QPlainTextEdit box;
        box.setLineWrapMode(QPlainTextEdit::NoWrap);
        box.resize(425, 161);
        box.show();
        spin(300);
        const double idle = statusMiB("VmRSS");
        {
            const std::u16string block = composer.AssembleTagBlock();
            box.setPlainText(QString::fromStdU16String(block));
        }
        spin(1000);
        std::printf("memory %d bare: idle %.1f MiB, holding the block %.1f MiB, peak %.1f MiB (%.1f above idle)\n",
                    characters, idle, statusMiB("VmRSS"), statusMiB("VmHWM"), statusMiB("VmHWM") - idle);
        return 0;
    }

    quorvin::modRating composer;
    quorvin::PlatformServices platform;
    auto *main = new quorvin::frmMain(composer, platform.services());
    main->show();
    QWidget *keywords = main->findChild<QWidget *>(QStringLiteral("txtKeyWords"));
    keywords->setFocus();
    spin(500);
    const double idle = statusMiB("VmRSS");

    QApplication::clipboard()->setText(longText(characters, false));
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier);
    QApplication::sendEvent(keywords, &paste);
    QApplication::clipboard()->clear();
    spin(2000);
    const double withText = statusMiB("VmRSS");

    QElapsedTimer timer;
    timer.start();
    main->findChild<QPushButton *>(QStringLiteral("Command1"))->click();
    QApplication::processEvents();
    const double built = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    spin(2000);
    const double after = statusMiB("VmRSS");
    const double peak = statusMiB("VmHWM");
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    const double trimmed = statusMiB("VmRSS");
    const double floor = idle + 3 * textMiB;
    std::printf("memory %d quorvin: idle %.1f MiB, with the keywords %.1f MiB, after Build Tags %.1f MiB "
                "(%.1f once freed memory is given back), peak %.1f MiB (%.1f above idle); floor %.1f MiB; "
                "Build Tags took %.0f ms\n",
                characters, idle, withText, after, trimmed, peak, peak - idle, floor, built);
    std::printf("memory ratio after Build Tags: %.2fx the floor (%.2fx once given back)\n", after / floor,
                trimmed / floor);
    quorvin::unloadAllWindows();
    return 0;
}

int usage()
{
    std::fprintf(stderr, "usage: bench_textboxes paste FIELD CHARACTERS word|words quorvin|bare\n"
                         "       bench_textboxes memory CHARACTERS quorvin|bare\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    clockStart.start();
    QApplication application(argc, argv);
    quorvin::applyIdentity();
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 6 && arguments[1] == QLatin1String("paste"))
        return paste(argv[2], arguments[3].toInt(), arguments[4] == QLatin1String("word"),
                     arguments[5] == QLatin1String("bare"));
    if (arguments.size() == 4 && arguments[1] == QLatin1String("memory"))
        return memory(arguments[2].toInt(), arguments[3] == QLatin1String("bare"));
    return usage();
}
