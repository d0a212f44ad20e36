/*
 * Draws the box's text one laid-out run at a time and maps between points and text positions.
 * layoutFor builds a QTextLayout for each run [from, to) from the store's text, splices in the
 * preedit where the cursor is, and keeps it in a small cache that invalidate empties. drawRun
 * paints a run with its selection, cursor and drop marker, using the metrics takeFaceMetrics
 * stored, so those must be taken before anything is drawn. Hit tests find the run under a point or
 * holding a position through placeAt and placeOf, then ask that run's layout.
 */
#include "widgets/textbox/textview.h"

#include "widgets/textbox/layoutcut.h"
#include "widgets/textbox/textbox.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QStyle>
#include <QTextLayout>

#include <cmath>

namespace quorvin {

// A layout kept for reuse, found again by the exact text range it was built from.
struct TextView::CachedLayout {
    qsizetype from;
    qsizetype to;
    std::unique_ptr<QTextLayout> layout;
};

TextView::TextView(TextBox &box) : m_box(box), m_model(box.model()) {}

TextView::~TextView() = default;

void TextView::invalidate()
{
    // Layouts are looked up by range alone, so any change that alters one must pass through here
    // before the next layoutFor: a change to the text, font, preedit or cursor within an unchanged
    // range.
    m_layouts.clear();
}

void TextView::takeFaceMetrics()
{
    // Read once and kept, since drawRun, positionRect and band use them on every call; a font or
    // style change needs this called again.
    const QFontMetrics metrics(m_box.font());
    m_ascent = metrics.ascent();
    m_height = metrics.height();
    m_cursorWidth = m_box.style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, &m_box);
}

Qt::LayoutDirection TextView::directionAt(qsizetype position) const
{
    const TextStore &text = m_model.text();
    return text.paragraphDirection(text.paragraphAt(position));
}

QTextLayout *TextView::layoutFor(qsizetype from, qsizetype to, bool holdsEnd)
{
    // A linear search over at most 48 entries. A hit is not moved, so the eviction below drops the
    // oldest layout made, not the least used one.
    for (const auto &cached : m_layouts)
        if (cached->from == from && cached->to == to)
            return cached->layout.get();
    auto layout = std::make_unique<QTextLayout>(m_model.text().text(from, to), m_box.font());
    // The text being composed goes where the cursor is drawn: a cursor at a
    // wrap point is at the start of the next line, not also at this one's end.
    const qsizetype cursor = m_model.cursor();
    const bool holdsCursor = cursor >= from && (cursor < to || (cursor == to && holdsEnd));
    if (!m_box.m_preedit.isEmpty() && holdsCursor) {
        const int at = static_cast<int>(cursor - from);
        layout->setPreeditArea(at, m_box.m_preedit);
        QList<QTextLayout::FormatRange> formats;
        for (const QInputMethodEvent::Attribute &attribute : std::as_const(m_box.m_preeditFormats)) {
            QTextLayout::FormatRange range;
            // Attribute starts count from the preedit, so each is shifted by the cursor's offset
            // in the run: a cursor at 107 in a run from 100 and an attribute at 2 give a range
            // starting at 9.
            range.start = at + attribute.start;
            range.length = attribute.length;
            range.format = attribute.value.value<QTextFormat>().toCharFormat();
            formats << range;
        }
        layout->setFormats(formats);
    }
    layOutOneLine(*layout, directionAt(from));
    if (m_layouts.size() >= 48)
        m_layouts.erase(m_layouts.begin());
    m_layouts.push_back(std::make_unique<CachedLayout>(CachedLayout{from, to, std::move(layout)}));
    return m_layouts.back()->layout.get();
}

void TextView::drawRun(QPainter &painter, const Run &run, qreal x, int top, bool cursorAtEnd)
{
    const QPalette &colours = m_box.palette();
    const QTextLine line = run.layout->lineAt(0);
    // Each run's baseline lands at top + m_ascent whatever its own ascent, so runs whose fonts
    // differ line up on one baseline.
    const QPointF origin(x, top + m_ascent - qRound(line.ascent()));
    const Selection selection = m_model.selection();
    QList<QTextLayout::FormatRange> selections;
    // The selection is cut to the run. A selection [3, 10) over a run [0, 5) ending in a line feed
    // gives 3 to 5, then 6 below, so the range starts at 3 with length 3. at(run.to) is read only
    // when the selection runs past run.to, so it lies within the text.
    const qsizetype from = qMax(selection.start(), run.from);
    qsizetype to = qMin(selection.end(), run.to);
    // A selected line break shows as a sliver past its line's end, as Qt's
    // plain text box draws it.
    if (selection.start() <= run.to && selection.end() > run.to && m_model.text().at(run.to) == u'\n')
        ++to;
    if (to > from) {
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(from - run.from);
        range.length = static_cast<int>(to - from);
        range.format.setBackground(colours.brush(QPalette::Highlight));
        range.format.setForeground(colours.brush(QPalette::HighlightedText));
        selections << range;
    }
    painter.setPen(colours.text().color());
    run.layout->draw(&painter, origin, selections);
    const bool showCursor = m_box.hasFocus() && m_box.m_cursorOn
                            && (m_box.m_preedit.isEmpty() || m_box.m_preeditCursorVisible);
    const qsizetype cursor = m_model.cursor();
    // The same rule as in layoutFor: cursorAtEnd says whether a cursor at run.to belongs to this
    // run or to the next.
    const bool holdsCursor = cursor >= run.from && (cursor < run.to || (cursor == run.to && cursorAtEnd));
    if (showCursor && holdsCursor) {
        int at = static_cast<int>(cursor - run.from);
        // While composing, the cursor is drawn inside the preedit, offset from the preedit's
        // start.
        if (!m_box.m_preedit.isEmpty())
            at += m_box.m_preeditCursor;
        run.layout->drawCursor(&painter, origin, at, m_cursorWidth);
    }
    const qsizetype drop = m_box.m_dropPosition;
    // Drawn for any position from run.from to run.to, both ends included.
    if (drop >= run.from && drop <= run.to)
        run.layout->drawCursor(&painter, origin, static_cast<int>(drop - run.from), m_cursorWidth);
}

qsizetype TextView::positionAt(const QPoint &point)
{
    const Placed placed = placeAt(point);
    // Below the last line is the end of the text, as in Qt's own boxes.
    if (placed.below)
        return m_model.length();
    return hitInRun(placed.run, point.x() - placed.left, placed.lineEnd, placed.paragraphEnd);
}

qsizetype TextView::characterAt(const QPoint &point)
{
    const Placed placed = placeAt(point);
    if (placed.below)
        return m_model.length();
    return characterInRun(placed.run, point.x() - placed.left);
}

qreal TextView::xOf(const Placed &placed, qsizetype position)
{
    // A place with no layout gives its left edge.
    if (!placed.run.layout)
        return placed.left;
    return placed.left + placed.run.layout->lineAt(0).cursorToX(static_cast<int>(position - placed.run.from));
}

QRect TextView::positionRect(qsizetype position)
{
    const Placed placed = placeOf(position, false);
    // x is floored, the width comes from the style's cursor width and the height from the font.
    return QRect(static_cast<int>(std::floor(xOf(placed, position))), placed.top, m_cursorWidth, m_height);
}

QRect TextView::characterRect(qsizetype position)
{
    // The end of the text and a line feed get zero width at the position's x, over the full line
    // band.
    const bool hasWidth = position < m_model.length() && m_model.text().at(position) != u'\n';
    const Placed placed = placeOf(position, hasWidth);
    const QRect line = band(placed.top);
    if (!hasWidth || !placed.run.layout)
        return QRect(qRound(xOf(placed, position)), line.top(), 0, line.height());
    const auto [left, right] = characterEdges(placed.run, position);
    const int from = qRound(placed.left + left);
    return QRect(from, line.top(), qRound(placed.left + right) - from, line.height());
}

bool TextView::onSelection(const QPoint &point)
{
    const qsizetype position = positionAt(point);
    // Inclusive at both ends, so a point at the selection's very edge still goes on to the x test
    // below.
    if (position < m_model.selection().start() || position > m_model.selection().end())
        return false;
    const Placed placed = placeAt(point);
    if (placed.above || placed.below)
        return false;
    return point.x() >= placed.left
           && point.x() <= placed.left + placed.run.layout->lineAt(0).naturalTextWidth();
}

QRect TextView::band(int top) const
{
    // A one-character sample gives a line's ascent and descent in the box font; its top is aligned
    // the way drawRun aligns a run.
    const auto sample = oneLineLayout(u"x", m_box.font());
    const QTextLine text = sample->lineAt(0);
    const int height = static_cast<int>(std::ceil(text.ascent() + text.descent()));
    return QRect(0, top + m_ascent - qRound(text.ascent()), m_box.viewport()->width(), height);
}

qsizetype TextView::hitInRun(const Run &run, qreal x, qsizetype lineEnd, qsizetype paragraphEnd) const
{
    const QTextLine line = run.layout->lineAt(0);
    qsizetype position = run.from + line.xToCursor(x);
    // At a wrap point lineEnd is where the next line starts, so a hit there on a wrapped line
    // steps back one cursor position. For a line [10, 20) in a paragraph ending at 35, a click
    // past the line's end gives 20 and becomes 19 for a plain character.
    if (position == lineEnd && lineEnd < paragraphEnd && position > run.from)
        position = run.from + run.layout->previousCursorPosition(static_cast<int>(position - run.from));
    return position;
}

std::pair<qreal, qreal> TextView::characterEdges(const Run &run, qsizetype position) const
{
    const int at = static_cast<int>(position - run.from);
    qreal left = 0;
    qreal right = 0;
    bool found = false;
    // The glyphs of the one character at `at`. Its edges are the leftmost glyph start and the
    // rightmost start plus advance, in layout coordinates that callers shift by the run's left.
    const QList<QGlyphRun> glyphs = run.layout->glyphRuns(at, 1);
    for (const QGlyphRun &glyphRun : glyphs) {
        const QList<quint32> indexes = glyphRun.glyphIndexes();
        const QList<QPointF> positions = glyphRun.positions();
        const QList<QPointF> advances = glyphRun.rawFont().advancesForGlyphIndexes(indexes);
        for (qsizetype i = 0; i < indexes.size() && i < advances.size(); ++i) {
            const qreal glyphLeft = positions[i].x();
            const qreal glyphRight = glyphLeft + advances[i].x();
            left = found ? qMin(left, glyphLeft) : glyphLeft;
            right = found ? qMax(right, glyphRight) : glyphRight;
            found = true;
        }
    }
    if (found)
        return {left, right};
    // A character drawn with no glyph of its own stands where the cursor
    // before it does.
    const QTextLine line = run.layout->lineAt(0);
    const qreal x = line.cursorToX(at);
    return {x, x};
}

qsizetype TextView::characterInRun(const Run &run, qreal x) const
{
    const QTextLine line = run.layout->lineAt(0);
    const qsizetype guess = run.from + line.xToCursor(x, QTextLine::CursorOnCharacter);
    // Where runs of the two directions meet, the nearest character in the
    // text is not always the one drawn under the point: its neighbours are
    // looked at too.
    for (qsizetype distance = 0; distance <= 2; ++distance) {
        // Distance 0 tries the guess (twice), then 1 and 2 units to either side; the first
        // candidate whose edges hold x is returned.
        for (const qsizetype candidate : {guess - distance, guess + distance}) {
            if (candidate < run.from || candidate >= run.to)
                continue;
            const auto [left, right] = characterEdges(run, candidate);
            if (x >= left && x < right)
                return candidate;
        }
    }
    // No candidate holds x, so the guess is returned, kept within the run.
    return qBound(run.from, guess, run.to);
}

} // namespace quorvin
