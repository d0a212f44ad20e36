#include "widgets/textbox/pageview.h"

#include "widgets/textbox/layoutcut.h"
#include "widgets/textbox/textbox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace quorvin {
namespace {

int toInt(qreal value)
{
    return static_cast<int>(qBound<qreal>(INT_MIN / 2, std::round(value), INT_MAX / 2));
}

} // namespace

PageView::PageView(TextBox &box) : TextView(box), m_lines(std::make_unique<LineLayout>(box.model().text()))
{
    box.setInputMethodHints(Qt::ImhMultiLine);
    box.horizontalScrollBar()->setSingleStep(20);
}

PageView::~PageView() = default;

// Takes the face's measures and lays everything out again.
void PageView::relayout()
{
    takeFaceMetrics();
    const QFont font = m_box.font();
    const QFontMetrics metrics(font);
    const auto sample = oneLineLayout(u"x", font);
    QTextLine line = sample->lineAt(0);
    const int face = static_cast<int>(std::ceil(line.ascent() + line.descent()));
    line.setLeadingIncluded(true);
    // The face's own distance between lines is the one Qt's plain text box uses.
    const int natural = static_cast<int>(std::ceil(line.height()));
    m_face = face;
    m_designPitch = m_box.m_spacing > 0 ? qMax(m_box.m_spacing, face) : natural;
    m_closestPitch = qMin(m_designPitch, metrics.capHeight() + metrics.descent() + 1);
    m_wrap = m_box.m_wrap;
    fitPitch();
    // Before anything below measures text with layouts of the old face.
    invalidate();
    m_lines->setFormat(font, m_wrap ? m_box.viewport()->width() - 2 * sideMargin : 0);
    scheduleLayout();
    updateScrollBars();
    m_box.viewport()->update();
}

void PageView::fitPitch()
{
    m_pitch = m_designPitch;
    const int lines = m_box.m_linesInView;
    if (lines < 2)
        return;
    // The last line needs its whole face below the others' pitches.
    const int room = m_box.viewport()->height() - m_box.m_topMargin - m_face;
    const int fitting = room / (lines - 1);
    if (fitting < m_pitch)
        m_pitch = qMax(fitting, m_closestPitch);
}

void PageView::scheduleLayout()
{
    m_box.m_layoutTimer.start(0, &m_box);
}

bool PageView::layOutSome()
{
    // A slice at a time, so no event waits for the rest.
    const bool more = m_lines->layOutSome(8);
    updateScrollBars();
    return more;
}

int PageView::visibleLines() const
{
    return qMax(1, (m_box.viewport()->height() - m_box.m_topMargin) / m_pitch);
}

qreal PageView::paragraphStartX(qsizetype paragraph) const
{
    return m_model.text().paragraphDirection(paragraph) == Qt::RightToLeft
               ? m_box.viewport()->width() - 2 * sideMargin
               : 0;
}

qsizetype PageView::paragraphEnd(const Line &line) const
{
    return line.endsParagraph ? line.end : m_model.text().paragraphEnd(line.paragraph);
}

PageView::Line PageView::topLineOfView() const
{
    return m_lines->lineAt(qMin(m_topStart, m_model.length()));
}

qsizetype PageView::topLine() const
{
    return topLineOfView().index;
}

void PageView::setTop(qsizetype start)
{
    m_topStart = start;
    updateScrollBars();
    m_box.viewport()->update();
}

PageView::Line PageView::lineFrom(const Line &from, qsizetype rows, bool *past) const
{
    Line line = from;
    if (past)
        *past = false;
    const qsizetype length = m_model.length();
    for (qsizetype i = 0; i < qAbs(rows); ++i) {
        if (rows > 0) {
            if (line.endsParagraph && line.end >= length) {
                if (past)
                    *past = true;
                break;
            }
            line = m_lines->lineAt(line.endsParagraph ? line.end + 1 : line.end);
        } else {
            if (line.start == 0) {
                if (past)
                    *past = true;
                break;
            }
            line = m_lines->lineAt(line.start - 1);
        }
    }
    return line;
}

void PageView::updateScrollBars()
{
    m_syncingScrollBars = true;
    QScrollBar *vertical = m_box.verticalScrollBar();
    const int visible = visibleLines();
    const qsizetype lines = m_lines->count();
    vertical->setRange(0, static_cast<int>(qBound<qsizetype>(0, lines - visible, qsizetype(INT_MAX))));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    vertical->setValue(static_cast<int>(qMin<qsizetype>(topLine(), qsizetype(INT_MAX))));
    QScrollBar *horizontal = m_box.horizontalScrollBar();
    if (m_wrap) {
        horizontal->setRange(0, 0);
        m_scrollX = 0;
    } else {
        // As far as Qt's box lets its widest line go, the cursor at its end
        // standing in the margin. Paragraphs running right to left reach
        // leftwards from the right edge, into the range below zero.
        const int width = m_box.viewport()->width();
        const qreal content = std::ceil(m_lines->widest()) + 2 * sideMargin;
        const qreal leftwards = std::ceil(m_lines->widestRightToLeft());
        const qreal room = width - 2 * sideMargin;
        const qreal low = qMin<qreal>(0, room - leftwards);
        const qreal high = qMax<qreal>(0, content - width);
        m_scrollScale = qMax<qreal>(1, std::ceil(qMax(-low, high) / (INT_MAX / 4)));
        horizontal->setRange(toInt(low / m_scrollScale), toInt(high / m_scrollScale));
        horizontal->setPageStep(qMax(1, toInt(width / m_scrollScale)));
        m_scrollX = qBound(low, m_scrollX, high);
        horizontal->setValue(toInt(m_scrollX / m_scrollScale));
    }
    m_syncingScrollBars = false;
}

void PageView::setScrollX(qreal x)
{
    m_scrollX = x;
    updateScrollBars();
    m_box.viewport()->update();
}

void PageView::scrolled()
{
    if (m_syncingScrollBars)
        return;
    const int value = m_box.verticalScrollBar()->value();
    if (value != topLine())
        setTop(m_lines->line(value).start);
    const int horizontal = m_box.horizontalScrollBar()->value();
    if (!m_wrap && horizontal != toInt(m_scrollX / m_scrollScale)) {
        m_scrollX = horizontal * m_scrollScale;
        m_box.viewport()->update();
    }
}

void PageView::follow(const TextChange &change)
{
    if (change.changesText()) {
        m_lines->update(change);
        invalidate();
        if (change.everything) {
            m_topStart = 0;
            m_scrollX = 0;
        } else if (change.position < m_topStart) {
            // The first line in view stays where its text went, unless the
            // edit reached into it.
            m_topStart = change.position + change.removed <= m_topStart
                             ? m_topStart + change.added - change.removed
                             : change.position;
        }
        m_topStart = qMin(m_topStart, m_model.length());
        scheduleLayout();
    }
    if (change.kind != EditKind::LineMove && change.kind != EditKind::PageMove)
        m_goalX = noGoal;
    if (change.kind != EditKind::PageMove)
        m_pageY = -1;
}

void PageView::reveal()
{
    const qsizetype cursor = m_model.cursor();
    const Line line = m_lines->lineAt(cursor);
    const Line top = topLineOfView();
    const int visible = visibleLines();
    if (line.start < top.start) {
        setTop(line.start);
    } else if (line.start > lineFrom(top, visible - 1).start) {
        setTop(lineFrom(line, -(visible - 1)).start);
    }
    if (m_wrap)
        return;
    Line held;
    const qreal x = cursorX(cursor, &held) - sideMargin + scrollX();
    // Finding the x measured the line up to the cursor: the scroll bar's
    // range follows before it is moved.
    updateScrollBars();
    // It leaves the view at the viewport's edges, not at the text's margins,
    // and scrolled sideways into view it stands in the middle, as in Qt's
    // own box.
    const qreal column = std::round(x) + sideMargin - scrollX();
    if (column < 0 || column + m_cursorWidth > m_box.viewport()->width())
        setScrollX(std::round(x) + sideMargin - m_box.viewport()->width() / 2);
}

void PageView::paint(QPainter &painter, const QRect &area)
{
    const qsizetype linesBefore = m_lines->count();
    Line line = topLineOfView();
    m_topStart = line.start;
    const qreal scrolled = scrollX();
    for (int row = 0;; ++row) {
        const int y = m_box.m_topMargin + row * m_pitch;
        if (y > area.bottom())
            break;
        if (y + m_pitch >= area.top()) {
            const Run run = runForLine(line);
            drawRun(painter, run, sideMargin - scrolled + run.x, y, !m_wrap || line.endsParagraph);
        }
        bool past = false;
        line = lineFrom(line, 1, &past);
        if (past)
            break;
    }
    // Drawing laid out lines that were estimated before: the scroll bars
    // follow once this paint is over.
    if (m_lines->count() != linesBefore)
        scheduleLayout();
}

PageView::Run PageView::runForLine(const Line &line)
{
    const qreal start = paragraphStartX(line.paragraph);
    if (m_wrap) {
        QTextLayout *layout = layoutFor(line.start, line.end, line.endsParagraph);
        return {line.start, line.end, start > 0 ? start - layout->lineAt(0).naturalTextWidth() : 0, layout};
    }
    const qreal scrolled = m_scrollX;
    const LineLayout::Run span =
        m_lines->runCovering(line.paragraph, scrolled - start, scrolled - start + m_box.viewport()->width());
    return {span.from, span.to, start + span.x, layoutFor(span.from, span.to, true)};
}

// A run of `line` that holds `position`, in view or not: the place, or
// with `character` the character that starts there.
PageView::Run PageView::runThrough(const Line &line, qsizetype position, bool character)
{
    Run run = runForLine(line);
    if (m_wrap || (position >= run.from && (character ? position < run.to : position <= run.to)))
        return run;
    const qreal x = m_lines->xOf(position);
    const LineLayout::Run span = m_lines->runCovering(line.paragraph, x - 1, x + 1);
    return {span.from, span.to, paragraphStartX(line.paragraph) + span.x, layoutFor(span.from, span.to, true)};
}

int PageView::lineY(const Line &line) const
{
    return static_cast<int>(m_box.m_topMargin + (line.index - topLine()) * m_pitch);
}

// The x of a place in the viewport, and its line.
qreal PageView::cursorX(qsizetype position, Line *line)
{
    *line = m_lines->lineAt(position);
    return xOf(placeOn(*line, position, false), position);
}

PageView::Placed PageView::placeOf(qsizetype position, bool character)
{
    return placeOn(m_lines->lineAt(position), position, character);
}

PageView::Placed PageView::placeOn(const Line &line, qsizetype position, bool character)
{
    Placed placed;
    placed.run = runThrough(line, position, character);
    placed.left = sideMargin - scrollX() + placed.run.x;
    placed.top = lineY(line);
    placed.lineEnd = line.end;
    placed.paragraphEnd = paragraphEnd(line);
    return placed;
}

// The line of the row the point is on, and the run of it under the point.
PageView::Placed PageView::placeAt(const QPoint &point)
{
    const qsizetype row = static_cast<qsizetype>(std::floor(static_cast<double>(point.y() - m_box.m_topMargin) / m_pitch));
    bool past = false;
    const Line line = lineFrom(topLineOfView(), row, &past);
    Placed placed;
    placed.below = row > 0 && past;
    placed.above = row < 0;
    placed.top = lineY(line);
    placed.paragraphEnd = paragraphEnd(line);
    if (m_wrap) {
        placed.run = runForLine(line);
        placed.left = sideMargin + placed.run.x;
        placed.lineEnd = line.end;
        return placed;
    }
    const qreal start = paragraphStartX(line.paragraph);
    const qreal x = point.x() - sideMargin + m_scrollX - start;
    const LineLayout::Run span = m_lines->runCovering(line.paragraph, x, x + 1);
    placed.run = {span.from, span.to, start + span.x, layoutFor(span.from, span.to, true)};
    placed.left = sideMargin - m_scrollX + placed.run.x;
    placed.lineEnd = placed.paragraphEnd;
    return placed;
}

QRect PageView::lineRect(qsizetype line)
{
    return band(static_cast<int>(m_box.m_topMargin + (line - topLine()) * m_pitch));
}

TextView::Span PageView::lineAt(qsizetype position)
{
    const qsizetype linesBefore = m_lines->count();
    const Line line = m_lines->lineAt(position);
    // Lines estimated before were laid out to find it: the scroll bars follow.
    if (m_lines->count() != linesBefore)
        scheduleLayout();
    return {line.start, line.endsParagraph ? qMin(m_model.length(), line.end + 1) : line.end};
}

// Home and End of the line on the screen. End stops before the blank a
// wrapped line ends with, as Qt's own boxes do, so the cursor stays on it.
qsizetype PageView::lineEdge(qsizetype position, bool toEnd)
{
    const Line line = m_lines->lineAt(position);
    if (!toEnd)
        return line.start;
    if (!line.endsParagraph && line.end > line.start && QChar::isSpace(m_model.text().at(line.end - 1)))
        return line.end - 1;
    return line.end;
}

// Up and Down aim at the column the first of a run of them started from.
qsizetype PageView::moveToLine(const Line &to)
{
    if (m_wrap) {
        const Run run = runForLine(to);
        return hitInRun(run, m_goalX - run.x, to.end, paragraphEnd(to));
    }
    const qreal goal = m_goalX - paragraphStartX(to.paragraph);
    const LineLayout::Run span = m_lines->runCovering(to.paragraph, goal, goal + 1);
    const Run run{span.from, span.to, span.x, layoutFor(span.from, span.to, true)};
    return hitInRun(run, goal - span.x, to.end, to.end);
}

qsizetype PageView::verticalStep(qsizetype position, qsizetype lines)
{
    Line line;
    const qreal x = cursorX(position, &line) - sideMargin + scrollX();
    if (m_goalX == noGoal)
        m_goalX = x;
    bool past = false;
    const Line target = lineFrom(line, lines, &past);
    if (qAbs(lines) == 1 && past)
        return position;
    return moveToLine(target);
}

// Page Down and Page Up as Qt's plain text box has them: the view moves by
// the lines wholly in it, and the cursor keeps the height in the view the
// first of a run of these keys found it at; at the end or the start it goes
// to the last or the first line. Qt's box keeps its top margin above the
// first line only, so its pages and heights are reckoned with the margin at
// the top of the text and without it elsewhere, and these are too: the
// cursor then lands where it lands in Qt's box.
qsizetype PageView::pageStep(qsizetype position, int direction)
{
    const int height = m_box.viewport()->height();
    const auto margin = [this](qsizetype top) { return top == 0 ? m_box.m_topMargin : 0; };
    const auto y = [&](qsizetype line, qsizetype top) { return margin(top) + (line - top) * m_pitch; };
    Line held;
    const qreal x = cursorX(position, &held) - sideMargin + scrollX();
    if (m_goalX == noGoal)
        m_goalX = x;
    const qsizetype line = held.index;
    const qsizetype last = m_lines->count() - 1;
    const int visible = visibleLines();
    qsizetype top = topLine();
    if (line < top)
        top = line;
    else if (line >= top + visible)
        top = line - visible + 1;
    if (m_pageY < 0)
        m_pageY = static_cast<int>(y(line, top));
    qsizetype target = line;
    if (direction > 0) {
        const qsizetype next = top + qMax(1, (height - margin(top)) / m_pitch);
        if (next > last)
            return moveToLine(m_lines->lineAt(m_model.length()));
        const qsizetype newTop = qMin(next, qMax<qsizetype>(0, last + 1 - visible));
        do
            ++target;
        while (target < last && y(target, newTop) < m_pageY);
        setTop(m_lines->line(newTop).start);
    } else {
        if (top == 0)
            return moveToLine(m_lines->lineAt(0));
        const qsizetype newTop = qMax<qsizetype>(0, top - qMax(1, height / m_pitch));
        do
            --target;
        while (target > 0 && y(target, newTop) > m_pageY);
        setTop(m_lines->line(newTop).start);
    }
    return moveToLine(lineFrom(held, target - line));
}

// The point nearest to `point` where the text is in view: a selection
// dragged out of the box reaches no further, and the timer scrolls on.
QPoint PageView::insideText(const QPoint &point) const
{
    const int right = m_box.viewport()->width() - sideMargin - m_cursorWidth;
    const int x = m_wrap ? point.x() : qBound(sideMargin, point.x(), qMax(sideMargin, right));
    return {x, qBound(m_box.m_topMargin, point.y(), qMax(m_box.m_topMargin, m_box.viewport()->height() - 1))};
}

bool PageView::scrollsToward(const QPoint &point) const
{
    return !m_box.viewport()->rect().contains(point);
}

// A step of scrolling while the pointer is held outside the box, as Qt's
// plain text box does it: quicker the further out the pointer is, the view
// moved by lines and the selection reaching the nearest text in view.
qsizetype PageView::autoScroll(const QPoint &point, int *interval)
{
    const QRect view = m_box.viewport()->rect();
    const bool left = point.x() < view.left();
    const bool above = point.y() < view.top();
    const int outX = left ? view.left() - point.x() : point.x() - view.right();
    const int outY = above ? view.top() - point.y() : point.y() - view.bottom();
    if (outX <= 0 && outY <= 0)
        return -1;
    const int delta = qMax(7, qMax(outX, outY));
    *interval = 4900 / (delta * delta);
    const auto action = [](bool back) {
        return back ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    };
    if (outY > 0)
        m_box.verticalScrollBar()->triggerAction(action(above));
    if (outX > 0 && !m_wrap)
        m_box.horizontalScrollBar()->triggerAction(action(left));
    return positionAt(insideText(point));
}

} // namespace quorvin
