#include "widgets/textbox/textbox.h"

#include "widgets/textbox/textboxaccessible.h"
#include "widgets/textbox/visuallines.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <cmath>

namespace quorvin {
namespace {

// A line edit leaves this much room around its text inside its frame.
constexpr int lineEditHorizontalMargin = 2;
constexpr int lineEditVerticalMargin = 1;

} // namespace

struct TextBox::CachedLayout {
    int from;
    int to;
    std::unique_ptr<QTextLayout> layout;
};

TextBox::TextBox(QWidget *parent) : TextBox(LineRule::Lines, parent) {}

TextBox::TextBox(LineRule rule, QWidget *parent) : QAbstractScrollArea(parent), m_buffer(rule)
{
    setUp();
}

TextBox::~TextBox() = default;

void TextBox::setUp()
{
    installTextBoxAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setAttribute(Qt::WA_MacShowFocusRect);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAcceptDrops(true);
    setBackgroundRole(QPalette::Base);
    if (isSingleLine()) {
        setFrameStyle(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The line edit's panel, drawn on the box itself, shows through.
        viewport()->setAutoFillBackground(false);
        setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    } else {
        m_lines = std::make_unique<VisualLines>(m_buffer);
        setInputMethodHints(Qt::ImhMultiLine);
        horizontalScrollBar()->setSingleStep(20);
    }
    relayout();
}

LineBox::LineBox(QWidget *parent) : TextBox(LineRule::OneLine, parent) {}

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

void TextBox::fitPitch()
{
    m_pitch = m_designPitch;
    if (m_linesInView < 2 || isSingleLine())
        return;
    // The last line needs its whole face below the others' pitches.
    const int room = viewport()->height() - m_topMargin - m_face;
    const int fitting = room / (m_linesInView - 1);
    if (fitting < m_pitch)
        m_pitch = qMax(fitting, m_closestPitch);
}

// Takes the face's measures and lays everything out again.
void TextBox::relayout()
{
    const QFontMetrics metrics(font());
    m_ascent = metrics.ascent();
    m_height = metrics.height();
    const auto sample = oneLineLayout(u"x", font());
    QTextLine line = sample->lineAt(0);
    const int face = static_cast<int>(std::ceil(line.ascent() + line.descent()));
    line.setLeadingIncluded(true);
    // The face's own distance between lines is the one Qt's plain text box uses.
    const int natural = static_cast<int>(std::ceil(line.height()));
    m_face = face;
    m_designPitch = m_spacing > 0 ? qMax(m_spacing, face) : natural;
    m_closestPitch = qMin(m_designPitch, metrics.capHeight() + metrics.descent() + 1);
    m_cursorWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    updateGeometries();
}

// A single-line box is measured and drawn as Qt measures and draws a line edit.
QStyleOptionFrame TextBox::lineEditFrame() const
{
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    return option;
}

void TextBox::updateGeometries()
{
    fitPitch();
    // Before anything below measures text with layouts of the old face.
    invalidateLayouts();
    if (isSingleLine()) {
        const QStyleOptionFrame option = lineEditFrame();
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        setViewportMargins(contents.left(), contents.top(), width() - contents.right() - 1,
                           height() - contents.bottom() - 1);
        // Text set before the box had its size is shown from where it fits.
        ensureCursorVisible();
    } else {
        m_lines->setFormat(font(), m_wrap ? viewport()->width() - 2 * sideMargin : 0);
        scheduleLayout();
    }
    updateScrollBars();
    viewport()->update();
}

// Text, preedit, face or direction changed: no laid out line can be used again.
void TextBox::invalidateLayouts()
{
    m_layouts.clear();
}

void TextBox::scheduleLayout()
{
    if (m_lines)
        m_layoutTimer.start(0, this);
}

int TextBox::visibleLines() const
{
    return qMax(1, (viewport()->height() - m_topMargin) / m_pitch);
}

int TextBox::textWidth() const
{
    return viewport()->width() - 2 * lineEditHorizontalMargin;
}

int TextBox::topLine() const
{
    if (!m_lines)
        return 0;
    const int paragraph = qMin(m_topParagraph, m_buffer.paragraphCount() - 1);
    return m_lines->firstLineOf(paragraph) + m_topInParagraph;
}

void TextBox::setTopLine(int line)
{
    line = qBound(0, line, qMax(0, m_lines->count() - 1));
    m_lines->line(line);
    line = qBound(0, line, qMax(0, m_lines->count() - 1));
    m_lines->locate(line, &m_topParagraph, &m_topInParagraph);
    updateScrollBars();
    viewport()->update();
}

void TextBox::updateScrollBars()
{
    if (!m_lines)
        return;
    m_syncingScrollBars = true;
    QScrollBar *vertical = verticalScrollBar();
    const int visible = visibleLines();
    vertical->setRange(0, qMax(0, m_lines->count() - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    vertical->setValue(topLine());
    QScrollBar *horizontal = horizontalScrollBar();
    if (m_wrap) {
        horizontal->setRange(0, 0);
    } else {
        const int content = static_cast<int>(std::ceil(m_lines->widest())) + 2 * sideMargin + m_cursorWidth;
        horizontal->setRange(0, qMax(0, content - viewport()->width()));
        horizontal->setPageStep(viewport()->width());
    }
    m_syncingScrollBars = false;
}

void TextBox::scrollContentsBy(int, int dy)
{
    if (m_syncingScrollBars)
        return;
    if (dy != 0 && m_lines)
        m_lines->locate(verticalScrollBar()->value(), &m_topParagraph, &m_topInParagraph);
    viewport()->update();
}


void TextBox::setText(const QString &text)
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    const QString removed = QAccessible::isActive() ? m_buffer.text() : QString();
    const TextChange change = m_buffer.setText(text);
    if (isSingleLine())
        m_buffer.setSelection(m_buffer.length(), m_buffer.length());
    m_first = 0;
    m_topParagraph = 0;
    m_topInParagraph = 0;
    if (m_lines)
        horizontalScrollBar()->setValue(0);
    changed(change, removed, QAccessible::isActive() ? m_buffer.text() : QString());
    cursorMoved(oldCursor, oldAnchor);
}

std::u16string TextBox::crLfText() const
{
    return withCrLf(m_buffer.text());
}

void TextBox::setCrLfText(std::u16string_view text)
{
    setText(fromCrLf(text));
}

void TextBox::clear()
{
    setText(QString());
}

void TextBox::edit(int from, int to, const QString &text, EditKind kind)
{
    // Inserting nothing is no edit: it must not cost the redo history.
    if (from == to && text.isEmpty())
        return;
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    const bool announce = QAccessible::isActive();
    const QString removed = announce ? m_buffer.text().mid(qMin(from, to), qAbs(to - from)) : QString();
    const TextChange change = m_buffer.replace(from, to, text, kind);
    changed(change, removed, announce ? m_buffer.text().mid(change.position, change.added) : QString());
    cursorMoved(oldCursor, oldAnchor);
}

void TextBox::changed(const TextChange &change, const QString &removed, const QString &added)
{
    if (m_lines) {
        m_lines->update(change);
        if (change.everything) {
            m_topParagraph = 0;
            m_topInParagraph = 0;
        } else if (change.paragraph < m_topParagraph) {
            m_topParagraph = qMax(change.paragraph, m_topParagraph + change.addedBreaks - change.removedBreaks);
        }
        m_topParagraph = qMin(m_topParagraph, m_buffer.paragraphCount() - 1);
        scheduleLayout();
    }
    invalidateLayouts();
    m_goalX = -1;
    if (QAccessible::isActive()) {
        if (!removed.isEmpty()) {
            QAccessibleTextRemoveEvent event(this, change.position, removed);
            QAccessible::updateAccessibility(&event);
        }
        if (!added.isEmpty()) {
            QAccessibleTextInsertEvent event(this, change.position, added);
            QAccessible::updateAccessibility(&event);
        }
    }
    emit textChanged();
}

void TextBox::insert(const QString &text)
{
    edit(selectionStart(), selectionEnd(), text, EditKind::Other);
}

void TextBox::insertLineBreak()
{
    if (!isSingleLine())
        edit(selectionStart(), selectionEnd(), QStringLiteral("\n"), EditKind::Typing);
}

QString TextBox::selectedText() const
{
    return m_buffer.text().mid(selectionStart(), selectionEnd() - selectionStart());
}

void TextBox::setCursorPosition(int position)
{
    moveCursor(position, false);
}

void TextBox::setSelection(int start, int length)
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    m_buffer.setSelection(start, start + length);
    m_goalX = -1;
    cursorMoved(oldCursor, oldAnchor);
}

void TextBox::selectAll()
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    m_buffer.setSelection(0, m_buffer.length());
    // Qt's plain text box selects everything where the view stands; a line
    // edit shows its cursor at the end. Only keys copy it to the X
    // selection: tabbing into a line edit or its menu's Select All never do.
    cursorMoved(oldCursor, oldAnchor, isSingleLine());
}

void TextBox::deselect()
{
    moveCursor(m_buffer.cursor(), false);
}

void TextBox::undo()
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    if (const auto change = m_buffer.undo()) {
        changed(*change, QString(), QString());
        cursorMoved(oldCursor, oldAnchor);
    }
}

void TextBox::redo()
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    if (const auto change = m_buffer.redo()) {
        changed(*change, QString(), QString());
        cursorMoved(oldCursor, oldAnchor);
    }
}

void TextBox::copy() const
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TextBox::cut()
{
    copy();
    deleteSelection();
}

void TextBox::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    // With nothing to paste, a line edit takes the selection out and Qt's
    // plain text box keeps it: each box does as its own kind does.
    if (!text.isEmpty() || (isSingleLine() && hasSelectedText()))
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
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}


void TextBox::moveCursor(int position, bool keepAnchor, bool keepGoal)
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    m_buffer.setSelection(keepAnchor ? oldAnchor : position, position);
    if (!keepGoal)
        m_goalX = -1;
    cursorMoved(oldCursor, oldAnchor);
}

void TextBox::cursorMoved(int oldCursor, int oldAnchor, bool showCursor)
{
    m_pageY = -1;
    if (showCursor)
        ensureCursorVisible();
    restartBlinking();
    viewport()->update();
    updateMicroFocus();
    const int cursor = m_buffer.cursor();
    const bool selectionMoved = qMin(oldCursor, oldAnchor) != selectionStart()
                                || qMax(oldCursor, oldAnchor) != selectionEnd();
    if (cursor != oldCursor) {
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(this, cursor);
            QAccessible::updateAccessibility(&event);
        }
        emit cursorPositionChanged();
    }
    if (selectionMoved) {
        if (QAccessible::isActive()) {
            QAccessibleTextSelectionEvent event(this, selectionStart(), selectionEnd());
            QAccessible::updateAccessibility(&event);
        }
        emit selectionChanged();
    }
}

void TextBox::restartBlinking()
{
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    m_cursorOn = true;
    if (hasFocus() && flashTime >= 2)
        m_blinkTimer.start(flashTime / 2, this);
    else
        m_blinkTimer.stop();
}

QTextLayout *TextBox::layoutFor(int from, int to)
{
    for (const auto &cached : m_layouts)
        if (cached->from == from && cached->to == to)
            return cached->layout.get();
    auto layout = std::make_unique<QTextLayout>(m_buffer.text().mid(from, to - from), font());
    // The text being composed goes where the cursor is drawn: a cursor at a
    // wrap point is at the start of the next line, not also at this one's end.
    const int cursor = m_buffer.cursor();
    const bool holdsCursor =
        cursor >= from && (cursor < to || (cursor == to && (!m_wrap || isSingleLine() ||
                                                            to == m_buffer.paragraphEnd(m_buffer.paragraphAt(cursor)))));
    if (!m_preedit.isEmpty() && holdsCursor) {
        layout->setPreeditArea(cursor - from, m_preedit);
        QList<QTextLayout::FormatRange> formats;
        for (const QInputMethodEvent::Attribute &attribute : std::as_const(m_preeditFormats)) {
            QTextLayout::FormatRange range;
            range.start = cursor - from + attribute.start;
            range.length = attribute.length;
            range.format = attribute.value.value<QTextFormat>().toCharFormat();
            formats << range;
        }
        layout->setFormats(formats);
    }
    layOutOneLine(*layout, layoutDirection());
    if (m_layouts.size() >= 48)
        m_layouts.erase(m_layouts.begin());
    m_layouts.push_back(std::make_unique<CachedLayout>(CachedLayout{from, to, std::move(layout)}));
    return m_layouts.back()->layout.get();
}

// The characters from the first in view on, enough of them to fill the box.
TextBox::Run TextBox::singleLineRun()
{
    const int length = m_buffer.length();
    m_first = m_buffer.characterStart(qBound(0, m_first, length));
    const qreal average = qMax(1, QFontMetrics(font()).averageCharWidth());
    int reach = qMax(16, static_cast<int>(2 * textWidth() / average) + 8);
    for (;;) {
        int to = qMin(length, m_first + reach);
        if (to < length && to > 0 && m_buffer.text().at(to - 1).isHighSurrogate())
            ++to;
        QTextLayout *layout = layoutFor(m_first, to);
        if (to == length || layout->lineAt(0).naturalTextWidth() > textWidth())
            return {m_first, to, 0, layout};
        reach *= 2;
    }
}

TextBox::Run TextBox::runForLine(int index)
{
    const VisualLines::Line line = m_lines->line(index);
    if (m_wrap)
        return {line.start, line.end, 0, layoutFor(line.start, line.end)};
    const qreal scrolled = horizontalScrollBar()->value();
    const VisualLines::Run span = m_lines->runCovering(line.paragraph, scrolled, scrolled + viewport()->width());
    return {span.from, span.to, span.x, layoutFor(span.from, span.to)};
}

int TextBox::lineY(int line) const
{
    return m_topMargin + (line - topLine()) * m_pitch;
}

// The place in a run for an x measured from the run's start. A click past
// the end of a wrapped line lands before the blank it ends with, not at the
// start of the next line.
int TextBox::hitInRun(const Run &run, qreal x, int lineEnd, int paragraphEnd) const
{
    const QTextLine line = run.layout->lineAt(0);
    int position = run.from + line.xToCursor(x);
    if (position == lineEnd && lineEnd < paragraphEnd && position > run.from)
        position = run.from + run.layout->previousCursorPosition(position - run.from);
    return position;
}

int TextBox::positionAt(const QPoint &point)
{
    if (isSingleLine()) {
        const Run run = singleLineRun();
        return hitInRun(run, point.x() - lineEditHorizontalMargin, run.to, run.to);
    }
    const int row = static_cast<int>(std::floor(static_cast<double>(point.y() - m_topMargin) / m_pitch));
    // Below the last line is the end of the text, as in Qt's own box.
    if (topLine() + row >= m_lines->count())
        return m_buffer.length();
    const int index = qBound(0, topLine() + row, m_lines->count() - 1);
    const VisualLines::Line line = m_lines->line(index);
    const int paragraphEnd = m_buffer.paragraphEnd(line.paragraph);
    if (m_wrap) {
        const Run run{line.start, line.end, 0, layoutFor(line.start, line.end)};
        return hitInRun(run, point.x() - sideMargin, line.end, paragraphEnd);
    }
    const qreal x = point.x() - sideMargin + horizontalScrollBar()->value();
    const VisualLines::Run span = m_lines->runCovering(line.paragraph, x, x + 1);
    const Run run{span.from, span.to, span.x, layoutFor(span.from, span.to)};
    return hitInRun(run, x - span.x, paragraphEnd, paragraphEnd);
}

// Whether a point is on the selected text itself, not merely level with it:
// past the end of a line a press starts a new selection, as in Qt's boxes.
bool TextBox::onSelection(const QPoint &point)
{
    if (!hasSelectedText())
        return false;
    const int position = positionAt(point);
    if (position < selectionStart() || position > selectionEnd())
        return false;
    // The run under the point, and where it is drawn.
    Run run;
    qreal origin = lineEditHorizontalMargin;
    if (isSingleLine()) {
        run = singleLineRun();
    } else {
        const int row = static_cast<int>(std::floor(static_cast<double>(point.y() - m_topMargin) / m_pitch));
        const int index = topLine() + row;
        if (row < 0 || index >= m_lines->count())
            return false;
        run = runForLine(index);
        origin = sideMargin - (m_wrap ? 0 : horizontalScrollBar()->value());
    }
    const qreal left = origin + run.x;
    return point.x() >= left && point.x() <= left + run.layout->lineAt(0).naturalTextWidth();
}

// The point nearest to `point` where the text is in view: a selection
// dragged out of the box reaches no further, and the timer scrolls on.
QPoint TextBox::insideText(const QPoint &point) const
{
    const int right = viewport()->width() - (isSingleLine() ? lineEditHorizontalMargin : sideMargin) - m_cursorWidth;
    if (isSingleLine())
        return {qBound(lineEditHorizontalMargin, point.x(), qMax(lineEditHorizontalMargin, right)), point.y()};
    const int x = m_wrap ? point.x() : qBound(sideMargin, point.x(), qMax(sideMargin, right));
    return {x, qBound(m_topMargin, point.y(), qMax(m_topMargin, viewport()->height() - 1))};
}

// The x of a place in the viewport, and its line.
qreal TextBox::cursorX(int position, int *lineIndex)
{
    if (isSingleLine()) {
        *lineIndex = 0;
        const Run run = singleLineRun();
        if (position < run.from)
            return -1e9;
        if (position > run.to)
            return 1e9;
        return lineEditHorizontalMargin + run.layout->lineAt(0).cursorToX(position - run.from);
    }
    *lineIndex = m_lines->lineOf(position);
    if (m_wrap) {
        const VisualLines::Line line = m_lines->line(*lineIndex);
        return sideMargin + layoutFor(line.start, line.end)->lineAt(0).cursorToX(position - line.start);
    }
    const int scrolled = horizontalScrollBar()->value();
    const Run run = runForLine(*lineIndex);
    if (position >= run.from && position <= run.to)
        return sideMargin - scrolled + run.x + run.layout->lineAt(0).cursorToX(position - run.from);
    return sideMargin - scrolled + m_lines->xOf(position);
}

QRect TextBox::cursorRect()
{
    return positionRect(m_buffer.cursor());
}

QRect TextBox::positionRect(int position)
{
    int line = 0;
    const qreal x = cursorX(qBound(0, position, m_buffer.length()), &line);
    const int y = isSingleLine() ? (viewport()->height() - m_height + 1) / 2 : lineY(line);
    return QRect(static_cast<int>(std::floor(x)), y, m_cursorWidth, m_height);
}

// The smallest first character that still shows the text up to `end`, with
// room for the cursor after it.
int TextBox::firstFitting(int end)
{
    const QString &text = m_buffer.text();
    const qreal room = textWidth() - m_cursorWidth;
    const qreal average = qMax(1, QFontMetrics(font()).averageCharWidth());
    for (int reach = qMax(16, static_cast<int>(2 * room / average) + 8);; reach *= 2) {
        const int from = m_buffer.characterStart(qMax(0, end - reach));
        const auto layout = oneLineLayout(QStringView(text).mid(from, end - from), font(), layoutDirection());
        const QTextLine line = layout->lineAt(0);
        const qreal width = line.naturalTextWidth();
        if (width <= room) {
            if (from == 0)
                return 0;
            continue;
        }
        const qreal cut = width - room;
        int first = line.xToCursor(cut);
        if (line.cursorToX(first) < cut)
            first = layout->nextCursorPosition(first);
        return from + first;
    }
}

void TextBox::ensureCursorVisible()
{
    const int cursor = m_buffer.cursor();
    if (isSingleLine()) {
        const int length = m_buffer.length();
        m_first = qBound(0, m_first, length);
        if (cursor < m_first) {
            m_first = cursor;
        } else {
            const Run run = singleLineRun();
            const bool shown = cursor <= run.to
                               && run.layout->lineAt(0).cursorToX(cursor - run.from) + m_cursorWidth <= textWidth();
            if (!shown)
                m_first = firstFitting(cursor);
        }
        // No blank room at the right while text is hidden at the left.
        if (m_first > 0) {
            const Run run = singleLineRun();
            if (run.to == length && run.layout->lineAt(0).naturalTextWidth() + m_cursorWidth < textWidth())
                m_first = qMin(m_first, firstFitting(length));
        }
        return;
    }
    const int line = m_lines->lineOf(cursor);
    const int top = topLine();
    const int visible = visibleLines();
    if (line < top)
        setTopLine(line);
    else if (line >= top + visible)
        setTopLine(line - visible + 1);
    if (m_wrap)
        return;
    QScrollBar *horizontal = horizontalScrollBar();
    const int scrolled = horizontal->value();
    int ignored = 0;
    const qreal x = cursorX(cursor, &ignored) - sideMargin + scrolled;
    // Finding the x measured the line up to the cursor: the scroll bar's
    // range follows before it is moved.
    updateScrollBars();
    const int room = viewport()->width() - 2 * sideMargin;
    // Scrolled sideways to bring it into view, it stands in the middle, as in
    // Qt's own box.
    if (x < scrolled || x + m_cursorWidth > scrolled + room)
        horizontal->setValue(static_cast<int>(x) - room / 2);
}


void TextBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QPalette &colours = palette();
    painter.setPen(colours.text().color());
    const bool showCursor = hasFocus() && m_cursorOn && (m_preedit.isEmpty() || m_preeditCursorVisible);
    const int cursor = m_buffer.cursor();

    auto draw = [&](const Run &run, qreal x, int top, bool cursorAtEnd) {
        const QTextLine line = run.layout->lineAt(0);
        const QPointF origin(x, top + m_ascent - qRound(line.ascent()));
        QList<QTextLayout::FormatRange> selections;
        const int from = qMax(selectionStart(), run.from);
        int to = qMin(selectionEnd(), run.to);
        // A selected line break shows as a sliver past its line's end, as
        // Qt's plain text box draws it.
        if (selectionStart() <= run.to && selectionEnd() > run.to && m_buffer.text().at(run.to) == u'\n')
            ++to;
        if (to > from) {
            QTextLayout::FormatRange range;
            range.start = from - run.from;
            range.length = to - from;
            range.format.setBackground(colours.brush(QPalette::Highlight));
            range.format.setForeground(colours.brush(QPalette::HighlightedText));
            selections << range;
        }
        run.layout->draw(&painter, origin, selections);
        const bool holdsCursor = cursor >= run.from && (cursor < run.to || (cursor == run.to && cursorAtEnd));
        if (showCursor && holdsCursor) {
            int at = cursor - run.from;
            if (!m_preedit.isEmpty())
                at += m_preeditCursor;
            run.layout->drawCursor(&painter, origin, at, m_cursorWidth);
        }
        if (m_dropPosition >= run.from && m_dropPosition <= run.to)
            run.layout->drawCursor(&painter, origin, m_dropPosition - run.from, m_cursorWidth);
    };

    if (isSingleLine()) {
        const Run run = singleLineRun();
        draw(run, lineEditHorizontalMargin, (viewport()->height() - m_height + 1) / 2, true);
        return;
    }

    const int linesBefore = m_lines->count();
    const int top = topLine();
    const int scrolled = m_wrap ? 0 : horizontalScrollBar()->value();
    for (int row = 0;; ++row) {
        const int index = top + row;
        const int y = m_topMargin + row * m_pitch;
        if (index >= m_lines->count() || y > area.bottom())
            break;
        if (y + m_pitch < area.top())
            continue;
        const Run run = runForLine(index);
        const VisualLines::Line line = m_lines->line(index);
        const bool cursorAtEnd = !m_wrap || line.end == m_buffer.paragraphEnd(line.paragraph);
        draw(run, sideMargin - scrolled + run.x, y, cursorAtEnd);
    }
    // Drawing laid out lines that were estimated before: the scroll bars
    // follow once this paint is over.
    if (m_lines->count() != linesBefore)
        scheduleLayout();
}

bool TextBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier
                           || modifiers == Qt::KeypadModifier;
        const bool editing = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)
                             || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo)
                             || key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll)
                             || key->matches(QKeySequence::MoveToNextWord)
                             || key->matches(QKeySequence::MoveToPreviousWord)
                             || key->matches(QKeySequence::SelectNextWord)
                             || key->matches(QKeySequence::SelectPreviousWord)
                             || key->matches(QKeySequence::MoveToStartOfDocument)
                             || key->matches(QKeySequence::MoveToEndOfDocument)
                             || key->matches(QKeySequence::SelectStartOfDocument)
                             || key->matches(QKeySequence::SelectEndOfDocument)
                             || key->matches(QKeySequence::DeleteStartOfWord)
                             || key->matches(QKeySequence::DeleteEndOfWord);
        bool moving = false;
        switch (key->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            moving = plain;
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            moving = plain && !isSingleLine();
            break;
        default:
            moving = plain && key->key() < Qt::Key_Escape;
            break;
        }
        if (editing || moving) {
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::Paint:
        if (isSingleLine()) {
            // The frame and panel of a line edit, drawn as Qt draws them.
            QPainter painter(this);
            QStyleOptionFrame option = lineEditFrame();
            option.state |= QStyle::State_Sunken;
            option.features = QStyleOptionFrame::None;
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
            return true;
        }
        break;
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometries();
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
        invalidateLayouts();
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
        viewport()->update(cursorRect().adjusted(-2, -1, 2, 1));
    } else if (event->timerId() == m_layoutTimer.timerId()) {
        // A slice at a time, so no event waits for the rest.
        if (!m_lines || !m_lines->layOutSome(8))
            m_layoutTimer.stop();
        updateScrollBars();
    } else if (event->timerId() == m_tripleClickTimer.timerId()) {
        m_tripleClickTimer.stop();
    } else if (event->timerId() == m_autoScrollTimer.timerId()) {
        autoScroll();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}


int TextBox::lineCount()
{
    if (!m_lines)
        return 1;
    while (m_lines->layOutSome(1000)) {
    }
    return m_lines->count();
}

QString TextBox::lineText(int line)
{
    if (!m_lines)
        return m_buffer.text();
    const VisualLines::Line found = m_lines->line(line);
    return m_buffer.text().mid(found.start, found.end - found.start);
}

QRect TextBox::lineRect(int line)
{
    const int y = isSingleLine() ? (viewport()->height() - m_height + 1) / 2 : lineY(line);
    const auto sample = oneLineLayout(u"x", font());
    const QTextLine text = sample->lineAt(0);
    const int height = static_cast<int>(std::ceil(text.ascent() + text.descent()));
    return QRect(0, y + m_ascent - qRound(text.ascent()), viewport()->width(), height);
}

QSize TextBox::sizeHint() const
{
    if (!isSingleLine())
        return QAbstractScrollArea::sizeHint();
    const QFontMetrics metrics(font());
    const int height = qMax(metrics.height(), 14) + 2 * lineEditVerticalMargin;
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * lineEditHorizontalMargin;
    const QStyleOptionFrame option = lineEditFrame();
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize TextBox::minimumSizeHint() const
{
    if (!isSingleLine())
        return QAbstractScrollArea::minimumSizeHint();
    const QFontMetrics metrics(font());
    const int height = metrics.height() + 2 * lineEditVerticalMargin;
    const int width = metrics.maxWidth() + 2 * lineEditHorizontalMargin;
    const QStyleOptionFrame option = lineEditFrame();
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

} // namespace quorvin
