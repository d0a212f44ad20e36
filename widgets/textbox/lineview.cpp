#include "widgets/textbox/lineview.h"

#include "widgets/textbox/layoutcut.h"
#include "widgets/textbox/textbox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace quorvin {

QStyleOptionFrame lineEditFrame(const QWidget *box)
{
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->contentsRect();
    option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
    option.midLineWidth = 0;
    return option;
}

LineView::LineView(TextBox &box) : TextView(box)
{
    box.setFrameStyle(QFrame::NoFrame);
    box.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The line edit's panel, drawn on the box itself, shows through.
    box.viewport()->setAutoFillBackground(false);
    box.setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
}

void LineView::relayout()
{
    takeFaceMetrics();
    invalidate();
    const QStyleOptionFrame option = lineEditFrame(&m_box);
    const QRect contents = m_box.style()->subElementRect(QStyle::SE_LineEditContents, &option, &m_box);
    m_box.setViewportMargins(contents.left(), contents.top(), m_box.width() - contents.right() - 1,
                             m_box.height() - contents.bottom() - 1);
    // Text set before the box had its size is shown from where it fits.
    reveal();
    m_box.viewport()->update();
}

void LineView::follow(const TextChange &change)
{
    if (!change.changesText())
        return;
    invalidate();
    if (change.everything) {
        m_first = 0;
        m_startDirection = directionAt(0);
        m_startX = m_startDirection == Qt::RightToLeft ? textWidth() : 0;
    } else if (change.position < m_first) {
        // What is laid out starts where it did in the text that stays.
        m_first = change.position + change.removed <= m_first ? m_first + change.added - change.removed
                                                              : change.position;
    }
}

int LineView::textWidth() const
{
    return m_box.viewport()->width() - 2 * lineEditHorizontalMargin;
}

int LineView::top() const
{
    return (m_box.viewport()->height() - m_height + 1) / 2;
}

// The characters from m_first on, enough of them to reach across the box
// from where their start edge is, and ending where the rest of the line
// would not change how they look.
LineView::Run LineView::run()
{
    const TextStore &text = m_model.text();
    const qsizetype length = text.length();
    const Qt::LayoutDirection direction = directionAt(0);
    const bool leftwards = direction == Qt::RightToLeft;
    const int width = qMax(1, textWidth());
    m_first = qBound<qsizetype>(0, m_first, length);
    if (m_first > 0 && m_first < length && QChar::isLowSurrogate(text.at(m_first))
        && QChar::isHighSurrogate(text.at(m_first - 1)))
        --m_first;
    // In whole box widths, so scrolling by a few pixels lays nothing out again.
    const qreal across = leftwards ? m_startX : width - m_startX;
    const qreal reachX = width * qMax(1.0, std::ceil(across / width));
    const qreal average = qMax(1, QFontMetrics(m_box.font()).averageCharWidth());
    for (qsizetype reach = qMax<qsizetype>(16, static_cast<qsizetype>(2 * reachX / average) + 8);; reach *= 2) {
        const qsizetype to = layoutCut(text, qMin(length, m_first + reach), 0, length, direction, true);
        QTextLayout *layout = layoutFor(m_first, to, true);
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

// Lays the line out again from about a box's width before what the box
// shows, with `position` standing at `x`, so what is shown does not move.
void LineView::showAt(qsizetype position, qreal x)
{
    const TextStore &text = m_model.text();
    const qsizetype length = text.length();
    const Qt::LayoutDirection direction = directionAt(0);
    const bool leftwards = direction == Qt::RightToLeft;
    const int width = textWidth();
    // How far the start edge must lie from `position`: past the box's own
    // start side, by one box width more.
    const qreal needed = (leftwards ? width - x : x) + width;
    const qreal average = qMax(1, QFontMetrics(m_box.font()).averageCharWidth());
    // Laid out to a little past the position, so it is placed as it is with
    // what follows it.
    const qsizetype after = layoutCut(text, qMin(length, position + 1), 0, length, direction, true);
    for (qsizetype reach = qMax<qsizetype>(16, static_cast<qsizetype>(2 * needed / average) + 8);; reach *= 2) {
        const qsizetype from = position - reach <= 0 ? 0 : layoutCut(text, position - reach, 0, length, direction, false);
        const auto layout = oneLineLayout(text.text(from, after), m_box.font(), direction);
        const QTextLine line = layout->lineAt(0);
        const qreal natural = line.naturalTextWidth();
        const auto distance = [&](qsizetype at) {
            const qreal atX = line.cursorToX(static_cast<int>(at - from));
            return leftwards ? natural - atX : atX;
        };
        const qreal reached = distance(position);
        if (reached < needed && from > 0)
            continue;
        // The last place to cut that is still far enough, so as little is
        // laid out as will do.
        qsizetype first = from;
        if (reached > needed) {
            const qreal target = reached - needed;
            const qsizetype enough = from + line.xToCursor(leftwards ? natural - target : target);
            first = qMax(from, layoutCut(text, qMin(enough, position), 0, length, direction, false));
        }
        m_first = first;
        const qreal startDistance = reached - distance(first);
        m_startX = leftwards ? x + startDistance : x - startDistance;
        return;
    }
}

void LineView::reveal()
{
    const qsizetype cursor = m_model.cursor();
    const qsizetype length = m_model.length();
    const Qt::LayoutDirection direction = directionAt(0);
    const bool leftwards = direction == Qt::RightToLeft;
    const int width = textWidth();
    m_first = qBound<qsizetype>(0, m_first, length);
    // A line an edit turned round is shown afresh from its start.
    if (direction != m_startDirection) {
        m_startDirection = direction;
        m_first = 0;
        m_startX = leftwards ? width : 0;
    }
    // A cursor beyond what is laid out shows at the side it left by.
    Run shown = run();
    if (cursor < shown.from)
        showAt(cursor, leftwards ? width - 1 : 0);
    else if (cursor > shown.to)
        showAt(cursor, leftwards ? 0 : width - 1);
    shown = run();
    const QTextLine line = shown.layout->lineAt(0);
    const qreal natural = line.naturalTextWidth();
    if (shown.from == 0 && shown.to == length && qRound(natural) + 1 <= width) {
        m_startX = leftwards ? shown.x + natural : shown.x;
        return;
    }
    // A line edit's rules, in its order: a cursor out of view comes in at
    // the edge it left by; else no room is left blank beside the line's
    // right end, nor beside its left end.
    const qreal x = shown.x + line.cursorToX(static_cast<int>(cursor - shown.from));
    const bool holdsRightEnd = leftwards ? shown.from == 0 : shown.to == length;
    const bool holdsLeftEnd = leftwards ? shown.to == length : shown.from == 0;
    qreal shift = 0;
    if (x >= width)
        shift = width - 1 - x;
    else if (x < 0)
        shift = -x;
    else if (holdsRightEnd && shown.x + natural + 1 < width)
        shift = width - 2 - (shown.x + natural);
    else if (holdsLeftEnd && shown.x > 0)
        shift = -shown.x;
    m_startX += shift;
    // Once the start edge comes into view with text before it, or lies
    // so far outside that much is laid out for nothing, the line is laid
    // out from elsewhere.
    const bool startShows = shown.from > 0 && (leftwards ? m_startX < width : m_startX > 0);
    const bool startFar = leftwards ? m_startX > 9 * width : m_startX < -8 * width;
    if (startShows || startFar)
        showAt(cursor, x + shift);
}

void LineView::paint(QPainter &painter, const QRect &)
{
    const Run shown = run();
    drawRun(painter, shown, lineEditHorizontalMargin + shown.x, top(), true);
}

// A place that is not laid out is far outside the view, at the side of the
// line it is on.
LineView::Placed LineView::placeOf(qsizetype position, bool character)
{
    Placed placed = placeAt(QPoint());
    const bool leftwards = directionAt(0) == Qt::RightToLeft;
    const Run &shown = placed.run;
    if (position < shown.from || position > shown.to || (character && position == shown.to)) {
        placed.run.layout = nullptr;
        placed.left = (position < shown.from) == leftwards ? 1e9 : -1e9;
    }
    return placed;
}

LineView::Placed LineView::placeAt(const QPoint &)
{
    const Run shown = run();
    Placed placed;
    placed.run = shown;
    placed.left = lineEditHorizontalMargin + shown.x;
    placed.top = top();
    placed.lineEnd = placed.paragraphEnd = shown.to;
    return placed;
}

QPoint LineView::insideText(const QPoint &point) const
{
    const int right = m_box.viewport()->width() - lineEditHorizontalMargin - m_cursorWidth;
    return {qBound(lineEditHorizontalMargin, point.x(), qMax(lineEditHorizontalMargin, right)), point.y()};
}

// Past either end of the text, not only past the box: the pointer held in
// the margin beside the text scrolls too.
bool LineView::scrollsToward(const QPoint &point) const
{
    return insideText(point).x() != point.x();
}

// The selection takes the character beyond the edge the pointer is past,
// which brings it into view.
qsizetype LineView::autoScroll(const QPoint &point, int *interval)
{
    const QPoint inView = insideText(point);
    if (inView.x() == point.x())
        return -1;
    const bool left = point.x() < inView.x();
    const int out = qMax(7, qAbs(point.x() - inView.x()));
    *interval = 4900 / (out * out);
    const qsizetype edge = positionAt(inView);
    const int reach = QFontMetrics(m_box.font()).averageCharWidth();
    qsizetype beyond = positionAt(inView + QPoint(left ? -reach : reach, 0));
    if (beyond == edge) {
        const bool backwards = left != (directionAt(0) == Qt::RightToLeft);
        beyond = m_box.step(edge, backwards ? -1 : +1, false);
    }
    return beyond;
}

} // namespace quorvin
