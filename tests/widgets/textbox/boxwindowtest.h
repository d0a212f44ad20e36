#pragma once

#include "tests/support/widgettest.h"

#include <QRect>
#include <QString>
#include <QTest>
#include <QWidget>

#include <memory>
#include <ostream>

// Texts in failures as text, not as the bytes of a QString.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace quorvin::testing {

// A window holding our boxes and the Qt boxes they stand in for, side by
// side: what a user does to one is done to the other, and both must end
// the same.
class BoxWindowTest : public WidgetTest {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
    }

    void TearDown() override
    {
        window.reset();
        WidgetTest::TearDown();
    }

    template <class Box>
    Box *add(const QRect &geometry)
    {
        auto *box = new Box(window.get());
        box->setGeometry(geometry);
        return box;
    }

    // Shown and active, so keys reach the boxes; where no window manager
    // hands out the focus, the window takes it itself.
    void show()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<QWidget> window;
};

} // namespace quorvin::testing
