#pragma once

#include "widgets/textbox/textbox.h"
#include "tests/support/widgettest.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRect>
#include <QScrollBar>
#include <QString>
#include <QTest>
#include <QTextCursor>
#include <QWidget>

#include <memory>
#include <ostream>
#include <type_traits>

// Texts in failures as text, not as the bytes of a QString.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace quorvin::testing {

// The three kinds of box: the single-line one, and the multi-line one
// wrapping its lines or scrolling sideways.
enum class Kind { Line, Wrapped, Unwrapped };

inline const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Line: return "LineBox";
    case Kind::Wrapped: return "Wrapped";
    case Kind::Unwrapped: return "Unwrapped";
    }
    return "";
}

inline void PrintTo(Kind kind, std::ostream *out)
{
    *out << kindName(kind);
}

// The scroll bars a multi-line box shows.
enum class Bars {
    // Each where it is needed, as Qt's boxes have them unless told.
    AsNeeded,
    // The vertical one always, as the keywords and description fields show
    // it; a wrapping box never needs the other.
    Vertical,
    // The horizontal one always and never the vertical one, as the tag
    // window's box has them.
    Horizontal,
};

// A multi-line box's size, wrapping and scroll bars.
struct Shape {
    int width = 265;
    int height = 81;
    bool wrap = true;
    Bars bars = Bars::AsNeeded;
};

// What Qt's boxes and ours hold, with lines parted by LF, where their
// cursor is and what they have selected: one way to ask any of the four.
inline QString textOf(const QWidget *box)
{
    if (const auto *ours = qobject_cast<const TextBox *>(box))
        return ours->text();
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->text();
    return qobject_cast<const QPlainTextEdit *>(box)->toPlainText();
}

inline qsizetype cursorOf(const QWidget *box)
{
    if (const auto *ours = qobject_cast<const TextBox *>(box))
        return ours->cursorPosition();
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->cursorPosition();
    return qobject_cast<const QPlainTextEdit *>(box)->textCursor().position();
}

inline QString selectedTextOf(const QWidget *box)
{
    if (const auto *ours = qobject_cast<const TextBox *>(box))
        return ours->selectedText();
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->selectedText();
    return qobject_cast<const QPlainTextEdit *>(box)->textCursor().selectedText().replace(QChar::ParagraphSeparator,
                                                                                          u'\n');
}

// What a user sees of an edit in a box: the text, where the cursor is and
// what is selected.
struct BoxState {
    QString text;
    qsizetype cursor = 0;
    QString selected;
    bool operator==(const BoxState &) const = default;
};

inline BoxState stateOf(const QWidget *box)
{
    return {textOf(box), cursorOf(box), selectedTextOf(box)};
}

inline void PrintTo(const BoxState &state, std::ostream *out)
{
    *out << '"' << state.text.toStdString() << "\", cursor " << state.cursor << ", selected \""
         << state.selected.toStdString() << '"';
}

// Qt's boxes given a text, a cursor and a selection as a program gives
// them. A line edit keeps a line break where a single-line field shows a
// blank: it is given the text as the field shows it.
inline void setQtText(QWidget *box, const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(box))
        line->setText(QString(text).replace(u'\n', u' '));
    else
        qobject_cast<QPlainTextEdit *>(box)->setPlainText(text);
}

// From `anchor` to `position`, the cursor at `position`.
inline void setQtSelection(QWidget *box, int anchor, int position)
{
    if (auto *line = qobject_cast<QLineEdit *>(box)) {
        if (anchor == position)
            line->setCursorPosition(position);
        else
            line->setSelection(anchor, position - anchor);
        return;
    }
    auto *plain = qobject_cast<QPlainTextEdit *>(box);
    QTextCursor cursor = plain->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(position, QTextCursor::KeepAnchor);
    plain->setTextCursor(cursor);
}

// One of our boxes and the Qt box it stands in for, side by side, given the
// same text, cursor and selection.
template <class Ours, class Theirs>
struct BoxPair {
    Ours *ours;
    Theirs *qt;

    void setText(const QString &text) const
    {
        ours->setText(text);
        setQtText(qt, text);
    }

    void setCursorPosition(int position) const
    {
        ours->setCursorPosition(position);
        setQtSelection(qt, position, position);
    }

    // `length` characters from `anchor` on, or back from it where it is
    // below zero; the cursor at the far end.
    void setSelection(int anchor, int length) const
    {
        ours->setSelection(anchor, length);
        setQtSelection(qt, anchor, anchor + length);
    }

    // Either of Qt's boxes, for a test that treats them alike.
    operator BoxPair<TextBox, QWidget>() const
        requires(!std::is_same_v<BoxPair, BoxPair<TextBox, QWidget>>)
    {
        return {ours, qt};
    }
};

using LinePair = BoxPair<LineBox, QLineEdit>;
using TextPair = BoxPair<TextBox, QPlainTextEdit>;
using AnyPair = BoxPair<TextBox, QWidget>;

// The four boxes: ours and Qt's, single- and multi-line.
struct FourBoxes {
    LinePair line;
    TextPair box;

    void setText(const QString &text) const
    {
        line.setText(text);
        box.setText(text);
    }

    void setSelection(int anchor, int length) const
    {
        line.setSelection(anchor, length);
        box.setSelection(anchor, length);
    }
};

// A window holding our boxes and the Qt boxes they stand in for, side by
// side: what a user does to one is done to the other, and both must end
// the same. Each box or pair goes on a row of its own, ours at the left and
// Qt's at the right, so none covers another where a real pointer goes.
class BoxWindowTest : public WidgetTest {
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

    LineBox *addLineBox(int width = 265) { return alone(new LineBox(window.get()), {width, lineHeight}); }

    TextBox *addTextBox(const Shape &shape = {})
    {
        return shaped(alone(new TextBox(window.get()), {shape.width, shape.height}), shape);
    }

    // A single-line box, or a multi-line one wrapping as the kind says.
    TextBox *addBox(Kind kind, const Shape &shape = {})
    {
        if (kind == Kind::Line)
            return addLineBox(shape.width);
        return addTextBox(withWrap(shape, kind));
    }

    // Somewhere else for the focus to be: a plain line edit.
    QLineEdit *addOther() { return alone(new QLineEdit(window.get()), {100, lineHeight}); }

    // Beside Qt's line edit, or a class of the test's own made from it.
    template <class Theirs = QLineEdit>
    BoxPair<LineBox, Theirs> addLinePair(int width = 265)
    {
        auto *ours = new LineBox(window.get());
        return sideBySide(ours, {width, lineHeight}, new Theirs(window.get()), {width, lineHeight});
    }

    TextPair addTextPair(const Shape &shape = {})
    {
        const QSize size(shape.width, shape.height);
        auto *ours = shaped(new TextBox(window.get()), shape);
        return sideBySide(ours, size, shaped(new QPlainTextEdit(window.get()), shape), size);
    }

    FourBoxes addFourBoxes(const Shape &multiLine = {})
    {
        const LinePair line = addLinePair(multiLine.width);
        return {line, addTextPair(multiLine)};
    }

    // Our box of a kind beside Qt's of the same kind.
    AnyPair addPair(Kind kind, const Shape &shape = {})
    {
        if (kind == Kind::Line)
            return addLinePair(shape.width);
        return addTextPair(withWrap(shape, kind));
    }

    // Our box of a kind beside Qt's plain text box, wrapping as ours does:
    // what Qt's line edit cannot tell a screen reader, its plain text box
    // can.
    BoxPair<TextBox, QPlainTextEdit> addBesidePlainText(Kind kind, const Shape &shape = {})
    {
        const Shape wrapping = withWrap(shape, kind);
        TextBox *ours = kind == Kind::Line ? new LineBox(window.get()) : shaped(new TextBox(window.get()), wrapping);
        const QSize size(shape.width, shape.height);
        return sideBySide(ours, kind == Kind::Line ? QSize(shape.width, lineHeight) : size,
                          shaped(new QPlainTextEdit(window.get()), wrapping), size);
    }

    // Shown and active, so keys reach the boxes; where no window manager
    // hands out the focus, the window takes it itself.
    void show()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // A face that has Hebrew and Arabic letters, whatever the platform
    // would pick.
    void useFaceWithHebrewAndArabic()
    {
        window->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        const QFontMetrics metrics(window->font());
        ASSERT_TRUE(metrics.inFontUcs4(U'ש') && metrics.inFontUcs4(U'م')) << "no Hebrew or Arabic in the face";
    }

    std::unique_ptr<QWidget> window;

private:
    // A single-line box is as tall as the fields that are one.
    static constexpr int lineHeight = 19;
    static constexpr int margin = 10;

    static Shape withWrap(Shape shape, Kind kind)
    {
        shape.wrap = kind == Kind::Wrapped;
        return shape;
    }

    // The top of the next row down, as tall as the tallest box on it.
    int nextRow(int height)
    {
        const int top = m_nextTop;
        m_nextTop += height + margin;
        return top;
    }

    template <class Box>
    Box *placed(Box *box, const QRect &geometry)
    {
        box->setGeometry(geometry);
        window->resize(qMax(window->width(), geometry.right() + 1 + margin),
                       qMax(window->height(), geometry.bottom() + 1 + margin));
        return box;
    }

    template <class Box>
    Box *alone(Box *box, const QSize &size)
    {
        return placed(box, QRect(QPoint(margin, nextRow(size.height())), size));
    }

    // Ours is made before Qt's, in a statement of its own (the order of a
    // call's arguments is the compiler's), so ours comes first in the focus
    // chain and takes the focus when the window is shown.
    template <class Ours, class Theirs>
    BoxPair<Ours, Theirs> sideBySide(Ours *ours, const QSize &ourSize, Theirs *qt, const QSize &qtSize)
    {
        const int top = nextRow(qMax(ourSize.height(), qtSize.height()));
        placed(ours, QRect(QPoint(margin, top), ourSize));
        placed(qt, QRect(QPoint(2 * margin + ourSize.width(), top), qtSize));
        return {ours, qt};
    }

    static TextBox *shaped(TextBox *box, const Shape &shape)
    {
        box->setLineWrap(shape.wrap);
        setBars(box, shape.bars);
        return box;
    }

    static QPlainTextEdit *shaped(QPlainTextEdit *box, const Shape &shape)
    {
        box->setLineWrapMode(shape.wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        setBars(box, shape.bars);
        return box;
    }

    static void setBars(QAbstractScrollArea *box, Bars bars)
    {
        if (bars == Bars::AsNeeded)
            return;
        box->setVerticalScrollBarPolicy(bars == Bars::Vertical ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        if (bars == Bars::Horizontal)
            box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }

    int m_nextTop = margin;
};

} // namespace quorvin::testing
