#include "fakes.h"
#include "frmupdate.h"
#include "identity.h"
#include "memoryregistry.h"
#include "textconv.h"
#include "widgettest.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace quorvin {
namespace {

using testing::FakeFiles;
using testing::MemoryRegistry;
using testing::RecordingMessages;
using testing::RecordingPrograms;
using testing::RecordingShell;

class UpdateWindowTest : public testing::WidgetTest {
protected:
    void SetUp() override
    {
        update = new frmUpdate(Services{messages, shell, programs, files, registry});
        update->setAttribute(Qt::WA_DeleteOnClose);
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

    RecordingMessages messages;
    RecordingShell shell;
    RecordingPrograms programs;
    FakeFiles files;
    MemoryRegistry registry;
    QPointer<frmUpdate> update;
};

TEST_F(UpdateWindowTest, LinkShowsAddressWithoutSlashAndOpensItWithSlash)
{
    const std::u16string address = identity::homePage;
    ASSERT_EQ(address.back(), u'/');
    EXPECT_EQ(toU16(static_cast<QLabel *>(control("Label2"))->text()) + u"/", address);

    QTest::mouseClick(control("Label2"), Qt::LeftButton);

    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0].address, address);
    EXPECT_EQ(shell.opened[0].owner, static_cast<NativeWindow>(update->winId()));
    EXPECT_TRUE(update->isVisible());
}

TEST_F(UpdateWindowTest, OkHidesThenUnloads)
{
    QPointer<QWidget> window = update.data();

    QTest::mouseClick(control("Command1"), Qt::LeftButton);

    EXPECT_TRUE(window.isNull() || !window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

} // namespace
} // namespace quorvin
