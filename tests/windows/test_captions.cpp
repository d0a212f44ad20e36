// Every caption of every window inside its label or button, measured in the
// face the program chose: with the stand-in the windows were laid out for,
// and (in a second run, under a font configuration that holds nothing else)
// with DejaVu Sans alone.
#include "compose/modrating.h"
#include "tests/support/fakeservices.h"
#include "tests/support/widgettest.h"
#include "windows/info/frmabout.h"
#include "windows/info/frmupdate.h"
#include "windows/tags/frmmain.h"
#include "windows/tags/frmtags.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>

#include <cstdlib>
#include <functional>
#include <memory>

namespace quorvin {
namespace {

QString plainCaption(QString text)
{
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    return text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
}

// How far a caption runs past the room it has, in pixels; 0 when it fits.
int overflow(const QLabel *label)
{
    const QFontMetrics metrics(label->font());
    const QRect room = label->contentsRect();
    if (label->wordWrap())
        return std::max(0, metrics.boundingRect(room, Qt::TextWordWrap, label->text()).height() - room.height());
    return std::max(0, metrics.horizontalAdvance(label->text()) - room.width());
}

int overflow(const QAbstractButton *button)
{
    // The frame and the style's margin on either side are no room for text.
    const QStyle *style = button->style();
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button) +
                      style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    return std::max(0, QFontMetrics(button->font()).horizontalAdvance(plainCaption(button->text())) -
                           (button->width() - 2 * frame));
}

struct WindowCase {
    const char *name;
    std::function<QWidget *(modRating &, const Services &)> open;
};

void PrintTo(const WindowCase &row, std::ostream *out)
{
    *out << row.name;
}

class CaptionTest : public testing::WidgetTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(CaptionTest, EveryCaptionFitsItsControl)
{
    // The face this run is meant for; a run that silently fell back to
    // another would prove nothing.
    if (const char *expected = std::getenv("QUORVIN_EXPECT_FACE")) {
        ASSERT_EQ(QFontInfo(QApplication::font()).family().toStdString(), expected);
    }

    modRating composer;
    composer.StoreFieldTags({u"Boats", u"", u"", u""});
    testing::FakeServices fakes;
    std::unique_ptr<QWidget> window(GetParam().open(composer, fakes.services()));
    window->setAttribute(Qt::WA_DeleteOnClose, false);

    int captions = 0;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().isEmpty())
            continue;
        ++captions;
        EXPECT_EQ(overflow(label), 0) << label->objectName().toStdString() << ": \"" << label->text().toStdString()
                                      << "\" in " << QFontInfo(label->font()).family().toStdString();
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->text().isEmpty())
            continue;
        ++captions;
        EXPECT_EQ(overflow(button), 0) << button->objectName().toStdString() << ": \""
                                       << button->text().toStdString() << "\"";
    }
    EXPECT_GT(captions, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, CaptionTest,
    ::testing::Values(WindowCase{"Main", [](modRating &c, const Services &s) { return new frmMain(c, s); }},
                      WindowCase{"Tags", [](modRating &c, const Services &) { return new frmTags(c); }},
                      WindowCase{"About", [](modRating &, const Services &s) { return new frmAbout(s); }},
                      WindowCase{"Update", [](modRating &, const Services &s) { return new frmUpdate(s); }}),
    [](const ::testing::TestParamInfo<WindowCase> &paramInfo) { return paramInfo.param.name; });

} // namespace
} // namespace quorvin
