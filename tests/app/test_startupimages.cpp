// What the windows read on their way to the screen: their own pictures, but
// no image-format plugin, which would be loaded only to sniff a file's format.
#include "app/application.h"
#include "compose/modrating.h"
#include "tests/support/fakeservices.h"
#include "tests/support/widgettest.h"
#include "windows/info/frmabout.h"
#include "windows/tags/frmmain.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace quorvin {
namespace {

QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(cannot read /proc/self/maps)")};
    QStringList plugins;
    for (const QByteArray &line : maps.readAll().split('\n'))
        if (line.contains("/imageformats/"))
            plugins << QString::fromLocal8Bit(line.mid(line.lastIndexOf(' ') + 1));
    plugins.removeDuplicates();
    return plugins;
}

using StartupImagesTest = testing::WidgetTest;

// The pictures are compiled in: the logo at its designed size, the program
// icon in the About window and on every window's frame.
TEST_F(StartupImagesTest, WindowsShowTheirPictures)
{
    modRating composer;
    testing::FakeServices fakes;
    frmMain main(composer, fakes.services());
    frmAbout about(fakes.services());

    const QPixmap logo = main.findChild<QLabel *>(QStringLiteral("Picture1"))->pixmap();
    EXPECT_EQ(logo.size(), QSize(74, 94));
    const QPixmap icon = about.findChild<QLabel *>(QStringLiteral("picIcon"))->pixmap();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(QApplication::windowIcon().availableSizes(), QList<QSize>{QSize(32, 32)});
    main.setAttribute(Qt::WA_DeleteOnClose, false);
}

TEST_F(StartupImagesTest, MainWindowShowsWithoutImagePlugins)
{
    modRating composer;
    testing::FakeServices fakes;
    QPointer<frmMain> main = new frmMain(composer, fakes.services());
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
    QCoreApplication::processEvents();

    EXPECT_EQ(loadedImagePlugins(), QStringList()) << "an image read from a file loaded the plugins";
    main->close();
}

} // namespace
} // namespace quorvin
