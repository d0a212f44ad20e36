/*
 * An event filter on a button turns a plain Enter key press into a click and swallows the key.
 * pressOnEnter makes the filter a child of its button, so nothing else keeps or deletes it.
 */
#include "widgets/enterpress.h"

#include "widgets/textbox/enterkey.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace quorvin {
namespace {

// Lives as a child of its button, so it goes with it.
class EnterPress : public QObject {
public:
    explicit EnterPress(QAbstractButton *button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (!isPlainEnter(key))
            return false;
        m_button->click();
        // Consuming the key keeps the button from handling it again.
        return true;
    }

private:
    QAbstractButton *m_button;
};

} // namespace

void pressOnEnter(QAbstractButton *button)
{
    new EnterPress(button);
}

} // namespace quorvin
