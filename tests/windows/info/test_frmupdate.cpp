/*
 * Tests the update-notice window, which a fixture shows with fake services. The link label shows
 * the home page without its final slash. A click hands the full address to the fake shell, with
 * the window's native handle as owner. Shared Enter-key cases press the focused OK button and
 * check whether the window closed. Clicking OK must delete the window.
 */
#include "windows/info/frmupdate.h"
#include "platform/identity.h"
#include "tests/support/widgettest.h"

#include <QLabel>
#include <QTest>

namespace quorvin {
namespace {

using UpdateWindowTest = testing::ShownWindowTest<frmUpdate>;

TEST_F(UpdateWindowTest, LinkShowsAddressWithoutSlashAndOpensItWithSlash)
{
    const std::u16string address = identity::homePage;
    // The expected text is built by adding a slash back, so the home page must end in one.
    ASSERT_EQ(address.back(), u'/');
    EXPECT_EQ(static_cast<QLabel *>(control("Label2"))->text().toStdU16String() + u"/", address);

    QTest::mouseClick(control("Label2"), Qt::LeftButton);

    ASSERT_EQ(fakes.shell.opened.size(), 1u);
    EXPECT_EQ(fakes.shell.opened[0].address, address);
    // The address is opened with this window's native handle as its owner.
    EXPECT_EQ(fakes.shell.opened[0].owner, static_cast<NativeWindow>(window->winId()));
    EXPECT_TRUE(window->isVisible());
}

class UpdateWindowKeyTest : public UpdateWindowTest, public ::testing::WithParamInterface<testing::OkKeyCase> {};

// OK is the only control that takes the focus, so it has it from the start.
TEST_P(UpdateWindowKeyTest, KeyOnTheFocusedOkButton)
{
    ASSERT_EQ(QApplication::focusWidget(), control("Command1"));

    QTest::keyClick(control("Command1"), GetParam().key, GetParam().modifiers);
    // Closing deletes the window later; flushing deferred deletes lets window.isNull() tell at
    // once whether the key closed it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(window.isNull(), GetParam().closes);
}

// The key cases and their test names come from the shared testing support.
INSTANTIATE_TEST_SUITE_P(UpdateWindow, UpdateWindowKeyTest, testing::okKeyCases, testing::okKeyName);

TEST_F(UpdateWindowTest, OkUnloadsTheWindow)
{
    QTest::mouseClick(control("Command1"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_TRUE(window.isNull());
}

} // namespace
} // namespace quorvin
