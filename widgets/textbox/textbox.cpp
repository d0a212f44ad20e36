/*
 * The widget side of the text box: a QAbstractScrollArea that owns an EditModel and one TextView,
 * with the view chosen by the constructor (a PageView for the multi-line box, a LineView for
 * LineBox). Changes to spacing, margins, wrapping, size, font or style all go through relayout,
 * which waits while the box is hidden and runs on the next show. Each change the model emits
 * reaches the view through modelChanged. Edits made through edit pass tryInsert, which turns a
 * failed allocation into a message. Four timers (blink, layout in pieces, triple click,
 * auto-scroll) share timerEvent, told apart by id.
 */
#include "widgets/textbox/textbox.h"

#include "widgets/textbox/lineview.h"
#include "widgets/textbox/pageview.h"
#include "widgets/textbox/textboxaccessible.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QStyleHints>

#include <new>

namespace quorvin {

TextBox::TextBox(QWidget *parent) : TextBox(LineRule::Lines, UndoSteps::PlainText, parent)
{
    // The box is still hidden here, so the relayout that setView asks for is only marked pending
    // until the first show.
    setView(std::make_unique<PageView>(*this));
}

// Sets no view: each constructor that delegates here installs one with setView before the box is
// used.
TextBox::TextBox(LineRule rule, UndoSteps steps, QWidget *parent)
    : QAbstractScrollArea(parent), m_model(rule, steps)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setAttribute(Qt::WA_MacShowFocusRect);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAcceptDrops(true);
    setBackgroundRole(QPalette::Base);
    connect(&m_model, &EditModel::changed, this, &TextBox::modelChanged);
    announceChanges(this);
}

TextBox::~TextBox() = default;

void TextBox::setView(std::unique_ptr<TextView> view)
{
    // Replacing the view drops the old one and lays the text out again for the new one.
    m_view = std::move(view);
    relayout();
}

LineBox::LineBox(QWidget *parent) : TextBox(LineRule::OneLine, UndoSteps::LineEdit, parent)
{
    setView(std::make_unique<LineView>(*this));
}

void TextBox::setLineWrap(bool wrap)
{
    if (m_wrap == wrap)
        return;
    m_wrap = wrap;
    relayout();
}

void TextBox::setLineSpacing(int pixels)
{
    m_spacing = qMax(0, pixels);
    relayout();
}

void TextBox::setTextTopMargin(int pixels)
{
    m_topMargin = qMax(0, pixels);
    relayout();
}

void TextBox::setLinesInView(int lines)
{
    m_linesInView = qMax(0, lines);
    relayout();
}

void TextBox::relayout()
{
    if (!isVisible()) {
        m_relayoutPending = true;
        return;
    }
    m_relayoutPending = false;
    m_view->relayout();
}

void TextBox::showEvent(QShowEvent *event)
{
    // The pending layout is done before the base class shows the box, so the first paint sees
    // lines that match the current settings.
    if (m_relayoutPending)
        relayout();
    QAbstractScrollArea::showEvent(event);
}

// Everything a change of the model moves in the box follows it here, in
// one order: the view and its layout, what is in view, the cursor's blink.
void TextBox::modelChanged(const TextChange &change)
{
    m_view->follow(change);
    if (change.reveal)
        m_view->reveal();
    // restartBlinking turns the cursor on, so after any change it shows at once rather than
    // partway through a blink.
    restartBlinking();
    viewport()->update();
    updateMicroFocus();
}

void TextBox::setText(const QString &text)
{
    TextFragment fragment = m_model.prepare(text);
    // The cursor is measured on the prepared fragment, not on the string passed in. For example,
    // "abc" with endsAfterSetText true puts the cursor at 3.
    const qsizetype cursor = endsAfterSetText() ? fragment.length() : 0;
    m_model.setText(std::move(fragment), cursor);
}

void TextBox::setCrLfText(std::u16string text)
{
    TextFragment fragment = TextFragment::fromCrLf(std::move(text));
    const qsizetype cursor = endsAfterSetText() ? fragment.length() : 0;
    m_model.setText(std::move(fragment), cursor);
}

void TextBox::clear()
{
    // Clearing always leaves the cursor at 0, whatever endsAfterSetText says.
    m_model.setText(TextFragment(), 0);
}

void TextBox::edit(qsizetype from, qsizetype to, const QString &text, EditKind kind)
{
    tryInsert(from, to, text, kind);
}

// A text that memory cannot hold leaves the box as it was, and says so.
bool TextBox::tryInsert(qsizetype from, qsizetype to, const QString &text, EditKind kind)
{
    // Inserting nothing is no edit: it must not cost the redo history.
    if (from == to && text.isEmpty())
        return false;
    try {
        m_model.replace(from, to, text, kind);
        return true;
    } catch (const std::bad_alloc &) {
        // The message gives the length of the text that failed to go in, with digits grouped by
        // the locale through %L1.
        QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                        tr("This text is %L1 characters long: too long to hold.").arg(text.size()),
                        QMessageBox::Ok, this);
        box.exec();
        return false;
    }
}

void TextBox::insert(const QString &text)
{
    // With no selection, start and end are both the cursor, so the text goes in at the cursor.
    edit(selectionStart(), selectionEnd(), text, EditKind::Other);
}

QString TextBox::selectedText() const
{
    return m_model.text().text(selectionStart(), selectionEnd());
}

void TextBox::setCursorPosition(qsizetype position)
{
    moveCursor(position, false);
}

void TextBox::setSelection(qsizetype start, qsizetype length)
{
    // The anchor goes at start and the cursor at start + length, so a negative length leaves the
    // cursor before the anchor.
    m_model.select(start, start + length);
}

void TextBox::selectAll()
{
    // Qt's plain text box selects everything where the view stands; a line
    // edit shows its cursor at the end. Only keys copy it to the X
    // selection: tabbing into a line edit or its menu's Select All never do.
    m_model.select(0, m_model.length(), revealsSelectAll());
}

void TextBox::deselect()
{
    // Moving the cursor to where it already is, without keeping the anchor, collapses the
    // selection there.
    moveCursor(m_model.cursor(), false);
}

void TextBox::undo()
{
    m_model.undo();
}

void TextBox::redo()
{
    m_model.redo();
}

void TextBox::copy() const
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TextBox::cut()
{
    // The text is copied before it is deleted; with nothing selected, both steps do nothing.
    copy();
    deleteSelection();
}

void TextBox::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    // With nothing to paste, Qt's plain text box keeps the selection.
    if (!text.isEmpty())
        edit(selectionStart(), selectionEnd(), text, EditKind::Paste);
}

void LineBox::paste()
{
    // With nothing to paste, a line edit takes the selection out.
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard with a selection inserts an empty string, which removes the selection.
    // With no selection there is nothing to do, and tryInsert would refuse the empty edit anyway.
    if (!text.isEmpty() || hasSelectedText())
        insert(text);
}

void TextBox::deleteSelection()
{
    if (hasSelectedText())
        edit(selectionStart(), selectionEnd(), QString(), EditKind::Other);
}

void TextBox::copyToSelectionClipboard() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // Only platforms whose clipboard has a selection buffer get a copy there; elsewhere this does
    // nothing.
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

void TextBox::moveCursor(qsizetype position, bool keepAnchor, EditKind kind)
{
    // keepAnchor extends the selection from the existing anchor; otherwise both ends land on
    // position.
    m_model.select(keepAnchor ? m_model.anchor() : position, position, true, kind);
}

void TextBox::restartBlinking()
{
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    m_cursorOn = true;
    // The flash time covers a whole on-and-off cycle, so the cursor toggles every half of it: 1000
    // ms toggles every 500 ms. A time under 2 ms, including 0, stops the timer and leaves the
    // cursor on.
    if (hasFocus() && flashTime >= 2)
        m_blinkTimer.start(flashTime / 2, this);
    else
        m_blinkTimer.stop();
}

TextBox::Span TextBox::paragraphAt(qsizetype position) const
{
    const TextStore &text = m_model.text();
    // The position is clamped first, so any value outside the text still finds the first or last
    // paragraph.
    const qsizetype paragraph = text.paragraphAt(clamp(position));
    return {text.paragraphStart(paragraph), text.paragraphEnd(paragraph)};
}

void TextBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    m_view->paint(painter, event->rect());
}

bool TextBox::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // The box has first claim on what it does with a key, before any
        // shortcut of its window: whatever its table binds, and what types.
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier
                           || modifiers == Qt::KeypadModifier;
        // Qt gives every key that is not a character a code from Key_Escape up. A plain or shifted
        // key below it types a character, so the box claims it before any window shortcut can.
        if (bindingFor(key, m_view->multiLine()) || (plain && key->key() < Qt::Key_Escape)) {
            key->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

QSize LineBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int height = qMax(metrics.height(), 14) + 2 * lineEditVerticalMargin;
    // The hint is seventeen widths of 'x' wide and at least 14 pixels of text tall, plus the
    // margins; the style then adds its frame around that.
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * lineEditHorizontalMargin;
    const QStyleOptionFrame option = lineEditFrame(this);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize LineBox::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    const int height = metrics.height() + 2 * lineEditVerticalMargin;
    const int width = metrics.maxWidth() + 2 * lineEditHorizontalMargin;
    const QStyleOptionFrame option = lineEditFrame(this);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

bool LineBox::event(QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        // The frame and panel of a line edit, drawn as Qt draws them.
        QPainter painter(this);
        QStyleOptionFrame option = lineEditFrame(this);
        option.state |= QStyle::State_Sunken;
        option.features = QStyleOptionFrame::None;
        style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
        // Returning true keeps the scroll area from painting its own frame over the panel; the
        // text itself is painted on the viewport by paintEvent.
        return true;
    }
    return TextBox::event(event);
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The base class runs first, so the viewport has its new size before the view lays out to it.
    relayout();
}

void TextBox::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        relayout();
        break;
    case QEvent::LayoutDirectionChange:
        // A change of direction only invalidates the view and repaints it, with no full relayout.
        m_view->invalidate();
        viewport()->update();
        break;
    case QEvent::ActivationChange:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
        viewport()->update();
        break;
    default:
        break;
    }
}

void TextBox::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_cursorOn = !m_cursorOn;
        // Only the cursor's rectangle is repainted, grown by 2 pixels to each side and 1 pixel
        // above and below.
        viewport()->update(cursorRect().adjusted(-2, -1, 2, 1));
    } else if (event->timerId() == m_layoutTimer.timerId()) {
        // layOutSome returns false once nothing is left to lay out, and the timer stops until it
        // is started again.
        if (!m_view->layOutSome())
            m_layoutTimer.stop();
    } else if (event->timerId() == m_tripleClickTimer.timerId()) {
        // This timer does no work when it fires: it is stopped so that it no longer counts as
        // running.
        m_tripleClickTimer.stop();
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        autoScroll();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void TextBox::scrollContentsBy(int, int)
{
    // The offsets are ignored: the view is told only that the contents scrolled.
    m_view->scrolled();
}

} // namespace quorvin
