#include "windows/tags/frmtags.h"
#include "compose/modrating.h"
#include "widgets/textconv.h"
#include "tests/support/widgettest.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace quorvin {
namespace {

class TagWindowTest : public testing::WidgetTest {
protected:
    void open(const TagFields &fields)
    {
        composer.StoreFieldTags(fields);
        window = new frmTags(composer);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        box = window->findChild<QPlainTextEdit *>(QStringLiteral("txtMetaTags"));
        ASSERT_NE(box, nullptr);
    }

    void TearDown() override
    {
        if (window)
            QTest::mouseClick(window->findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
        WidgetTest::TearDown();
    }

    // The block as the user should see and copy it: one line per line of the
    // block, with the box's own line breaks.
    QStringList expectedLines()
    {
        return toQString(composer.AssembleTagBlock()).split(QStringLiteral("\r\n"));
    }

    QStringList shownLines() const
    {
        QStringList lines;
        for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next())
            lines << block.text();
        return lines;
    }

    modRating composer;
    QPointer<frmTags> window;
    QPlainTextEdit *box = nullptr;
};

TEST_F(TagWindowTest, ShowsTheBlockLineForLineWithTheFocusInTheBox)
{
    open({u"Boats", u"boat,\r\nsail", u"About boats.", u"Ann Lee"});

    const QStringList expected = expectedLines();
    ASSERT_EQ(expected.size(), 12); // eleven lines, the keywords line broken in two
    EXPECT_EQ(shownLines(), expected);
    EXPECT_EQ(shownLines().last(), QStringLiteral("</HTML>"));
    EXPECT_EQ(QApplication::focusWidget(), box);
}

TEST_F(TagWindowTest, SelectAllAndCopyGiveTheWholeBlock)
{
    open({u"Boats", u"", u"", u""});

    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);

    EXPECT_EQ(QApplication::clipboard()->text(), expectedLines().join(QLatin1Char('\n')));
}

TEST_F(TagWindowTest, LongKeywordsStayOnOneLineAndScrollSideways)
{
    open({u"", std::u16string(3000, u'k'), u"", u""});

    const QTextBlock keywords = box->document()->findBlockByNumber(4);
    ASSERT_TRUE(keywords.text().startsWith(QStringLiteral("<META name=\"keywords\"")));
    EXPECT_EQ(keywords.layout()->lineCount(), 1);
    EXPECT_GT(box->horizontalScrollBar()->maximum(), 0);
}

TEST_F(TagWindowTest, EditingTheBoxLeavesTheComposerAlone)
{
    open({u"Boats", u"", u"", u""});
    const std::u16string before = composer.AssembleTagBlock();

    QTest::keyClicks(box, QStringLiteral("typed over"));

    EXPECT_TRUE(box->toPlainText().contains(QStringLiteral("typed over")));
    EXPECT_EQ(composer.AssembleTagBlock(), before);
}

} // namespace
} // namespace quorvin
