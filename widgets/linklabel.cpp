/*
 * Makes a QLabel act as a link for the mouse, the keyboard and screen readers, all through one
 * clicked() signal. A left press arms m_pressed and the release decides whether it was a click.
 * The constructor registers a factory that gives these labels an accessible link whose press
 * action emits the same signal.
 */
#include "widgets/linklabel.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace quorvin {
namespace {

// Shows the label to assistive technology in the Link role, so that a screen reader can name it
// and press it.
class LinkLabelAccessible : public QAccessibleWidget {
public:
    explicit LinkLabelAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override
    {
        // When no accessible name has been set, the label's own text becomes its name.
        QString value = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && value.isEmpty())
            value = static_cast<QLabel *>(widget())->text();
        return value;
    }

    // Press is the only action, and doAction ignores any other name.
    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString &name) override
    {
        if (name == pressAction())
            emit static_cast<LinkLabel *>(widget())->clicked();
    }
};

QAccessibleInterface *linkLabelAccessible(const QString &className, QObject *object)
{
    // The name is matched with its namespace. Any other object gets nullptr, which lets Qt ask its
    // other factories.
    if (className == QLatin1String("quorvin::LinkLabel") && object->isWidgetType())
        return new LinkLabelAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

LinkLabel::LinkLabel(QWidget *parent) : QLabel(parent)
{
    // Qt keeps a factory once however often it is installed.
    QAccessible::installFactory(linkLabelAccessible);
}

void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    // Only a left press arms the click; any other button clears it.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

// Like a button: the click happens on release over the label, so a press that
// is dragged away does not open anything.
void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // All three conditions are needed. For example, a release that follows a right press, or that
    // happens outside rect(), emits nothing.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    // Space clicks only without modifiers; every other key, including Shift+Space, gets the
    // label's usual handling.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void LinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    // The focus frame is drawn over the label's contents only while it has the focus, so keyboard
    // users can see which link Space will press.
    if (!hasFocus())
        return;
    QStylePainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = contentsRect();
    painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

} // namespace quorvin
