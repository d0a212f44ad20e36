#include "windows/tags/frmtags.h"
#include "compose/modrating.h"
#include "widgets/textbox/textbox.h"
#include "tests/support/screenreader.h"
#include "tests/support/widgettest.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#ifdef _WIN32
#include <windows.h>
#endif

namespace quorvin {
namespace {

class TagWindowTest : public testing::WidgetTest {
protected:
    void open(const TagFields &fields)
    {
        composer.StoreFieldTags(fields);
        window = new frmTags(composer);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        box = window->findChild<TextBox *>(QStringLiteral("txtMetaTags"));
        ASSERT_NE(box, nullptr);
    }

    void TearDown() override
    {
        if (window)
            pressOk();
        WidgetTest::TearDown();
    }

    void pressOk()
    {
        QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QStringList shownLines() const { return testing::linesAsRead(box); }

    modRating composer;
    QPointer<frmTags> window;
    TextBox *box = nullptr;
};

const QString contentType = QStringLiteral(R"(<META http-equiv="content-type" content="text/html; charset=iso-8859-1">)");
const QString generator = QStringLiteral(R"(<META name="generator" content="Orrinvale's Quorvin">)");

TEST_F(TagWindowTest, ShowsTheBlockLineForLineWithTheFocusInTheBox)
{
    open({u"Boats", u"boat,\r\nsail", u"About boats.", u"Ann Lee"});

    // Eleven lines, the keywords line broken in two where it was typed so,
    // and no line break after the last.
    EXPECT_EQ(shownLines(), QStringList({
                                "<HTML>",
                                "<HEAD>",
                                "<TITLE>Boats</TITLE>",
                                contentType,
                                generator,
                                R"(<META name="author" content="Ann Lee">)",
                                R"(<META name="description" content="About boats.">)",
                                R"(<META name="keywords" content="boat,)",
                                R"(sail">)",
                                R"(<META name="title" content="Boats">)",
                                "</HEAD>",
                                "</HTML>",
                            }));
    EXPECT_EQ(QApplication::focusWidget(), box);
}

// The box keeps the designed height, and its lines the design's spacing:
// all 11 lines of a full block are in view, also at twice the scale (the
// test runs once more with QT_SCALE_FACTOR=2).
TEST_F(TagWindowTest, AllElevenLinesOfAFullBlockAreInView)
{
    open({u"Boats", u"boat", u"About boats.", u"Ann Lee"});

    ASSERT_EQ(shownLines().size(), 11);
    EXPECT_EQ(box->topLine(), 0);
    for (int line = 0; line < 11; ++line)
        EXPECT_TRUE(box->viewport()->rect().contains(box->lineRect(line))) << "line " << line;
    EXPECT_EQ(box->geometry(), QRect(8, 48, 425, 161));
    // Nothing is left to scroll to, so no key or wheel moves the first line away.
    EXPECT_EQ(box->verticalScrollBar()->maximum(), 0);
}

TEST_F(TagWindowTest, SelectAllAndCopyGiveTheWholeBlock)
{
    open({u"Boats", u"", u"", u""});

    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);

    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringList({"<HTML>", "<HEAD>", "<TITLE>Boats</TITLE>", contentType, generator,
                           R"(<META name="title" content="Boats">)", "</HEAD>", "</HTML>"})
                  .join(QLatin1Char('\n')));
}

TEST_F(TagWindowTest, LongKeywordsStayOnOneLineAndScrollSideways)
{
    open({u"", std::u16string(3000, u'k'), u"", u""});

    const QString keywords = QString(3000, QLatin1Char('k'));
    EXPECT_EQ(shownLines().value(4), QStringLiteral("<META name=\"keywords\" content=\"") + keywords + QStringLiteral("\">"));
    EXPECT_EQ(shownLines().value(5), QStringLiteral("</HEAD>"));
    EXPECT_GT(box->horizontalScrollBar()->maximum(), 0);
}

// The box's pixels in the colour a selection has in an active window.
int highlightedPixels(TextBox *box)
{
    const QImage image = box->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRgb highlight = box->palette().color(QPalette::Active, QPalette::Highlight).rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == highlight;
    return count;
}

// A user who selected the block and then moved to OK or to another window
// still sees the selection, drawn as it was. Windows' scheme, unlike the one
// these tests run with, gives inactive windows a highlight that hardly shows.
TEST_F(TagWindowTest, SelectionStaysVisibleWhenTheBoxLosesTheFocus)
{
    const QPalette before = QApplication::palette();
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    QPalette scheme = before;
    scheme.setColor(QPalette::Inactive, QPalette::Highlight, scheme.color(QPalette::Inactive, QPalette::Window));
    QApplication::setPalette(scheme);
    open({u"Boats", u"boat", u"About boats.", u"Ann Lee"});
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Tab);
    ASSERT_FALSE(box->hasFocus());
    // Without the focus the box draws no cursor, which would cover a few of
    // the selection's pixels when it blinks on.
    const int selected = highlightedPixels(box);
    EXPECT_GT(selected, 0) << "with the focus on OK";

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    ASSERT_FALSE(window->isActiveWindow());
    EXPECT_EQ(highlightedPixels(box), selected) << "with another window active";
}

class TagWindowKeyTest : public TagWindowTest, public ::testing::WithParamInterface<testing::OkKeyCase> {};

TEST_P(TagWindowKeyTest, KeyOnTheFocusedOkButton)
{
    open({u"Boats", u"", u"", u""});
    QTest::keyClick(box, Qt::Key_Tab);
    QWidget *ok = window->findChild<QPushButton *>(QStringLiteral("Command1"));
    ASSERT_EQ(QApplication::focusWidget(), ok);

    QTest::keyClick(ok, GetParam().key, GetParam().modifiers);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(window.isNull(), GetParam().closes);
}

INSTANTIATE_TEST_SUITE_P(TagWindow, TagWindowKeyTest, testing::okKeyCases, testing::okKeyName);

// Its back colour is the system scheme's inactive window border: on Windows
// the system's own (GetSysColor), elsewhere what the desktop's style gives
// as the window colour of inactive windows.
TEST_F(TagWindowTest, BackColourFollowsTheSystemScheme)
{
    const QPalette before = QApplication::palette();
    QPalette scheme = before;
    scheme.setColor(QPalette::Inactive, QPalette::Window, QColor(1, 2, 3));
    QApplication::setPalette(scheme);
    open({u"Boats", u"", u"", u""});

    EXPECT_TRUE(window->autoFillBackground());
#ifdef _WIN32
    const COLORREF border = GetSysColor(COLOR_INACTIVEBORDER);
    EXPECT_EQ(window->palette().color(window->backgroundRole()),
              QColor(GetRValue(border), GetGValue(border), GetBValue(border)));
#else
    EXPECT_EQ(window->palette().color(window->backgroundRole()), QColor(1, 2, 3));
#endif
    QApplication::setPalette(before);
}

TEST_F(TagWindowTest, OkUnloadsTheWindow)
{
    open({u"Boats", u"", u"", u""});

    pressOk();

    EXPECT_TRUE(window.isNull());
}

} // namespace
} // namespace quorvin
