#include "longtext/runs.h"

#include "longtext/drive.h"
#include "longtext/records.h"
#include "longtext/suite.h"
#include "longtext/windows.h"

#include <QAccessible>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QTest>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <climits>
#include <string>
#include <vector>

namespace bench {
namespace {

const QStringList fieldNames = {QStringLiteral("txtTitle"), QStringLiteral("txtKeyWords"),
                                QStringLiteral("txtDescription"), QStringLiteral("txtAuthor")};

// The block's wrapping around the composer's lines: "<HTML>", "<HEAD>" and
// "</HEAD>" with their CR LF, and "</HTML>" without.
constexpr qsizetype blockWrapping = 8 + 8 + 9 + 7;

quorvin::TagFields sameText(Script script, qint64 n)
{
    const std::u16string text = makeText(script, n).toStdU16String();
    return {text, text, text, text};
}

// How many times longer a field's text grows in its META line: escaped
// characters take several units each.
double growth(Script script)
{
    constexpr qsizetype sample = 100000;
    std::u16string line;
    quorvin::MakeMetaTag(line, u"x", makeText(script, sample).toStdU16String());
    return static_cast<double>(line.size()) / sample;
}

double blockUnits(Script script, qint64 n)
{
    return 4.0 * static_cast<double>(n) * growth(script);
}

// The memory a build needs at the least, in KiB: the four texts, the
// composer's lines, the block and the tag box's copy of it, with room for a
// paste's copy on the way.
bool fits(const Context &context, Script script, qint64 n)
{
    const double units = 5.0 * static_cast<double>(n) + 3 * blockUnits(script, n);
    const double needKiB = units * 2 / 1024 * 1.3;
    const long available = availableKiB();
    if (available > 0 && needKiB < 0.8 * static_cast<double>(available))
        return true;
    record("skip", context,
           {{QStringLiteral("what"), QStringLiteral("build")},
            {QStringLiteral("why"),
             QStringLiteral("needs-%1-MiB-of-%2-available").arg(qRound64(needKiB / 1024)).arg(available / 1024)}});
    return false;
}

// Qt's accessibility interfaces count offsets in an int: past 2^31 units a
// screen reader, and the bench, cannot name a place in the block.
bool offsetsReach(const Context &context, Script script, qint64 n)
{
    if (blockUnits(script, n) < INT_MAX)
        return true;
    record("skip", context,
           {{QStringLiteral("what"), QStringLiteral("steps")},
            {QStringLiteral("why"), QStringLiteral("the-block-is-past-2^31-units,-beyond-an-accessible-offset")}});
    return false;
}

void recordBuild(const Context &context, const Cost &build, long idle, long before, qsizetype fieldUnits,
                 const Settled &settled)
{
    record("build", context,
           {{QStringLiteral("ms"), number(build.ms)},
            {QStringLiteral("idle"), QString::number(idle)},
            {QStringLiteral("before"), QString::number(before)},
            {QStringLiteral("peak"), QString::number(statusKiB("VmHWM"))},
            {QStringLiteral("settled"), QString::number(statusKiB("VmRSS"))},
            {QStringLiteral("fields"), QString::number(fieldUnits)},
            {QStringLiteral("background"), number(settled.cpuMs)},
            {QStringLiteral("quiet"), QLatin1String(settled.quiet ? "yes" : "no")}});
}

void watchPaintsOf(const QString &boxName)
{
    app()->watchPaints([boxName](const QObject *object) {
        for (const QObject *at = object; at; at = at->parent())
            if (at->objectName() == boxName)
                return true;
        return false;
    });
}

// The steps in the tag window's box, on the keywords line: the one that
// holds a whole field, between the description and the title lines.
void tagWindowSteps(const Context &context, QWidget *box, Repetitions repetitions)
{
    QAccessibleTextInterface *text = textOf(box);
    if (!text)
        return;
    Suite suite(context, box, repetitions.steps);
    timeStep([box] { key(box, Qt::Key_Home, Qt::ControlModifier); });
    // <HTML>, <HEAD>, <TITLE>, content type, generator, author, description.
    for (int line = 0; line < 7; ++line)
        timeStep([box] { key(box, Qt::Key_Down); });
    const int lineStart = text->cursorPosition();
    suite.once(QStringLiteral("keywords"), QStringLiteral("End-first"), [box] { key(box, Qt::Key_End); });
    const int lineEnd = text->cursorPosition();
    const auto goTo = [text](int offset) { return [text, offset] { text->setCursorPosition(offset); }; };
    const int middle = lineStart + (lineEnd - lineStart) / 2;
    suite.atPlace({QStringLiteral("line-start"), goTo(lineStart), lineStart});
    suite.atPlace({QStringLiteral("line-middle"), goTo(middle), middle});
    suite.atPlace({QStringLiteral("line-end"), goTo(lineEnd), qMax(lineStart, lineEnd - 1)});
    suite.textEnds();
}

int quorvinBuild(const Context &context, Script script, qint64 n, bool buildOnly, Repetitions repetitions)
{
    Program program;
    const std::unique_ptr<QWidget> main = mainWindow(program);
    showAndWait(main.get());
    const long idle = statusKiB("VmRSS");

    qsizetype fieldUnits = 0;
    for (const QString &name : fieldNames) {
        QWidget *field = child(main.get(), name);
        pasteInto(field, makeText(script, n));
        settle(200, settleCapMs(false));
        if (QAccessibleTextInterface *text = textOf(field))
            fieldUnits += text->characterCount();
    }
    // What stays is the fields' text, not the clipboard's.
    QGuiApplication::clipboard()->clear();
    settle(200, settleCapMs(false));

    const long before = statusKiB("VmRSS");
    resetPeak();
    watchPaintsOf(QStringLiteral("txtMetaTags"));
    app()->resetLongest();
    app()->setDoing(QStringLiteral("Build-Tags"));
    QWidget *button = child(main.get(), QStringLiteral("Command1"));
    const Cost build = timeStep([button] { QTest::mouseClick(button, Qt::LeftButton); }, true);
    app()->setDoing(QStringLiteral("after-Build-Tags"));
    app()->resetLongest();
    const Settled settled = settle(200, settleCapMs(false));
    recordBuild(context, build, idle, before, fieldUnits, settled);

    QWidget *tags = topLevel(QStringLiteral("frmTags"));
    QWidget *box = tags ? child(tags, QStringLiteral("txtMetaTags")) : nullptr;
    if (box && !buildOnly && offsetsReach(context, script, n))
        tagWindowSteps(context, box, repetitions);
    recordLongestEvent(context);
    return 0;
}

// Qt's plain text box as the tag window's box: the composer builds the
// block, and the box is given it.
int bareBuild(const Context &context, Script script, qint64 n, bool buildOnly, Repetitions repetitions)
{
    Program program;
    const Shown shown = bareTagBox(program);
    showAndWait(shown.window.get());
    const long idle = statusKiB("VmRSS");
    const quorvin::TagFields fields = sameText(script, n);
    const qsizetype fieldUnits = 4 * static_cast<qsizetype>(fields.Title.size());
    const long before = statusKiB("VmRSS");

    resetPeak();
    watchPaintsOf(QStringLiteral("bare"));
    app()->resetLongest();
    app()->setDoing(QStringLiteral("Build-Tags"));
    auto *box = static_cast<QPlainTextEdit *>(shown.field);
    const Cost build = timeStep(
        [&] {
            program.composer.StoreFieldTags(fields);
            box->setPlainText(QString::fromStdU16String(program.composer.AssembleTagBlock()));
        },
        true);
    app()->setDoing(QStringLiteral("after-Build-Tags"));
    app()->resetLongest();
    const Settled settled = settle(200, settleCapMs(true));
    recordBuild(context, build, idle, before, fieldUnits, settled);
    if (!buildOnly && offsetsReach(context, script, n))
        tagWindowSteps(context, box, repetitions);
    recordLongestEvent(context);
    return 0;
}

} // namespace

int buildRun(bool bare, Script script, qint64 n, bool buildOnly, Repetitions repetitions)
{
    const Context context{QLatin1String(bare ? "bare" : "quorvin"), QStringLiteral("tags"),
                          QLatin1String(scriptName(script)), n};
    if (!fits(context, script, n))
        return 0;
    return bare ? bareBuild(context, script, n, buildOnly, repetitions)
                : quorvinBuild(context, script, n, buildOnly, repetitions);
}

int composeRun(Script script, qint64 n, Repetitions repetitions)
{
    const Context context{QStringLiteral("composer"), QStringLiteral("tags"), QLatin1String(scriptName(script)), n};
    if (!fits(context, script, n))
        return 0;
    const quorvin::TagFields fields = sameText(script, n);
    std::vector<double> times;
    qsizetype blockUnits = 0;
    // Three rounds are enough where each takes seconds.
    for (int i = 0; i < repetitions.floors && (i < 3 || median(times) < 1000); ++i) {
#ifdef __GLIBC__
        // Memory freed by the last round goes back to the system, so this
        // round's buffers are fresh and fault their pages in.
        malloc_trim(0);
#endif
        quorvin::modRating composer;
        const double start = cpuMs();
        composer.StoreFieldTags(fields);
        const std::u16string block = composer.AssembleTagBlock();
        times.push_back(cpuMs() - start);
        blockUnits = static_cast<qsizetype>(block.size());
    }
    record("compose", context,
           {{QStringLiteral("ms"), number(median(times))},
            {QStringLiteral("block"), QString::number(blockUnits)},
            {QStringLiteral("lines"), QString::number(blockUnits - blockWrapping)}});
    return 0;
}

} // namespace bench
