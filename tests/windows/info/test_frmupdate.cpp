#include "tests/support/fakeservices.h"
#include "windows/info/frmupdate.h"
#include "platform/identity.h"
#include "tests/support/widgettest.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace quorvin {
namespace {

class UpdateWindowTest : public testing::WidgetTest {
protected:
    void SetUp() override
    {
        update = new frmUpdate(fakes.services());
        update->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(update));
    }

    void TearDown() override
    {
        if (update)
            update->close();
        WidgetTest::TearDown();
    }

    QWidget *control(const char *name) const { return update->findChild<QWidget *>(QLatin1String(name)); }

    testing::FakeServices fakes;
    QPointer<frmUpdate> update;
};

TEST_F(UpdateWindowTest, LinkShowsAddressWithoutSlashAndOpensItWithSlash)
{
    const std::u16string address = identity::homePage;
    ASSERT_EQ(address.back(), u'/');
    EXPECT_EQ(static_cast<QLabel *>(control("Label2"))->text().toStdU16String() + u"/", address);

    QTest::mouseClick(control("Label2"), Qt::LeftButton);

    ASSERT_EQ(fakes.shell.opened.size(), 1u);
    EXPECT_EQ(fakes.shell.opened[0].address, address);
    EXPECT_EQ(fakes.shell.opened[0].owner, static_cast<NativeWindow>(update->winId()));
    EXPECT_TRUE(update->isVisible());
}

class UpdateWindowKeyTest : public UpdateWindowTest, public ::testing::WithParamInterface<testing::OkKeyCase> {};

// OK is the only control that takes the focus, so it has it from the start.
TEST_P(UpdateWindowKeyTest, KeyOnTheFocusedOkButton)
{
    ASSERT_TRUE(QTest::qWaitForWindowActive(update));
    ASSERT_EQ(QApplication::focusWidget(), control("Command1"));

    QTest::keyClick(control("Command1"), GetParam().key, GetParam().modifiers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(update.isNull(), GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(UpdateWindow, UpdateWindowKeyTest, testing::okKeyCases, testing::okKeyName);

TEST_F(UpdateWindowTest, OkUnloadsTheWindow)
{
    QTest::mouseClick(control("Command1"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(update.isNull());
}

} // namespace
} // namespace quorvin
