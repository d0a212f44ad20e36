/*
 * Tests the box BoxMessages shows: its title, text and buttons, and which keys pressed on its OK
 * button close it. showMessage runs a modal loop and does not return until the box closes. Each
 * test therefore queues a zero-delay timer before calling it. The timer fires inside that loop,
 * finds the active modal box, reads or presses it, and then closes it so the test can go on.
 */
#include "widgets/qtservices.h"

#include "platform/identity.h"
#include "tests/support/widgettest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace quorvin {
namespace {

using BoxMessagesTest = testing::WidgetTest;

TEST_F(BoxMessagesTest, ShowsTextUnderTheTitleWithOnlyAnOkButton)
{
    QString caption;
    QString text;
    QStringList buttons;
    // The lambda captures by reference and runs only once the modal loop is running, filling these
    // locals before showMessage returns.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // With no box, nothing is recorded and the expectations below fail on empty values.
        if (!box)
            return;
        caption = box->windowTitle();
        text = box->text();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        box->button(QMessageBox::Ok)->click();
    });
    // Should the box never appear, the test must still end.
    QTimer guard;
    guard.setSingleShot(true);
    // After five seconds, closes whatever modal window is up so showMessage returns; the box's
    // values then stay empty and the test fails.
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget *modal = QApplication::activeModalWidget())
            modal->close();
    });
    guard.start(5000);

    BoxMessages().showMessage(u"Please enter data in one or more fields.");

    EXPECT_EQ(caption, QString::fromUtf16(identity::title));
    EXPECT_EQ(text, QStringLiteral("Please enter data in one or more fields."));
    EXPECT_EQ(buttons, QStringList{QStringLiteral("OK")});
}

class BoxMessagesKeyTest : public testing::WidgetTest, public ::testing::WithParamInterface<testing::OkKeyCase> {};

// The box's one button is OK, so it is both the default and the cancel button.
TEST_P(BoxMessagesKeyTest, KeyOnOk)
{
    bool closedByKey = false;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        // If the box never becomes active, it is closed unpressed, so closedByKey stays false and
        // the test fails.
        if (!QTest::qWaitForWindowActive(box))
            return box->done(0);
        QTest::keyClick(QApplication::focusWidget(), GetParam().key, GetParam().modifiers);
        // Read before done(0), which hides the box whether or not the key did.
        closedByKey = !box->isVisible();
        // Ends the modal loop for keys that leave the box open.
        box->done(0);
    });

    BoxMessages().showMessage(u"Please enter data in one or more fields.");

    EXPECT_TRUE(closedByKey);
}

// Unlike the windows' OK buttons, the box's OK is its cancel button too.
INSTANTIATE_TEST_SUITE_P(BoxMessages, BoxMessagesKeyTest,
                         ::testing::Values(testing::OkKeyCase{"Return", Qt::Key_Return, Qt::NoModifier, true},
                                           testing::OkKeyCase{"KeypadEnter", Qt::Key_Enter, Qt::KeypadModifier, true},
                                           testing::OkKeyCase{"Escape", Qt::Key_Escape, Qt::NoModifier, true}),
                         testing::okKeyName);

} // namespace
} // namespace quorvin
