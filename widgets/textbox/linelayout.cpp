#include "widgets/textbox/linelayout.h"

#include "widgets/textbox/layoutcut.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace quorvin {
namespace {

// Texts up to this long are laid out whole while the program waits, so
// their scroll bars are exact; longer ones keep their estimates, and the
// program's time for what is shown.
constexpr qsizetype idleLimit = qsizetype(1) << 15;

} // namespace

// A stretch of a wrapped paragraph: its lines broken, their starts from the
// stretch's, or only their number estimated. A stretch broken from the
// paragraph's start, or from one that was, is proven; one broken from a
// place near a far line stands in until breaking from above meets it.
struct Segment {
    qsizetype units = 0;
    qsizetype lines = 1;
    std::vector<qsizetype> starts;
    bool proven = false;
    bool laid() const { return !starts.empty(); }
};

struct SegmentSum {
    qsizetype units = 0;
    qsizetype lines = 0;
    static SegmentSum of(const Segment &segment) { return {segment.units, segment.lines}; }
    friend SegmentSum operator+(const SegmentSum &a, const SegmentSum &b)
    {
        return {a.units + b.units, a.lines + b.lines};
    }
};

// A stretch of a long unwrapped paragraph and its width, measured or
// estimated. Stretches that are measured start and end where the paragraph
// can be cut.
struct Chunk {
    qsizetype units = 0;
    qreal width = 0;
    bool measured = false;
};

struct ChunkSum {
    qsizetype units = 0;
    qreal width = 0;
    static ChunkSum of(const Chunk &chunk) { return {chunk.units, chunk.width}; }
    friend ChunkSum operator+(const ChunkSum &a, const ChunkSum &b) { return {a.units + b.units, a.width + b.width}; }
};

// What is known of a paragraph beyond its line count and width: only kept
// for a wrapped paragraph of more than one line, and for a long unwrapped one.
struct LineLayout::Paragraph {
    SumTree<Segment, SegmentSum> segments;
    SumTree<Chunk, ChunkSum> chunks;
};

struct LineLayout::Block {
    // Its paragraphs with the line breaks after them.
    qsizetype units = 0;
    qsizetype paragraphs = 1;
    qsizetype lines = 1;
    bool isGap = true;
    // Unwrapped: the paragraph's width, below zero until measured.
    qreal width = -1;
    bool rightToLeft = false;
    std::unique_ptr<Paragraph> detail;
};

LineLayout::BlockSum LineLayout::BlockSum::of(const Block &block)
{
    BlockSum sum;
    sum.units = block.units;
    sum.paragraphs = block.paragraphs;
    sum.lines = block.lines;
    const qreal width = !block.isGap && block.width >= 0 ? block.width : 0;
    (block.rightToLeft ? sum.widestRightToLeft : sum.widest) = width;
    sum.unmeasured = block.isGap ? block.paragraphs : (block.width < 0 ? 1 : 0);
    return sum;
}

LineLayout::BlockSum LineLayout::BlockSum::plus(const BlockSum &a, const BlockSum &b)
{
    BlockSum sum;
    sum.units = a.units + b.units;
    sum.paragraphs = a.paragraphs + b.paragraphs;
    sum.lines = a.lines + b.lines;
    sum.widest = qMax(a.widest, b.widest);
    sum.widestRightToLeft = qMax(a.widestRightToLeft, b.widestRightToLeft);
    sum.unmeasured = a.unmeasured + b.unmeasured;
    return sum;
}

namespace {

// The breaking of one wrapped paragraph: its text read from the store a
// piece at a time, its stretches kept in a SumTree.
class Breaker {
public:
    // A wrapped paragraph is broken into lines this many characters at a time:
    // enough for dozens of lines, little enough to shape in well under a
    // millisecond.
    static constexpr qsizetype pieceLength = 4096;
    // A line no further than this below lines already broken is reached by
    // breaking on from them; one further away is broken from near itself.
    static constexpr qsizetype exactReach = 2 * pieceLength;
    // How far before a far line its breaking starts, so that the lines have met
    // those breaking from above would give long before they come into view.
    static constexpr qsizetype anchorDistance = 2048;
    // Lines broken in one go are kept in stretches no longer than this, so an
    // edit moves the starts of few of them.
    static constexpr qsizetype maxSegment = 65536;
    // Breaking on from a line start into lines known further down that it
    // does not meet stops this far from where it started (in ordinary text it
    // meets them within a line or two; in one long word it may never), and
    // what is known beyond is estimated until it is wanted.
    static constexpr qsizetype maxRun = 2 * pieceLength;

    Breaker(const TextStore &text, qsizetype start, qsizetype length, const QFont &font, qreal width,
            SumTree<Segment, SegmentSum> &segments)
        : m_text(text), m_start(start), m_length(length), m_font(font), m_width(width), m_segments(segments)
    {
    }

    // Makes the line that holds `offset` known, exactly or stood in for.
    void reveal(qsizetype offset)
    {
        const auto found = seek(offset);
        const Segment &segment = m_segments.at(found.index);
        if (segment.laid())
            return;
        const qsizetype gapStart = found.before.units;
        const Segment *previous = found.index > 0 ? &m_segments.at(found.index - 1) : nullptr;
        // The stretch starts at a line start when the paragraph or broken
        // lines end there.
        const bool fromLineStart = gapStart == 0 || (previous && previous->laid());
        if (fromLineStart && offset - gapStart <= exactReach) {
            breakFrom(gapStart, offset, gapStart == 0 || previous->proven);
            return;
        }
        breakFrom(anchorNear(qMax(gapStart, offset - anchorDistance), gapStart), offset, false);
    }

    // Breaks lines from `from`, a line start, until the line that holds
    // `until` is broken and the lines meet known ones or a stretch not broken.
    void breakFrom(qsizetype from, qsizetype until, bool proven)
    {
        std::vector<qsizetype> found{from};
        qsizetype position = from;
        qsizetype met = -1;
        for (;;) {
            qsizetype length = pieceLength;
            std::vector<qsizetype> starts;
            qsizetype end = 0;
            for (;;) {
                end = qMin(m_length, position + length);
                if (end < m_length && QChar::isHighSurrogate(m_text.at(m_start + end - 1)))
                    ++end;
                starts = breakLines(m_text.text(m_start + position, m_start + end), m_font, m_width);
                // The piece's end may have cut its last line short: that line
                // is broken again with what follows it, unless the piece held
                // no other.
                if (end == m_length || starts.size() >= 2)
                    break;
                length *= 2;
            }
            const bool complete = end == m_length;
            const qsizetype frontier = complete ? m_length : position + starts.back();
            if (!complete)
                starts.pop_back();
            for (std::size_t i = 1; i < starts.size(); ++i) {
                if (knownStart(position + starts[i])) {
                    met = position + starts[i];
                    break;
                }
                found.push_back(position + starts[i]);
            }
            if (met >= 0)
                break;
            if (!complete && knownStart(frontier)) {
                met = frontier;
                break;
            }
            position = frontier;
            if (complete)
                break;
            found.push_back(frontier);
            // Past what was asked for, breaking goes on only into lines
            // known already, to meet them, and not for long.
            if (frontier > until && (!insideLaid(frontier) || frontier - from >= maxRun))
                break;
        }
        const qsizetype end = met >= 0 ? met : position;
        if (met < 0 && end < m_length)
            found.pop_back();
        place(from, end, found, proven, met);
    }

    // Follows an edit of [offset, offset + removed) into `added` characters,
    // the paragraph's length being the new one already: the lines around it
    // are broken again at once, and the old ones beyond, moved, stand in
    // until breaking meets them.
    void edit(qsizetype offset, qsizetype removed, qsizetype added)
    {
        const qsizetype delta = added - removed;
        const qsizetype oldLength = m_length - delta;
        const auto first = seek(offset, oldLength);
        const auto last = seek(qMin(oldLength, offset + removed), oldLength);
        const qsizetype firstStart = first.before.units;
        const qsizetype lastEnd = last.before.units + m_segments.at(last.index).units;
        const Segment &firstSegment = m_segments.at(first.index);
        const Segment &lastSegment = m_segments.at(last.index);

        std::vector<Segment> replacement;
        qsizetype restart = firstStart;
        bool proven = false;
        const bool shown = firstSegment.laid();
        if (shown) {
            // Breaking starts again one line before the edit, as a word
            // typed at a line's start may fit on the line before it.
            const auto &starts = firstSegment.starts;
            const auto line = std::upper_bound(starts.begin(), starts.end(), offset - firstStart) - starts.begin() - 1;
            const auto keep = static_cast<std::size_t>(qMax<qsizetype>(0, line - 1));
            restart = firstStart + starts[keep];
            proven = firstSegment.proven;
            if (keep > 0) {
                Segment kept;
                kept.starts.assign(starts.begin(), starts.begin() + static_cast<std::ptrdiff_t>(keep));
                kept.units = restart - firstStart;
                kept.lines = static_cast<qsizetype>(kept.starts.size());
                kept.proven = firstSegment.proven;
                replacement.push_back(std::move(kept));
            }
        }
        // The old lines after the edit, moved, stand in.
        Segment standIn;
        if (lastSegment.laid()) {
            for (const qsizetype start : lastSegment.starts) {
                const qsizetype at = last.before.units + start;
                if (at > offset + removed && at + delta > restart)
                    standIn.starts.push_back(at + delta);
            }
        }
        const qsizetype standInFrom = standIn.starts.empty() ? lastEnd + delta : standIn.starts.front();
        replacement.push_back(estimate(standInFrom - restart));
        if (!standIn.starts.empty()) {
            for (qsizetype &start : standIn.starts)
                start -= standInFrom;
            standIn.units = lastEnd + delta - standInFrom;
            standIn.lines = static_cast<qsizetype>(standIn.starts.size());
            replacement.push_back(std::move(standIn));
        }
        m_segments.replace(first.index, last.index + 1, std::move(replacement));
        mergeGaps();
        // Only the lines around the edit's start: a long text put in is
        // broken where it is shown.
        if (shown)
            breakFrom(restart, qMin(m_length, qMin(offset + added, restart + pieceLength)), proven || restart == 0);
    }

    SumTree<Segment, SegmentSum>::Found seek(qsizetype offset) const { return seek(offset, m_length); }

    SumTree<Segment, SegmentSum>::Found seek(qsizetype offset, qsizetype length) const
    {
        // At or past the end: the last segment.
        return m_segments.seekOrLast(
            [offset, length](const SegmentSum &s) { return offset < length && s.units > offset; });
    }

    Segment estimate(qsizetype units) const
    {
        Segment segment;
        segment.units = units;
        const QFontMetricsF metrics(m_font);
        const qreal perLine = qMax<qreal>(1, std::floor(m_width / qMax<qreal>(1, metrics.averageCharWidth())));
        segment.lines = qMax<qsizetype>(units > 0 ? 1 : 0, static_cast<qsizetype>(std::ceil(static_cast<qreal>(units) / perLine)));
        return segment;
    }

private:
    // A place near `offset`, at or after `floor`, where a line may well
    // start: after a blank, or anywhere in a word too long for any line.
    qsizetype anchorNear(qsizetype offset, qsizetype floor) const
    {
        const qsizetype from = qMax(floor, offset - 256);
        const QString window = m_text.text(m_start + from, m_start + qMin(m_length, offset + 256));
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, window);
        finder.setPosition(offset - from);
        if (finder.isAtBoundary())
            return offset;
        const qsizetype back = finder.toPreviousBoundary();
        if (back > 0)
            return from + back;
        finder.setPosition(offset - from);
        const qsizetype ahead = finder.toNextBoundary();
        if (ahead > 0 && from + ahead < m_length)
            return from + ahead;
        QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, window);
        characters.setPosition(offset - from);
        const qsizetype start = characters.isAtBoundary() ? offset - from : characters.toPreviousBoundary();
        return from + qMax<qsizetype>(0, start);
    }

    bool knownStart(qsizetype at) const
    {
        if (at >= m_length)
            return false;
        const auto found = seek(at);
        const Segment &segment = m_segments.at(found.index);
        return segment.laid()
               && std::binary_search(segment.starts.begin(), segment.starts.end(), at - found.before.units);
    }

    bool insideLaid(qsizetype at) const
    {
        return at < m_length && m_segments.at(seek(at).index).laid();
    }

    // Lines [from, end) broken, starting at `starts`, go in place of what
    // stood there; the stretch that starts at `met`, when breaking met one,
    // keeps its lines from there and is proven with them.
    void place(qsizetype from, qsizetype end, const std::vector<qsizetype> &starts, bool proven, qsizetype met)
    {
        const auto first = seek(from);
        const qsizetype firstStart = first.before.units;
        std::vector<Segment> replacement;
        const Segment &head = m_segments.at(first.index);
        if (from > firstStart)
            replacement.push_back(trimmedBefore(head, from - firstStart));
        for (std::size_t i = 0; i < starts.size();) {
            Segment laid;
            const qsizetype segmentStart = starts[i];
            for (; i < starts.size() && (laid.starts.empty() || starts[i] - segmentStart < maxSegment); ++i)
                laid.starts.push_back(starts[i] - segmentStart);
            laid.units = (i < starts.size() ? starts[i] : end) - segmentStart;
            laid.lines = static_cast<qsizetype>(laid.starts.size());
            laid.proven = proven;
            replacement.push_back(std::move(laid));
        }
        std::size_t lastIndex = first.index;
        if (end < m_length) {
            const auto tail = seek(end);
            lastIndex = tail.index;
            const Segment &rest = m_segments.at(tail.index);
            const qsizetype restEnd = tail.before.units + rest.units;
            if (met >= 0) {
                Segment after = trimmedFrom(rest, end - tail.before.units, restEnd - end);
                after.proven = after.proven || proven;
                replacement.push_back(std::move(after));
            } else {
                // Lines broken elsewhere that these did not meet stand in for
                // nothing: what is left of them is estimated, and broken from
                // here when it is wanted.
                replacement.push_back(estimate(restEnd - end));
            }
        } else {
            lastIndex = m_segments.size() - 1;
        }
        m_segments.replace(first.index, lastIndex + 1, std::move(replacement));
        // Stretches that follow on from a proven one are proven too: lines
        // that stand side by side were broken one on from the other.
        if (met >= 0 && proven) {
            for (std::size_t i = seek(met).index + 1; i < m_segments.size() && m_segments.at(i).laid(); ++i)
                m_segments.modify(i, [](Segment &s) { s.proven = true; });
        }
        mergeGaps();
    }

    // The part of a stretch before `offset` (from its start).
    Segment trimmedBefore(const Segment &segment, qsizetype offset) const
    {
        if (!segment.laid())
            return estimate(offset);
        Segment kept;
        kept.proven = segment.proven;
        for (const qsizetype start : segment.starts)
            if (start < offset)
                kept.starts.push_back(start);
        kept.units = offset;
        kept.lines = static_cast<qsizetype>(kept.starts.size());
        return kept;
    }

    // The part of a stretch from `offset`, one of its line starts, on,
    // `units` long.
    Segment trimmedFrom(const Segment &segment, qsizetype offset, qsizetype units) const
    {
        if (!segment.laid())
            return estimate(units);
        Segment kept;
        kept.proven = segment.proven;
        kept.starts.push_back(0);
        for (const qsizetype start : segment.starts)
            if (start > offset)
                kept.starts.push_back(start - offset);
        kept.units = units;
        kept.lines = static_cast<qsizetype>(kept.starts.size());
        return kept;
    }

    // Neighbouring estimates become one, and so do neighbouring stretches
    // of lines, which were broken one on from the other.
    void mergeGaps()
    {
        for (std::size_t i = 0; i + 1 < m_segments.size();) {
            const Segment &a = m_segments.at(i);
            const Segment &b = m_segments.at(i + 1);
            if (a.units == 0 && m_segments.size() > 1 && !a.laid()) {
                m_segments.replace(i, i + 1, {});
                continue;
            }
            if (!a.laid() && !b.laid()) {
                std::vector<Segment> joined{estimate(a.units + b.units)};
                m_segments.replace(i, i + 2, std::move(joined));
                continue;
            }
            // Lines broken a piece at a time are kept in long stretches.
            if (a.laid() && b.laid() && a.units + b.units <= maxSegment && (a.proven || !b.proven)) {
                Segment joined;
                joined.starts = a.starts;
                for (const qsizetype start : b.starts)
                    joined.starts.push_back(a.units + start);
                joined.units = a.units + b.units;
                joined.lines = a.lines + b.lines;
                joined.proven = a.proven;
                std::vector<Segment> one;
                one.push_back(std::move(joined));
                m_segments.replace(i, i + 2, std::move(one));
                continue;
            }
            ++i;
        }
        if (m_segments.size() > 1 && m_segments.at(m_segments.size() - 1).units == 0
            && !m_segments.at(m_segments.size() - 1).laid())
            m_segments.replace(m_segments.size() - 1, m_segments.size(), {});
    }

    const TextStore &m_text;
    qsizetype m_start;
    qsizetype m_length;
    const QFont &m_font;
    qreal m_width;
    SumTree<Segment, SegmentSum> &m_segments;
};

} // namespace

namespace {

// A long unwrapped paragraph's chunks, measured where they are needed.
class Measurer {
public:
    // An unwrapped paragraph longer than this is measured in chunks of about
    // this length, and drawn a chunk or two at a time.
    static constexpr qsizetype chunkLength = 1024;
    // Its chunks this far from its start are measured in order as they are
    // needed, so positions there are exact; beyond, those not measured are
    // estimated.
    static constexpr qsizetype exactWidthReach = 32768;

    Measurer(const TextStore &text, qsizetype start, qsizetype length, Qt::LayoutDirection direction,
             const QFont &font, qreal averageWidth, SumTree<Chunk, ChunkSum> &chunks)
        : m_text(text), m_start(start), m_length(length), m_direction(direction), m_font(font),
          m_averageWidth(averageWidth), m_chunks(chunks)
    {
    }

    // The chunk that holds `offset`, measured: its index.
    std::size_t measuredAt(qsizetype offset)
    {
        if (offset <= exactWidthReach)
            measureThrough(offset);
        auto found = seek(offset);
        const Chunk &chunk = m_chunks.at(found.index);
        if (chunk.measured)
            return found.index;
        carve(found.index, found.before.units, offset);
        return seek(offset).index;
    }

    // The chunk where a distance `distance` from the paragraph's start
    // falls, measured: its index.
    std::size_t measuredAtDistance(qreal distance)
    {
        // Measuring moves what follows: the distance is looked for again
        // among what is then measured, twice at the most.
        for (int attempt = 0;; ++attempt) {
            auto found = m_chunks.seekOrLast([distance](const ChunkSum &s) { return s.width > distance; });
            const Chunk &chunk = m_chunks.at(found.index);
            if (chunk.measured || attempt == 2)
                return found.index;
            const qsizetype offset =
                found.before.units
                + qBound<qsizetype>(0, static_cast<qsizetype>((distance - found.before.width) / m_averageWidth),
                                    chunk.units - 1);
            // Near the paragraph's start, what comes before is measured too,
            // so the distance there is exact.
            if (offset <= exactWidthReach)
                measureThrough(offset);
            else
                carve(found.index, found.before.units, offset);
        }
    }

    SumTree<Chunk, ChunkSum>::Found seek(qsizetype offset) const
    {
        auto found = m_chunks.seekOrLast([offset](const ChunkSum &s) { return s.units > offset; });
        return found;
    }

    std::unique_ptr<QTextLayout> layout(qsizetype from, qsizetype to) const
    {
        return oneLineLayout(m_text.text(m_start + from, m_start + to), m_font, m_direction);
    }

private:
    // Measures every chunk from the paragraph's start through `offset`.
    void measureThrough(qsizetype offset)
    {
        for (std::size_t i = 0; i < m_chunks.size(); ++i) {
            const qsizetype start = m_chunks.before(i).units;
            if (start > offset)
                break;
            if (!m_chunks.at(i).measured)
                carve(i, start, start);
        }
    }

    // Measures a chunk of the estimated stretch `index`, which starts at
    // `start`, around `offset`: cut where the paragraph can be cut.
    void carve(std::size_t index, qsizetype start, qsizetype offset)
    {
        const Chunk &estimated = m_chunks.at(index);
        const qsizetype end = start + estimated.units;
        const auto cut = [this, start, end](qsizetype at, bool forward) {
            if (at <= start || at >= end)
                return qBound(start, at, end);
            return qBound(start, layoutCut(m_text, m_start + at, m_start, m_start + m_length, m_direction, forward) - m_start,
                          end);
        };
        qsizetype from = start;
        qsizetype to = end;
        if (end - start > 2 * chunkLength) {
            if (offset - start >= chunkLength / 2)
                from = cut(offset - chunkLength / 2, false);
            to = cut(qMax(from + chunkLength, offset + chunkLength / 2), true);
            // No sliver is left estimated beside a measured chunk.
            if (end - to < chunkLength / 4)
                to = end;
            if (from - start < chunkLength / 4)
                from = start;
            if (to <= offset)
                to = qMin(end, offset + 1);
        }
        std::vector<Chunk> replacement;
        if (from > start)
            replacement.push_back({from - start, static_cast<qreal>(from - start) * m_averageWidth, false});
        replacement.push_back({to - from, layout(from, to)->lineAt(0).naturalTextWidth(), true});
        if (end > to)
            replacement.push_back({end - to, static_cast<qreal>(end - to) * m_averageWidth, false});
        m_chunks.replace(index, index + 1, std::move(replacement));
    }

    const TextStore &m_text;
    qsizetype m_start;
    qsizetype m_length;
    Qt::LayoutDirection m_direction;
    const QFont &m_font;
    qreal m_averageWidth;
    SumTree<Chunk, ChunkSum> &m_chunks;
};

} // namespace

// Nothing is measured until the view gives its face.
LineLayout::LineLayout(const TextStore &text) : m_text(text)
{
    std::vector<Block> all;
    all.push_back(gap(m_text.length(), m_text.paragraphCount()));
    m_blocks = SumTree<Block, BlockSum>(std::move(all));
}

LineLayout::~LineLayout() = default;

void LineLayout::setFormat(const QFont &font, qreal wrapWidth)
{
    m_font = font;
    m_wrapWidth = qMax<qreal>(0, wrapWidth);
    m_averageWidth = qMax<qreal>(1, QFontMetricsF(font).averageCharWidth());
    std::vector<Block> all;
    all.push_back(gap(m_text.length(), m_text.paragraphCount()));
    m_blocks = SumTree<Block, BlockSum>(std::move(all));
    m_idleFrom = 0;
}

qsizetype LineLayout::estimateLines(qsizetype units, qsizetype paragraphs) const
{
    if (!wraps())
        return paragraphs;
    const qreal perLine = qMax<qreal>(1, std::floor(m_wrapWidth / m_averageWidth));
    return qMax(paragraphs, static_cast<qsizetype>(std::ceil(static_cast<qreal>(units) / perLine)));
}

LineLayout::Block LineLayout::gap(qsizetype units, qsizetype paragraphs) const
{
    Block block;
    block.units = units;
    block.paragraphs = paragraphs;
    block.lines = estimateLines(units, paragraphs);
    return block;
}

// A paragraph's block, laid out as far as is cheap: a short paragraph
// whole, a long one estimated.
LineLayout::Block LineLayout::freshParagraph(qsizetype paragraph) const
{
    const qsizetype start = m_text.paragraphStart(paragraph);
    const qsizetype end = m_text.paragraphEnd(paragraph);
    const qsizetype length = end - start;
    Block block;
    block.units = length + (paragraph + 1 < m_text.paragraphCount() ? 1 : 0);
    block.isGap = false;
    block.rightToLeft = m_text.paragraphDirection(paragraph) == Qt::RightToLeft;
    if (wraps()) {
        if (length <= Breaker::pieceLength) {
            const std::vector<qsizetype> starts = breakLines(m_text.text(start, end), m_font, m_wrapWidth);
            block.lines = static_cast<qsizetype>(starts.size());
            if (block.lines > 1) {
                Segment laid;
                laid.starts = starts;
                laid.units = length;
                laid.lines = block.lines;
                laid.proven = true;
                std::vector<Segment> segments;
                segments.push_back(std::move(laid));
                block.detail = std::make_unique<Paragraph>();
                block.detail->segments = SumTree<Segment, SegmentSum>(std::move(segments));
            }
        } else {
            block.detail = std::make_unique<Paragraph>();
            SumTree<Segment, SegmentSum> none;
            Breaker breaker(m_text, start, length, m_font, m_wrapWidth, none);
            std::vector<Segment> segments;
            segments.push_back(breaker.estimate(length));
            block.detail->segments = SumTree<Segment, SegmentSum>(std::move(segments));
            block.lines = block.detail->segments.summary().lines;
        }
        return block;
    }
    block.lines = 1;
    if (length <= Measurer::chunkLength) {
        block.width = naturalWidth(m_text.text(start, end), m_font,
                                   block.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    } else {
        block.detail = std::make_unique<Paragraph>();
        std::vector<Chunk> chunks{Chunk{length, static_cast<qreal>(length) * m_averageWidth, false}};
        block.detail->chunks = SumTree<Chunk, ChunkSum>(std::move(chunks));
        block.width = block.detail->chunks.summary().width;
    }
    return block;
}

// The block of paragraph `paragraph`, laid out if it was in a gap.
std::size_t LineLayout::laidOut(qsizetype paragraph)
{
    const auto found = m_blocks.seek([paragraph](const BlockSum &s) { return s.paragraphs > paragraph; });
    const std::size_t index = qMin(found.index, m_blocks.size() - 1);
    const Block &block = m_blocks.at(index);
    if (!block.isGap)
        return index;
    const BlockSum before = m_blocks.before(index);
    const qsizetype start = m_text.paragraphStart(paragraph);
    std::vector<Block> replacement;
    const qsizetype above = paragraph - before.paragraphs;
    if (above > 0)
        replacement.push_back(gap(start - before.units, above));
    Block laid = freshParagraph(paragraph);
    const qsizetype laidUnits = laid.units;
    replacement.push_back(std::move(laid));
    const qsizetype below = block.paragraphs - above - 1;
    if (below > 0)
        replacement.push_back(gap(before.units + block.units - start - laidUnits, below));
    m_blocks.replace(index, index + 1, std::move(replacement));
    return index + (above > 0 ? 1 : 0);
}

std::size_t LineLayout::blockOf(qsizetype position, BlockSum *before) const
{
    auto found = m_blocks.seekOrLast([position](const BlockSum &s) { return s.units > position; });
    *before = found.before;
    return found.index;
}

// A block's line count and width follow what its paragraph's detail knows.
void LineLayout::refresh(std::size_t index, qsizetype)
{
    m_blocks.modify(index, [](Block &block) {
        if (!block.detail)
            return;
        if (!block.detail->segments.empty())
            block.lines = block.detail->segments.summary().lines;
        if (!block.detail->chunks.empty())
            block.width = block.detail->chunks.summary().width;
    });
}

void LineLayout::update(const TextChange &change)
{
    if (change.everything) {
        std::vector<Block> all;
        all.push_back(gap(m_text.length(), m_text.paragraphCount()));
        m_blocks = SumTree<Block, BlockSum>(std::move(all));
        m_idleFrom = 0;
        return;
    }
    if (!change.changesText())
        return;
    const qsizetype paragraph = change.paragraph;
    m_idleFrom = qMin(m_idleFrom, paragraph);
    const qsizetype delta = change.added - change.removed;
    const auto found = m_blocks.seek([paragraph](const BlockSum &s) { return s.paragraphs > paragraph; });
    const std::size_t index = qMin(found.index, m_blocks.size() - 1);
    const Block &block = m_blocks.at(index);

    if (change.removedBreaks == 0 && change.addedBreaks == 0) {
        if (block.isGap) {
            std::vector<Block> replacement;
            replacement.push_back(gap(block.units + delta, block.paragraphs));
            m_blocks.replace(index, index + 1, std::move(replacement));
            return;
        }
        const qsizetype start = found.before.units;
        const qsizetype length = m_text.paragraphEnd(paragraph) - start;
        const qsizetype offset = change.position - start;
        const bool turned = (m_text.paragraphDirection(paragraph) == Qt::RightToLeft) != block.rightToLeft;
        Paragraph *detail = block.detail.get();
        const bool keepsDetail = !turned && detail
                                 && (wraps() ? length > Breaker::pieceLength : length > Measurer::chunkLength);
        if (!keepsDetail) {
            // Short, or turned round: laid out afresh.
            std::vector<Block> replacement;
            replacement.push_back(freshParagraph(paragraph));
            m_blocks.replace(index, index + 1, std::move(replacement));
            return;
        }
        if (wraps()) {
            Breaker(m_text, start, length, m_font, m_wrapWidth, detail->segments)
                .edit(offset, change.removed, change.added);
        } else {
            // The chunks the edit touched become one, measured again when
            // shown; those after it keep their widths and move.
            auto &chunks = detail->chunks;
            const auto first = chunks.seek([o = qMax<qsizetype>(0, offset - 1)](const ChunkSum &s) { return s.units > o; });
            auto last = chunks.seek([o = offset + change.removed](const ChunkSum &s) { return s.units > o; });
            const std::size_t firstIndex = qMin(first.index, chunks.size() - 1);
            const std::size_t lastIndex = qMin(last.index, chunks.size() - 1);
            const qsizetype units = chunks.before(lastIndex + 1).units - chunks.before(firstIndex).units + delta;
            std::vector<Chunk> joined{Chunk{units, static_cast<qreal>(units) * m_averageWidth, false}};
            chunks.replace(firstIndex, lastIndex + 1, std::move(joined));
        }
        m_blocks.modify(index, [delta](Block &b) { b.units += delta; });
        refresh(index, paragraph);
        return;
    }

    // Paragraphs came or went: those the edit touched are laid out afresh
    // when next needed.
    const qsizetype lastParagraph = paragraph + change.removedBreaks;
    const auto end = m_blocks.seek([lastParagraph](const BlockSum &s) { return s.paragraphs > lastParagraph; });
    const std::size_t lastIndex = qMin(end.index, m_blocks.size() - 1);
    const BlockSum covered = m_blocks.before(lastIndex + 1);
    const qsizetype units = covered.units - found.before.units + delta;
    const qsizetype paragraphs = covered.paragraphs - found.before.paragraphs + change.addedBreaks
                                 - change.removedBreaks;
    std::vector<Block> replacement;
    replacement.push_back(gap(units, paragraphs));
    m_blocks.replace(index, lastIndex + 1, std::move(replacement));
}

qsizetype LineLayout::count() const
{
    return qMax<qsizetype>(1, m_blocks.summary().lines);
}

LineLayout::Line LineLayout::lineAt(qsizetype position)
{
    position = qBound<qsizetype>(0, position, m_text.length());
    BlockSum before;
    std::size_t index = blockOf(position, &before);
    if (m_blocks.at(index).isGap) {
        index = laidOut(m_text.paragraphAt(position));
        before = m_blocks.before(index);
    }
    const qsizetype start = before.units;
    const qsizetype paragraph = before.paragraphs;
    const qsizetype end = m_text.paragraphEnd(paragraph);
    Line line{start, end, paragraph, before.lines, true};
    const Block &block = m_blocks.at(index);
    if (!wraps() || !block.detail)
        return line;
    auto &segments = block.detail->segments;
    Breaker breaker(m_text, start, end - start, m_font, m_wrapWidth, segments);
    breaker.reveal(position - start);
    refresh(index, paragraph);
    const auto found = breaker.seek(position - start);
    const Segment &segment = segments.at(found.index);
    const qsizetype within = position - start - found.before.units;
    const auto k = std::upper_bound(segment.starts.begin(), segment.starts.end(), within) - segment.starts.begin() - 1;
    const auto kk = static_cast<std::size_t>(k);
    line.start = start + found.before.units + segment.starts[kk];
    line.end = start + found.before.units
               + (kk + 1 < segment.starts.size() ? segment.starts[kk + 1] : segment.units);
    line.endsParagraph = line.end == end;
    line.index = m_blocks.before(index).lines + found.before.lines + k;
    return line;
}

LineLayout::Line LineLayout::line(qsizetype index)
{
    index = qBound<qsizetype>(0, index, count() - 1);
    for (int attempt = 0;; ++attempt) {
        auto found = m_blocks.seekOrLast([index](const BlockSum &s) { return s.lines > index; });
        const Block &block = m_blocks.at(found.index);
        const qsizetype within = index - found.before.lines;
        if (block.isGap) {
            // Which paragraph the estimate puts the line in: laid out, the
            // estimate of what is left is better, and it is asked again.
            const qsizetype paragraph =
                found.before.paragraphs
                + qBound<qsizetype>(0, within * block.paragraphs / qMax<qsizetype>(1, block.lines), block.paragraphs - 1);
            const std::size_t laid = laidOut(paragraph);
            if (attempt < 3)
                continue;
            return lineAt(m_blocks.before(laid).units);
        }
        const qsizetype start = found.before.units;
        if (!wraps() || !block.detail)
            return lineAt(start);
        const auto &segments = block.detail->segments;
        const auto segment = segments.seek([within](const SegmentSum &s) { return s.lines > within; });
        const std::size_t segmentIndex = qMin(segment.index, segments.size() - 1);
        const Segment &holding = segments.at(segmentIndex);
        const SegmentSum segmentBefore = segments.before(segmentIndex);
        const qsizetype inSegment = qBound<qsizetype>(0, within - segmentBefore.lines, holding.lines - 1);
        if (holding.laid())
            return lineAt(start + segmentBefore.units + holding.starts[static_cast<std::size_t>(inSegment)]);
        const qsizetype offset = segmentBefore.units + inSegment * holding.units / qMax<qsizetype>(1, holding.lines);
        return lineAt(start + offset);
    }
}

qreal LineLayout::widest()
{
    const BlockSum sum = m_blocks.summary();
    if (sum.unmeasured == 0)
        return sum.widest;
    return qMax(sum.widest, static_cast<qreal>(m_text.longestParagraph()) * m_averageWidth);
}

qreal LineLayout::widestRightToLeft()
{
    return m_blocks.summary().widestRightToLeft;
}


qreal LineLayout::xOf(qsizetype position)
{
    const qsizetype paragraph = m_text.paragraphAt(position);
    const std::size_t index = laidOut(paragraph);
    const qsizetype start = m_blocks.before(index).units;
    const qsizetype end = m_text.paragraphEnd(paragraph);
    const Block &block = m_blocks.at(index);
    const Qt::LayoutDirection direction = block.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    const qsizetype offset = position - start;
    if (!block.detail) {
        const auto layout = oneLineLayout(m_text.text(start, end), m_font, direction);
        const QTextLine line = layout->lineAt(0);
        return line.cursorToX(static_cast<int>(offset)) - (block.rightToLeft ? line.naturalTextWidth() : 0);
    }
    Measurer measurer(m_text, start, end - start, direction, m_font, m_averageWidth, block.detail->chunks);
    const std::size_t chunk = measurer.measuredAt(offset);
    refresh(index, paragraph);
    const ChunkSum before = block.detail->chunks.before(chunk);
    const auto layout = measurer.layout(before.units, before.units + block.detail->chunks.at(chunk).units);
    const QTextLine line = layout->lineAt(0);
    const qreal within = line.cursorToX(static_cast<int>(offset - before.units));
    if (block.rightToLeft)
        return within - line.naturalTextWidth() - before.width;
    return before.width + within;
}

LineLayout::Run LineLayout::runCovering(qsizetype paragraph, qreal x0, qreal x1)
{
    const std::size_t index = laidOut(paragraph);
    const qsizetype start = m_blocks.before(index).units;
    const qsizetype end = m_text.paragraphEnd(paragraph);
    const Block &block = m_blocks.at(index);
    if (!block.detail)
        return {start, end, block.rightToLeft ? -block.width : 0};
    const Qt::LayoutDirection direction = block.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    auto &chunks = block.detail->chunks;
    Measurer measurer(m_text, start, end - start, direction, m_font, m_averageWidth, chunks);
    // Leftwards, a chunk's distance from the paragraph's start is what is
    // added up.
    const bool leftwards = block.rightToLeft;
    const qreal nearEdge = qMax<qreal>(0, leftwards ? -x1 : x0);
    const qreal farEdge = leftwards ? -x0 : x1;
    std::size_t first = measurer.measuredAtDistance(nearEdge);
    const qreal firstDistance = chunks.before(first).width;
    std::size_t last = first;
    qreal distance = firstDistance + chunks.at(first).width;
    while (distance < farEdge && last + 1 < chunks.size()) {
        const qsizetype next = chunks.before(last + 1).units;
        last = measurer.measuredAt(next);
        distance = chunks.before(last).width + chunks.at(last).width;
    }
    refresh(index, paragraph);
    const ChunkSum through = chunks.before(last + 1);
    const qsizetype from = chunks.before(first).units;
    return {start + from, start + through.units, leftwards ? -through.width : firstDistance};
}

bool LineLayout::layOutSome(int milliseconds)
{
    if (m_text.length() > idleLimit)
        return false;
    QElapsedTimer timer;
    timer.start();
    const qsizetype paragraphs = m_text.paragraphCount();
    for (; m_idleFrom < paragraphs; ++m_idleFrom) {
        const std::size_t index = laidOut(m_idleFrom);
        const Block &block = m_blocks.at(index);
        if (block.detail) {
            const qsizetype start = m_blocks.before(index).units;
            const qsizetype length = m_text.paragraphEnd(m_idleFrom) - start;
            if (wraps()) {
                auto &segments = block.detail->segments;
                Breaker breaker(m_text, start, length, m_font, m_wrapWidth, segments);
                for (;;) {
                    std::size_t open = segments.size();
                    for (std::size_t i = 0; i < segments.size(); ++i) {
                        if (!segments.at(i).laid() || !segments.at(i).proven) {
                            open = i;
                            break;
                        }
                    }
                    if (open == segments.size())
                        break;
                    const qsizetype from = segments.before(open).units;
                    if (segments.at(open).laid() && from > 0) {
                        // Stood in for: broken again from the end of the proven lines above.
                        breaker.breakFrom(from, from, true);
                    } else {
                        breaker.reveal(from);
                    }
                    refresh(index, m_idleFrom);
                    if (timer.elapsed() >= milliseconds)
                        return true;
                }
            } else {
                const Qt::LayoutDirection direction = block.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
                auto &chunks = block.detail->chunks;
                Measurer measurer(m_text, start, length, direction, m_font, m_averageWidth, chunks);
                for (std::size_t i = 0; i < chunks.size(); ++i) {
                    if (chunks.at(i).measured)
                        continue;
                    measurer.measuredAt(chunks.before(i).units);
                    refresh(index, m_idleFrom);
                    if (timer.elapsed() >= milliseconds)
                        return true;
                }
            }
        }
        if (timer.elapsed() >= milliseconds) {
            ++m_idleFrom;
            return m_idleFrom < paragraphs;
        }
    }
    return false;
}

} // namespace quorvin
