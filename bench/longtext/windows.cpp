#include "longtext/windows.h"

#include "longtext/drive.h"
#include "windows/tags/frmmain.h"
#include "windows/tags/frmtags.h"

#include <QAccessible>
#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <climits>

namespace bench {
namespace {

// Where a control stands in its window, its face and whether it is
// multi-line, read from the window itself.
struct Placing {
    QSize window;
    // Position in the window's coordinates, by mapping the control's origin up to the window.
    QRect at;
    QFont font;
    bool multiLine = false;
};

Placing placing(QWidget *window, const QString &name)
{
    QWidget *control = child(window, name);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
    // Multi-line comes from the accessibility state; a control with no accessible interface counts
    // as single-line.
    return {window->size(), QRect(control->mapTo(window, QPoint()), control->size()), control->font(),
            accessible && accessible->state().multiLine};
}

Shown bareBox(const Placing &placing, bool wrap)
{
    Shown shown;
    shown.window = std::make_unique<QWidget>();
    shown.window->resize(placing.window);
    if (placing.multiLine) {
        auto *box = new QPlainTextEdit(shown.window.get());
        // Wrapped boxes wrap at the widget's width with a vertical bar always shown; unwrapped
        // ones keep one long line with a horizontal bar always shown.
        box->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        box->setVerticalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        box->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        shown.field = box;
    } else {
        auto *box = new QLineEdit(shown.window.get());
        // Qt's default is 32767 characters.
        box->setMaxLength(INT_MAX);
        shown.field = box;
    }
    shown.field->setGeometry(placing.at);
    shown.field->setFont(placing.font);
    // A fixed name, so child(window, "bare") finds the box.
    shown.field->setObjectName(QStringLiteral("bare"));
    return shown;
}

} // namespace

std::unique_ptr<QWidget> mainWindow(Program &program)
{
    auto window = std::make_unique<quorvin::frmMain>(program.composer, program.platform.services());
    // The bench owns it; closing must not delete it under the bench's feet.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}

Shown bareField(Program &program, const QString &field)
{
    // The model window only lends its placing and is destroyed when this function returns.
    const std::unique_ptr<QWidget> model = mainWindow(program);
    return bareBox(placing(model.get(), field), true);
}

Shown bareTagBox(Program &program)
{
    quorvin::frmTags model(program.composer);
    model.setAttribute(Qt::WA_DeleteOnClose, false);
    // Passed false, so the box keeps the tag box's single unwrapped line.
    return bareBox(placing(&model, QStringLiteral("txtMetaTags")), false);
}

void showAndWait(QWidget *window)
{
    window->show();
    window->activateWindow();
    // A platform that does not activate windows still shows them.
    if (!QTest::qWaitForWindowActive(window) && !QTest::qWaitForWindowExposed(window))
        qWarning("the window was never shown");
    // Then waits for a 100 ms pause, giving up after 2000 ms, so the first step is not timed while
    // the window is still busy.
    settle(100, 2000);
}

QWidget *child(QWidget *window, const QString &name)
{
    return window->findChild<QWidget *>(name);
}

QWidget *topLevel(const QString &name)
{
    // The first top-level widget of that name, or null if there is none.
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name)
            return widget;
    return nullptr;
}

void pasteInto(QWidget *field, const QString &text)
{
    field->setFocus();
    QGuiApplication::clipboard()->setText(text);
    // A paint of the field or of any widget inside it, such as a scroll area's viewport, counts as
    // the field painting.
    app()->watchPaints([field](const QObject *object) {
        const auto *widget = qobject_cast<const QWidget *>(object);
        return widget && (widget == field || field->isAncestorOf(widget));
    });
    timeStep([field] { key(field, Qt::Key_V, Qt::ControlModifier); }, true);
}

} // namespace bench
