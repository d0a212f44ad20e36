// What the mouse and the keys do to a box's selection, beside Qt's own
// boxes: triple clicks, a paste with nothing to paste, inserting nothing.
// What needs a real X server is in test_textboxx11.cpp.
#include "widgets/textbox/textbox.h"
#include "tests/support/widgettest.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <vector>

// Failures show the text itself.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace quorvin {
namespace {

class MouseTest : public testing::WidgetTest {
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(600, 400);
    }

    void TearDown() override
    {
        window.reset();
        WidgetTest::TearDown();
    }

    template <class Box>
    Box *add(const QRect &geometry)
    {
        auto *box = new Box(window.get());
        box->setGeometry(geometry);
        if (auto *area = qobject_cast<QAbstractScrollArea *>(box); area && !qobject_cast<LineBox *>(box))
            area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        return box;
    }

    void show()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    std::unique_ptr<QWidget> window;
};

void setQtCursor(QPlainTextEdit *box, int anchor, int position)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

QString qtSelection(const QPlainTextEdit *box)
{
    return box->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n');
}

// Pasting with nothing on the clipboard does to a selection what Qt's box
// of the same kind does: a line edit takes it out, the plain text box keeps
// it.
TEST_F(MouseTest, PasteWithNothingToPasteDoesAsQtsBoxOfTheSameKind)
{
    const QString text = QStringLiteral("sailing boats");
    auto *line = add<LineBox>({10, 10, 265, 19});
    auto *qtLine = add<QLineEdit>({300, 10, 265, 19});
    auto *box = add<TextBox>({10, 40, 265, 81});
    auto *qtBox = add<QPlainTextEdit>({300, 40, 265, 81});
    show();
    line->setText(text);
    qtLine->setText(text);
    box->setText(text);
    qtBox->setPlainText(text);
    line->setSelection(8, 5);
    qtLine->setSelection(8, 5);
    box->setSelection(8, 5);
    setQtCursor(qtBox, 8, 13);

    for (const bool cleared : {true, false}) {
        SCOPED_TRACE(cleared ? "nothing on the clipboard" : "an empty text on it");
        if (cleared)
            QGuiApplication::clipboard()->clear();
        else
            QGuiApplication::clipboard()->setText(QString());
        for (QWidget *each : {static_cast<QWidget *>(line), static_cast<QWidget *>(qtLine),
                              static_cast<QWidget *>(box), static_cast<QWidget *>(qtBox)})
            QTest::keyClick(each, Qt::Key_V, Qt::ControlModifier);

        EXPECT_EQ(line->text(), qtLine->text());
        EXPECT_EQ(line->selectedText(), qtLine->selectedText());
        EXPECT_EQ(box->text(), qtBox->toPlainText());
        EXPECT_EQ(box->selectedText(), qtSelection(qtBox));
        // The two kinds do part ways here.
        EXPECT_NE(line->text(), box->text());
    }
}

// Inserting nothing where nothing is selected, as a middle click with
// nothing in PRIMARY does, is no edit: no change is told, and what could be
// redone still can.
TEST_F(MouseTest, AnEmptyInsertIsNoEdit)
{
    for (TextBox *box : {static_cast<TextBox *>(add<LineBox>({10, 10, 265, 19})), add<TextBox>({10, 40, 265, 81})}) {
        box->insert(QStringLiteral("boats"));
        box->undo();
        ASSERT_TRUE(box->isRedoAvailable());
        QSignalSpy changes(box, &TextBox::textChanged);

        box->insert(QString());

        EXPECT_EQ(changes.count(), 0);
        EXPECT_TRUE(box->isRedoAvailable());
        box->redo();
        EXPECT_EQ(box->text(), QStringLiteral("boats"));
    }
}

void tripleClick(QWidget *widget, const QPoint &point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
}

// A triple click selects the paragraph with its line break, as in Qt's
// plain text box (the last has none), and all of a single-line box, as in
// Qt's line edit.
TEST_F(MouseTest, TripleClickSelectsTheParagraphWithItsLineBreak)
{
    const QString text = QStringLiteral("sailing boats\nnorth coast\nsummer");
    auto *line = add<LineBox>({10, 10, 265, 19});
    auto *qtLine = add<QLineEdit>({300, 10, 265, 19});
    auto *box = add<TextBox>({10, 40, 265, 81});
    auto *qtBox = add<QPlainTextEdit>({300, 40, 265, 81});
    show();
    line->setText(text);
    qtLine->setText(line->text());
    box->setText(text);
    qtBox->setPlainText(text);

    for (const int paragraph : {0, 14, 26}) {
        const QPoint point = box->positionRect(paragraph + 3).center();
        tripleClick(box->viewport(), point);
        tripleClick(qtBox->viewport(), point);
        EXPECT_EQ(box->selectedText(), qtSelection(qtBox)) << "paragraph " << paragraph;
        EXPECT_EQ(box->cursorPosition(), qtBox->textCursor().position()) << "paragraph " << paragraph;
    }
    EXPECT_EQ(box->selectedText(), QStringLiteral("summer"));

    // A line edit drops its selection with the focus: each is read before
    // the other is clicked.
    const QPoint point = line->positionRect(3).center();
    tripleClick(line->viewport(), point);
    const QString ours = line->selectedText();
    tripleClick(qtLine, point + line->viewport()->pos());
    EXPECT_EQ(ours, qtLine->selectedText());
    EXPECT_EQ(ours, line->text());
}

} // namespace
} // namespace quorvin
