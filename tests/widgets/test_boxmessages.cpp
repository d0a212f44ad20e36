#include "widgets/qtservices.h"

#include "platform/identity.h"
#include "tests/support/widgettest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace quorvin {
namespace {

using BoxMessagesTest = testing::WidgetTest;

TEST_F(BoxMessagesTest, ShowsTextUnderTheTitleWithOnlyAnOkButton)
{
    QString caption;
    QString text;
    QStringList buttons;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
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

} // namespace
} // namespace quorvin
