// What the main window reads on its way to the screen: its own pictures, but
// no image-format plugin, which would be loaded only to sniff a file's format.
#include "app/application.h"
#include "compose/modrating.h"
#include "tests/support/fakeservices.h"
#include "tests/support/widgettest.h"
#include "windows/tags/frmmain.h"

#include <QFile>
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
