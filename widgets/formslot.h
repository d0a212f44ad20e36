#pragma once

#include <QPointer>
#include <QWidget>

#include <utility>

namespace quorvin {

// Where a modeless window of the program lives while it is loaded. Loading a
// loaded window does nothing; the window unloads itself when closed (OK or the
// frame), and the next load builds it afresh.
template <class Form>
class FormSlot {
public:
    template <class... Args>
    Form *load(Args &&...args)
    {
        if (!m_form)
            m_form = new Form(std::forward<Args>(args)...);
        return m_form;
    }

    Form *get() const { return m_form.data(); }

private:
    QPointer<Form> m_form;
};

// Shows a modeless window and brings it to the front, whether it was hidden,
// minimised, behind another window or already on top.
inline void showInFront(QWidget *window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace quorvin
