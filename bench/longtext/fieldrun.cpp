/*
 * Measures one field in one process. It shows the field either alone or inside the main window,
 * puts a generated text on the clipboard, and records the copy floor, the Ctrl+V paste until the
 * field or a child has painted, and the background work that follows. It then runs the suite's
 * first key and, unless only the paste is wanted, steps at the end, start and middle of the text.
 * It finishes with the longest event seen since the paste.
 */
#include "longtext/runs.h"

#include "longtext/drive.h"
#include "longtext/records.h"
#include "longtext/suite.h"
#include "longtext/windows.h"

#include <QAccessible>
#include <QClipboard>
#include <QWidget>

namespace bench {

int fieldRun(bool bare, const QString &fieldName, Script script, qint64 n, bool pasteOnly, Repetitions repetitions)
{
    Program program;
    Shown shown;
    if (bare) {
        shown = bareField(program, fieldName);
    } else {
        shown.window = mainWindow(program);
        shown.field = child(shown.window.get(), fieldName);
    }
    QWidget *field = shown.field;
    // A name that finds no widget ends the run with status 2 before anything is recorded.
    if (!field)
        return 2;
    showAndWait(shown.window.get());
    field->setFocus();
    // Lets start-up work drain for up to 2 s, so it is not timed together with the paste.
    settle(100, 2000);

    const Context context{QLatin1String(bare ? "bare" : "quorvin"), fieldName, QLatin1String(scriptName(script)), n};
    QGuiApplication::clipboard()->setText(makeText(script, n));
    record("copy", context, {{QStringLiteral("ms"), number(copyFloorMs(repetitions.floors))}});

    app()->watchPaints([field](const QObject *object) {
        const auto *widget = qobject_cast<const QWidget *>(object);
        return widget && (widget == field || field->isAncestorOf(widget));
    });
    app()->resetLongest();
    app()->setDoing(QStringLiteral("paste"));
    const Cost paste = timeStep([field] { key(field, Qt::Key_V, Qt::ControlModifier); }, true);
    // Read right after the paste and before the reset below, so this is the longest single event
    // within the paste step alone.
    const double pasteEvent = app()->longest().cpuMs;
    QAccessibleTextInterface *text = textOf(field);
    // The length is -1 when the field offers no accessible text, and the report then treats the
    // paste as not whole.
    const int length = text ? text->characterCount() : -1;
    record("paste", context,
           {{QStringLiteral("ms"), number(paste.ms)},
            {QStringLiteral("length"), QString::number(length)},
            {QStringLiteral("event"), number(pasteEvent)}});

    // From here on every event counts towards the longest: the work the
    // paste left for later, the keys, the clicks and the wheel.
    app()->resetLongest();
    app()->setDoing(QStringLiteral("after-paste"));
    const Settled after = settle(200, settleCapMs(bare));
    record("background", context,
           {{QStringLiteral("ms"), number(after.cpuMs)},
            {QStringLiteral("quiet"), QLatin1String(after.quiet ? "yes" : "no")}});

    Suite suite(context, field, repetitions.steps);
    suite.once(QStringLiteral("after-paste"), QStringLiteral("first-key"),
               [field] { typeCharacter(field, QLatin1Char('x')); });
    // Removes the typed x so the places below see the pasted text unchanged; its cost is not
    // recorded.
    timeStep([field] { key(field, Qt::Key_Backspace); });
    if (!pasteOnly && text && length > 0) {
        const int last = length - 1;
        suite.atPlace({QStringLiteral("end"), [field] { key(field, Qt::Key_End, Qt::ControlModifier); }, last});
        suite.atPlace({QStringLiteral("start"), [field] { key(field, Qt::Key_Home, Qt::ControlModifier); }, 0});
        // The middle place is set through the accessible cursor, since no key moves there.
        suite.atPlace({QStringLiteral("middle"), [text, length] { text->setCursorPosition(length / 2); }, length / 2});
        suite.textEnds();
    }
    recordLongestEvent(context);
    return 0;
}

} // namespace bench
