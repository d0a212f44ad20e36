#include "widgets/linklabel.h"

#include "tests/support/widgettest.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace quorvin {
namespace {

// A press and its release, as a user makes them with the mouse.
struct PressCase {
    const char *name;
    Qt::MouseButton button;
    QPoint press;
    QPoint release;
    int clicks;
};

void PrintTo(const PressCase &row, std::ostream *out)
{
    *out << row.name;
}

class LinkLabelPressTest : public testing::WidgetTest, public ::testing::WithParamInterface<PressCase> {};

// Like a button: only a left press released over the label opens the link,
// so a press that is dragged away opens nothing.
TEST_P(LinkLabelPressTest, ClicksOnlyWhenReleasedOverTheLabel)
{
    const PressCase &row = GetParam();
    auto window = std::make_unique<QWidget>();
    window->resize(200, 100);
    auto *link = new LinkLabel(window.get());
    link->setGeometry(10, 10, 100, 20);
    link->setText(QStringLiteral("www.example.org"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QSignalSpy clicked(link, &LinkLabel::clicked);

    QTest::mousePress(link, row.button, Qt::NoModifier, row.press);
    QTest::mouseRelease(link, row.button, Qt::NoModifier, row.release);

    EXPECT_EQ(clicked.count(), row.clicks);
}

INSTANTIATE_TEST_SUITE_P(
    LinkLabel, LinkLabelPressTest,
    ::testing::Values(PressCase{"ReleasedOverTheLabel", Qt::LeftButton, {5, 5}, {90, 15}, 1},
                      PressCase{"ReleasedRightOfTheLabel", Qt::LeftButton, {5, 5}, {150, 10}, 0},
                      PressCase{"ReleasedBelowTheLabel", Qt::LeftButton, {5, 5}, {5, 40}, 0},
                      PressCase{"ReleasedAboveAndLeftOfTheLabel", Qt::LeftButton, {5, 5}, {-3, -3}, 0},
                      PressCase{"RightButton", Qt::RightButton, {5, 5}, {5, 5}, 0}),
    [](const ::testing::TestParamInfo<PressCase> &paramInfo) { return paramInfo.param.name; });

} // namespace
} // namespace quorvin
