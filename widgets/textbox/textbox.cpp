#include "widgets/textbox/textbox.h"

#include "widgets/textbox/textboxaccessible.h"
#include "widgets/textbox/visuallines.h"

#include <QAccessible>
#include <QClipboard>
#include <QFontMetrics>
#include <QFontMetricsF>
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

// Multi-line: where a paragraph's start is, from the left of the text.
qreal TextBox::paragraphStartX(int paragraph) const
{
    return m_buffer.paragraphDirection(paragraph) == Qt::RightToLeft ? viewport()->width() - 2 * sideMargin : 0;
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
        // As far as Qt's box lets its widest line go, the cursor at its end
        // standing in the margin. Paragraphs running right to left reach
        // leftwards from the right edge, into the range below zero.
        const int content = static_cast<int>(m_lines->widest() + 2 * sideMargin);
        const int leftwards = static_cast<int>(std::ceil(m_lines->widestRightToLeft()));
        const int room = viewport()->width() - 2 * sideMargin;
        horizontal->setRange(qMin(0, room - leftwards), qMax(0, content - viewport()->width()));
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
    m_startDirection = m_buffer.paragraphDirection(0);
    m_startX = m_startDirection == Qt::RightToLeft ? textWidth() : 0;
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
    m_goalX = noGoal;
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
    m_goalX = noGoal;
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
    stepThroughHistory(&TextBuffer::undo);
}

void TextBox::redo()
{
    stepThroughHistory(&TextBuffer::redo);
}

// Undoing and redoing are edits a screen reader is told of like any other;
// what they took out and put in is only asked for when one listens.
void TextBox::stepThroughHistory(std::optional<TextChange> (TextBuffer::*historyStep)(QString *, QString *))
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    const bool announce = QAccessible::isActive();
    QString removed;
    QString added;
    if (const auto change = (m_buffer.*historyStep)(announce ? &removed : nullptr, announce ? &added : nullptr)) {
        changed(*change, removed, added);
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
        m_goalX = noGoal;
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
    layOutOneLine(*layout, m_buffer.paragraphDirection(m_buffer.paragraphAt(from)));
    if (m_layouts.size() >= 48)
        m_layouts.erase(m_layouts.begin());
    m_layouts.push_back(std::make_unique<CachedLayout>(CachedLayout{from, to, std::move(layout)}));
    return m_layouts.back()->layout.get();
}

// The characters from m_first on, enough of them to reach across the box
// from where their start edge is, and ending where the rest of the line
// would not change how they look.
TextBox::Run TextBox::singleLineRun()
{
    const int length = m_buffer.length();
    const Qt::LayoutDirection direction = m_buffer.paragraphDirection(0);
    const bool leftwards = direction == Qt::RightToLeft;
    const int width = qMax(1, textWidth());
    m_first = m_buffer.characterStart(qBound(0, m_first, length));
    // In whole box widths, so scrolling by a few pixels lays nothing out again.
    const qreal across = leftwards ? m_startX : width - m_startX;
    const qreal reachX = width * qMax(1.0, std::ceil(across / width));
    const qreal average = qMax(1, QFontMetrics(font()).averageCharWidth());
    for (int reach = qMax(16, static_cast<int>(2 * reachX / average) + 8);; reach *= 2) {
        const int to = layoutCut(m_buffer.text(), m_first + reach, direction, true);
        QTextLayout *layout = layoutFor(m_first, to);
        const qreal natural = layout->lineAt(0).naturalTextWidth();
        if (to == length || natural > reachX) {
            // A text that fits is set against the side it starts from, to the
            // pixel where a line edit sets it.
            if (m_first == 0 && to == length && qRound(natural) + 1 <= width)
                return {0, to, leftwards ? width - qRound(natural) - 2 : 0.0, layout};
            return {m_first, to, leftwards ? m_startX - natural : m_startX, layout};
        }
    }
}

TextBox::Run TextBox::runForLine(int index)
{
    const VisualLines::Line line = m_lines->line(index);
    const qreal start = paragraphStartX(line.paragraph);
    if (m_wrap) {
        QTextLayout *layout = layoutFor(line.start, line.end);
        return {line.start, line.end, start > 0 ? start - layout->lineAt(0).naturalTextWidth() : 0, layout};
    }
    const qreal scrolled = horizontalScrollBar()->value();
    const VisualLines::Run span =
        m_lines->runCovering(line.paragraph, scrolled - start, scrolled - start + viewport()->width());
    return {span.from, span.to, start + span.x, layoutFor(span.from, span.to)};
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
        return hitInRun(run, point.x() - lineEditHorizontalMargin - run.x, run.to, run.to);
    }
    const int row = static_cast<int>(std::floor(static_cast<double>(point.y() - m_topMargin) / m_pitch));
    // Below the last line is the end of the text, as in Qt's own box.
    if (topLine() + row >= m_lines->count())
        return m_buffer.length();
    const int index = qBound(0, topLine() + row, m_lines->count() - 1);
    const VisualLines::Line line = m_lines->line(index);
    const int paragraphEnd = m_buffer.paragraphEnd(line.paragraph);
    if (m_wrap) {
        const Run run = runForLine(index);
        return hitInRun(run, point.x() - sideMargin - run.x, line.end, paragraphEnd);
    }
    const qreal x = point.x() - sideMargin + horizontalScrollBar()->value() - paragraphStartX(line.paragraph);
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
        const bool leftwards = m_buffer.paragraphDirection(0) == Qt::RightToLeft;
        if (position < run.from)
            return leftwards ? 1e9 : -1e9;
        if (position > run.to)
            return leftwards ? -1e9 : 1e9;
        return lineEditHorizontalMargin + run.x + run.layout->lineAt(0).cursorToX(position - run.from);
    }
    *lineIndex = m_lines->lineOf(position);
    if (m_wrap) {
        const Run run = runForLine(*lineIndex);
        return sideMargin + run.x + run.layout->lineAt(0).cursorToX(position - run.from);
    }
    const int scrolled = horizontalScrollBar()->value();
    const Run run = runForLine(*lineIndex);
    if (position >= run.from && position <= run.to)
        return sideMargin - scrolled + run.x + run.layout->lineAt(0).cursorToX(position - run.from);
    return sideMargin - scrolled + paragraphStartX(m_buffer.paragraphAt(position)) + m_lines->xOf(position);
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

// Single-line: lays the line out again from about a box's width before what
// the box shows, with `position` standing at `x`, so what is shown does not
// move.
void TextBox::showSingleLineAt(int position, qreal x)
{
    const QString &text = m_buffer.text();
    const Qt::LayoutDirection direction = m_buffer.paragraphDirection(0);
    const bool leftwards = direction == Qt::RightToLeft;
    const int width = textWidth();
    // How far the start edge must lie from `position`: past the box's own
    // start side, by one box width more.
    const qreal needed = (leftwards ? width - x : x) + width;
    const qreal average = qMax(1, QFontMetrics(font()).averageCharWidth());
    // Laid out to a little past the position, so it is placed as it is with
    // what follows it.
    const int after = layoutCut(text, qMin(m_buffer.length(), position + 1), direction, true);
    for (int reach = qMax(16, static_cast<int>(2 * needed / average) + 8);; reach *= 2) {
        const int from = position - reach <= 0 ? 0 : layoutCut(text, position - reach, direction, false);
        const auto layout = oneLineLayout(QStringView(text).mid(from, after - from), font(), direction);
        const QTextLine line = layout->lineAt(0);
        const qreal natural = line.naturalTextWidth();
        const auto distance = [&](int at) {
            const qreal atX = line.cursorToX(at - from);
            return leftwards ? natural - atX : atX;
        };
        const qreal reached = distance(position);
        if (reached < needed && from > 0)
            continue;
        // The last place to cut that is still far enough, so as little is
        // laid out as will do.
        int first = from;
        if (reached > needed) {
            const qreal target = reached - needed;
            const int enough = from + line.xToCursor(leftwards ? natural - target : target);
            first = qMax(from, layoutCut(text, qMin(enough, position), direction, false));
        }
        m_first = first;
        const qreal startDistance = reached - distance(first);
        m_startX = leftwards ? x + startDistance : x - startDistance;
        return;
    }
}

void TextBox::ensureCursorVisible()
{
    const int cursor = m_buffer.cursor();
    if (isSingleLine()) {
        const int length = m_buffer.length();
        const bool leftwards = m_buffer.paragraphDirection(0) == Qt::RightToLeft;
        const int width = textWidth();
        m_first = qBound(0, m_first, length);
        // A line an edit turned round is shown afresh from its start.
        if (m_buffer.paragraphDirection(0) != m_startDirection) {
            m_startDirection = m_buffer.paragraphDirection(0);
            m_first = 0;
            m_startX = leftwards ? width : 0;
        }
        // A cursor beyond what is laid out shows at the side it left by.
        Run run = singleLineRun();
        if (cursor < run.from)
            showSingleLineAt(cursor, leftwards ? width - 1 : 0);
        else if (cursor > run.to)
            showSingleLineAt(cursor, leftwards ? 0 : width - 1);
        run = singleLineRun();
        const QTextLine line = run.layout->lineAt(0);
        const qreal natural = line.naturalTextWidth();
        if (run.from == 0 && run.to == length && qRound(natural) + 1 <= width) {
            m_startX = leftwards ? run.x + natural : run.x;
            return;
        }
        // A line edit's rules, in its order: a cursor out of view comes in at
        // the edge it left by; else no room is left blank beside the line's
        // right end, nor beside its left end.
        const qreal x = run.x + line.cursorToX(cursor - run.from);
        const bool holdsRightEnd = leftwards ? run.from == 0 : run.to == length;
        const bool holdsLeftEnd = leftwards ? run.to == length : run.from == 0;
        qreal shift = 0;
        if (x >= width)
            shift = width - 1 - x;
        else if (x < 0)
            shift = -x;
        else if (holdsRightEnd && run.x + natural + 1 < width)
            shift = width - 2 - (run.x + natural);
        else if (holdsLeftEnd && run.x > 0)
            shift = -run.x;
        m_startX += shift;
        // Once the start edge comes into view with text before it, or lies
        // so far outside that much is laid out for nothing, the line is laid
        // out from elsewhere.
        const bool startShows = run.from > 0 && (leftwards ? m_startX < width : m_startX > 0);
        const bool startFar = leftwards ? m_startX > 9 * width : m_startX < -8 * width;
        if (startShows || startFar)
            showSingleLineAt(cursor, x + shift);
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
    // It leaves the view at the viewport's edges, not at the text's margins,
    // and scrolled sideways into view it stands in the middle, as in Qt's
    // own box.
    const int column = qRound(x) + sideMargin - horizontal->value();
    if (column < 0 || column + m_cursorWidth > viewport()->width())
        horizontal->setValue(qRound(x) + sideMargin - viewport()->width() / 2);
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
        draw(run, lineEditHorizontalMargin + run.x, (viewport()->height() - m_height + 1) / 2, true);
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


TextBox::Span TextBox::lineAt(int position)
{
    const int length = m_buffer.length();
    position = qBound(0, position, length);
    if (!m_lines)
        return {0, length};
    const int linesBefore = m_lines->count();
    const VisualLines::Line line = m_lines->line(m_lines->lineOf(position));
    // Lines estimated before were laid out to find it: the scroll bars follow.
    if (m_lines->count() != linesBefore)
        scheduleLayout();
    const int paragraphEnd = m_buffer.paragraphEnd(line.paragraph);
    return {line.start, line.end < paragraphEnd ? line.end : qMin(length, paragraphEnd + 1)};
}

TextBox::Span TextBox::paragraphAt(int position) const
{
    const int paragraph = m_buffer.paragraphAt(qBound(0, position, m_buffer.length()));
    return {m_buffer.paragraphStart(paragraph), m_buffer.paragraphEnd(paragraph)};
}

QRect TextBox::lineRect(int line)
{
    const int y = isSingleLine() ? (viewport()->height() - m_height + 1) / 2 : lineY(line);
    const auto sample = oneLineLayout(u"x", font());
    const QTextLine text = sample->lineAt(0);
    const int height = static_cast<int>(std::ceil(text.ascent() + text.descent()));
    return QRect(0, y + m_ascent - qRound(text.ascent()), viewport()->width(), height);
}

QRect TextBox::characterRect(int position)
{
    const QString &text = m_buffer.text();
    position = qBound(0, position, m_buffer.length());
    int line = 0;
    const qreal x = cursorX(position, &line);
    qreal after = x;
    if (position < m_buffer.length() && text.at(position) != u'\n') {
        const int next = step(position, +1, false);
        int nextLine = 0;
        const qreal nextX = cursorX(next, &nextLine);
        // The blank a line wraps at is as wide as a blank, not as the way
        // to the start of the next line.
        after = nextLine == line ? nextX
                                 : x + QFontMetricsF(font()).horizontalAdvance(text.mid(position, next - position));
    }
    const QRect band = lineRect(line);
    const int left = qRound(qMin(x, after));
    const int right = qRound(qMax(x, after));
    return QRect(left, band.top(), right - left, band.height());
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
