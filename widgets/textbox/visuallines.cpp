#include "widgets/textbox/visuallines.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quorvin {
namespace {

// A wrapped paragraph is broken into lines this many characters at a time:
// enough for dozens of lines, little enough to shape in well under a
// millisecond.
constexpr int wrapPieceLength = 4096;

// An unwrapped paragraph longer than this is measured in chunks of about
// this length, and drawn a chunk or two at a time.
constexpr int chunkLength = 1024;

// An index never splits a character made of two UTF-16 units.
int pastSurrogate(QStringView text, int offset)
{
    if (offset > 0 && offset < text.size() && text[offset - 1].isHighSurrogate() && text[offset].isLowSurrogate())
        ++offset;
    return offset;
}

// The first place at or after `offset` (at or before it, going back) where
// a character on the screen begins, so a chunk never parts a letter from its
// accents.
int graphemeStart(QStringView text, int offset, bool forward)
{
    if (offset <= 0 || offset >= text.size())
        return offset;
    const int from = qMax(0, offset - (forward ? 16 : 240));
    const int to = qMin(static_cast<int>(text.size()), offset + (forward ? 240 : 16));
    const QString window = text.mid(from, to - from).toString();
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(offset - from);
    if (finder.isAtBoundary())
        return offset;
    const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    // A cluster longer than the window is cut where the window ends, as the
    // end of the text would cut it.
    if (next < 0)
        return forward ? pastSurrogate(text, to) : qMax(0, pastSurrogate(text, from));
    return from + static_cast<int>(next);
}

// The character that ends at `offset` (characterAt gives the one that
// starts there).
char32_t characterBefore(QStringView text, int offset)
{
    const QChar unit = text[offset - 1];
    if (unit.isLowSurrogate() && offset >= 2 && text[offset - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[offset - 2], unit);
    return unit.unicode();
}

bool runsIn(char32_t character, Qt::LayoutDirection direction)
{
    const QChar::Direction own = QChar::direction(character);
    return direction == Qt::RightToLeft ? own == QChar::DirR || own == QChar::DirAL : own == QChar::DirL;
}

// How cleanly the text can be cut at `at` (see layoutCut).
enum class Cut { No, BetweenLetters, BetweenWords };

Cut cutAt(QStringView text, int at, Qt::LayoutDirection direction)
{
    if (at <= 0 || at >= text.size() || text[at].isLowSurrogate())
        return Cut::No;
    const char32_t character = characterAt(text, at);
    if (!runsIn(character, direction))
        return Cut::No;
    const char32_t before = characterBefore(text, at);
    if (QChar::isSpace(before))
        return Cut::BetweenWords;
    if (runsIn(before, direction) && QChar::joiningType(before) == QChar::Joining_None
        && QChar::joiningType(character) == QChar::Joining_None)
        return Cut::BetweenLetters;
    return Cut::No;
}

// A cut between words is looked for as far as a few words, and so is one
// between letters; any cut at all as far as some thousands of characters,
// so that a long run of the other direction is laid out whole.
constexpr int cutReach = 256;
constexpr int farCutReach = 16384;

// The index of the last of `starts` at or before `offset`.
std::size_t holding(const std::vector<int> &starts, int offset)
{
    return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
}

qreal naturalWidth(QStringView text, const QFont &font, Qt::LayoutDirection direction)
{
    return oneLineLayout(text, font, direction)->lineAt(0).naturalTextWidth();
}

} // namespace

int layoutCut(QStringView text, int offset, Qt::LayoutDirection direction, bool forward, int *uncutUntil)
{
    const int length = static_cast<int>(text.size());
    if (offset <= 0 || offset >= length)
        return qBound(0, offset, length);
    const int step = forward ? 1 : -1;
    const int nearEnd = forward ? qMin(length, offset + cutReach) : qMax(0, offset - cutReach);
    const int farEnd = forward ? qMin(length, offset + farCutReach) : qMax(0, offset - farCutReach);
    int betweenLetters = -1;
    int at = offset;
    // What an earlier search ahead read without finding a cut is not read
    // again.
    if (forward && uncutUntil && *uncutUntil > at)
        at = qMin(*uncutUntil, farEnd);
    for (; at != farEnd; at += step) {
        if (at == nearEnd && betweenLetters >= 0)
            return betweenLetters;
        const Cut cut = cutAt(text, at, direction);
        if (cut == Cut::No)
            continue;
        // Past the first few words, the first cut of either kind will do.
        const bool pastTheFirstWords = forward ? at >= nearEnd : at <= nearEnd;
        if (cut == Cut::BetweenWords || pastTheFirstWords) {
            if (uncutUntil && pastTheFirstWords)
                *uncutUntil = at;
            return at;
        }
        if (betweenLetters < 0)
            betweenLetters = at;
    }
    if (betweenLetters >= 0)
        return betweenLetters;
    if (uncutUntil)
        *uncutUntil = farEnd;
    // The text's own end cuts nothing.
    if (farEnd == 0 || farEnd == length)
        return farEnd;
    return graphemeStart(text, offset, forward);
}

void layOutOneLine(QTextLayout &layout, Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // A blank at the end of a line takes room like any other character, so
    // the cursor after it stands where it is drawn.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

std::unique_ptr<QTextLayout> oneLineLayout(QStringView text, const QFont &font, Qt::LayoutDirection direction)
{
    auto layout = std::make_unique<QTextLayout>(text.toString(), font);
    layOutOneLine(*layout, direction);
    return layout;
}

// What is known of one paragraph beyond its line count: only kept for a
// wrapped paragraph of more than one line, or partly broken, and for a long
// unwrapped one.
struct VisualLines::Paragraph {
    // Wrapped: the starts of the lines broken exactly, relative to the
    // paragraph. The line that starts at `next` is not broken exactly yet,
    // unless `complete`.
    std::vector<int> starts;
    int next = 0;
    bool complete = false;
    // After an edit, the lines the paragraph had, moved past it, stand in
    // for those not broken exactly again yet: they fit as they did, so the
    // text shows at once, and a line only changes when breaking reaches it.
    // They reach `provisionalEnd`, the end of the paragraph when
    // `provisionalComplete`. Once exact breaking beyond the edit meets one of
    // their starts, the rest of them are exact too.
    std::vector<int> provisional;
    int provisionalEnd = 0;
    bool provisionalComplete = false;
    bool hasProvisional = false;
    int resyncAfter = 0;

    // Unwrapped and long: where its chunks start, and their widths (below
    // zero until measured), laid out in the direction the paragraph had when
    // it was cut.
    std::vector<int> chunkStarts;
    std::vector<qreal> chunkWidths;
    Qt::LayoutDirection direction = Qt::LeftToRight;

    // The line numbered `line`, if it is known exactly or stood in for.
    bool bounds(int line, int length, int *from, int *to) const
    {
        const auto exact = static_cast<int>(starts.size());
        if (line < exact) {
            const auto i = static_cast<std::size_t>(line);
            *from = starts[i];
            *to = i + 1 < starts.size() ? starts[i + 1] : (complete ? length : next);
            return true;
        }
        if (complete || !hasProvisional)
            return false;
        const int stand = line - exact - 1;
        const auto count = static_cast<int>(provisional.size());
        if (stand >= count)
            return false;
        *from = stand < 0 ? next : provisional[static_cast<std::size_t>(stand)];
        *to = stand + 1 < count ? provisional[static_cast<std::size_t>(stand + 1)] : provisionalEnd;
        return true;
    }

    // Where what is known of the lines ends.
    int shownEnd() const { return complete ? -1 : (hasProvisional ? provisionalEnd : next); }
    bool shownComplete() const { return complete || (hasProvisional && provisionalComplete); }

    void dropProvisional()
    {
        provisional.clear();
        hasProvisional = false;
    }
};

// The number of lines of each paragraph, with sums over them in a Fenwick
// tree: finding the paragraph of a line and the first line of a paragraph
// take a logarithmic number of steps, however many paragraphs there are.
class VisualLines::LineCounts {
public:
    void assign(std::vector<int> counts)
    {
        m_counts = std::move(counts);
        const std::size_t n = m_counts.size();
        m_tree.assign(n + 1, 0);
        m_total = 0;
        for (std::size_t i = 1; i <= n; ++i) {
            m_tree[i] += m_counts[i - 1];
            m_total += m_counts[i - 1];
            const std::size_t parent = i + (i & (~i + 1));
            if (parent <= n)
                m_tree[parent] += m_tree[i];
        }
    }

    std::vector<int> &counts() { return m_counts; }
    int count(int index) const { return m_counts[static_cast<std::size_t>(index)]; }
    int total() const { return m_total; }

    void set(int index, int value)
    {
        const int delta = value - m_counts[static_cast<std::size_t>(index)];
        if (delta == 0)
            return;
        m_counts[static_cast<std::size_t>(index)] = value;
        m_total += delta;
        for (std::size_t i = static_cast<std::size_t>(index) + 1; i < m_tree.size(); i += i & (~i + 1))
            m_tree[i] += delta;
    }

    // Lines before paragraph `index`.
    int before(int index) const
    {
        int sum = 0;
        for (std::size_t i = static_cast<std::size_t>(index); i > 0; i -= i & (~i + 1))
            sum += m_tree[i];
        return sum;
    }

    // The paragraph that holds line `line`, and how many lines precede it.
    int find(int line, int *preceding) const
    {
        std::size_t position = 0;
        int rest = line;
        std::size_t step = 1;
        while (step * 2 < m_tree.size())
            step *= 2;
        for (; step > 0; step /= 2) {
            if (position + step < m_tree.size() && m_tree[position + step] <= rest) {
                position += step;
                rest -= m_tree[position];
            }
        }
        *preceding = line - rest;
        return static_cast<int>(position);
    }

private:
    std::vector<int> m_counts;
    std::vector<int> m_tree;
    int m_total = 0;
};

VisualLines::VisualLines(const TextBuffer &buffer) : m_buffer(buffer), m_counts(std::make_unique<LineCounts>())
{
    update(TextChange{true});
}

VisualLines::~VisualLines() = default;

void VisualLines::setFormat(const QFont &font, qreal wrapWidth)
{
    m_font = font;
    m_wrapWidth = qMax<qreal>(0, wrapWidth);
    m_averageWidth = qMax<qreal>(1, QFontMetricsF(font).averageCharWidth());
    update(TextChange{true});
}

QStringView VisualLines::text(int index) const
{
    const int start = m_buffer.paragraphStart(index);
    return QStringView(m_buffer.text()).mid(start, m_buffer.paragraphEnd(index) - start);
}

int VisualLines::estimateLines(int characters) const
{
    if (!wraps())
        return 1;
    return qMax(1, static_cast<int>(std::ceil(characters * m_averageWidth / m_wrapWidth)));
}

qreal VisualLines::estimateWidth(int characters) const
{
    return characters * m_averageWidth;
}

VisualLines::Paragraph &VisualLines::paragraph(int index)
{
    auto &slot = m_paragraphs[static_cast<std::size_t>(index)];
    if (!slot)
        slot = std::make_unique<Paragraph>();
    return *slot;
}

// Wrapped: what is known of a paragraph's lines. A paragraph without a
// record has one line once `m_known` says so, and is estimated before.
int VisualLines::lineCount(int index) const
{
    if (!wraps())
        return 1;
    const Paragraph *p = m_paragraphs[static_cast<std::size_t>(index)].get();
    const int length = static_cast<int>(text(index).size());
    if (!p)
        return m_known[static_cast<std::size_t>(index)] ? 1 : estimateLines(length);
    const int known = static_cast<int>(p->starts.size());
    if (p->complete)
        return known;
    if (!p->hasProvisional)
        return known + estimateLines(length - p->next);
    const int shown = known + 1 + static_cast<int>(p->provisional.size());
    return p->provisionalComplete ? shown : shown + estimateLines(length - p->provisionalEnd);
}

void VisualLines::recount(int index)
{
    m_counts->set(index, lineCount(index));
}

void VisualLines::update(const TextChange &change)
{
    m_widestKnown = false;
    const int paragraphs = m_buffer.paragraphCount();
    if (change.everything) {
        m_paragraphs.clear();
        m_paragraphs.resize(static_cast<std::size_t>(paragraphs));
        m_known.assign(static_cast<std::size_t>(paragraphs), false);
        m_widths.assign(static_cast<std::size_t>(paragraphs), -1);
        std::vector<int> counts(static_cast<std::size_t>(paragraphs));
        for (int i = 0; i < paragraphs; ++i)
            counts[static_cast<std::size_t>(i)] = lineCount(i);
        m_counts->assign(std::move(counts));
        m_idleFrom = 0;
        return;
    }

    const int first = change.paragraph;
    m_idleFrom = qMin(m_idleFrom, first);
    if (change.removedBreaks == 0 && change.addedBreaks == 0) {
        if (m_paragraphs[static_cast<std::size_t>(first)])
            wraps() ? editWrapped(first, change) : editUnwrapped(first, change);
        m_known[static_cast<std::size_t>(first)] = false;
        m_widths[static_cast<std::size_t>(first)] = -1;
        recount(first);
        return;
    }

    // Paragraphs first .. first + removedBreaks became first .. first +
    // addedBreaks: all of them are laid out afresh when needed.
    const auto at = static_cast<std::ptrdiff_t>(first);
    const auto removed = static_cast<std::ptrdiff_t>(change.removedBreaks);
    const auto added = static_cast<std::size_t>(change.addedBreaks);
    m_paragraphs.erase(m_paragraphs.begin() + at + 1, m_paragraphs.begin() + at + 1 + removed);
    std::vector<std::unique_ptr<Paragraph>> fresh(added);
    m_paragraphs.insert(m_paragraphs.begin() + at + 1, std::make_move_iterator(fresh.begin()),
                        std::make_move_iterator(fresh.end()));
    m_paragraphs[static_cast<std::size_t>(first)].reset();
    m_known.erase(m_known.begin() + at + 1, m_known.begin() + at + 1 + removed);
    m_known.insert(m_known.begin() + at + 1, added, false);
    m_known[static_cast<std::size_t>(first)] = false;
    m_widths.erase(m_widths.begin() + at + 1, m_widths.begin() + at + 1 + removed);
    m_widths.insert(m_widths.begin() + at + 1, added, -1);
    m_widths[static_cast<std::size_t>(first)] = -1;

    std::vector<int> counts = std::move(m_counts->counts());
    counts.erase(counts.begin() + at + 1, counts.begin() + at + 1 + removed);
    counts.insert(counts.begin() + at + 1, added, 0);
    for (int i = first; i <= first + change.addedBreaks; ++i)
        counts[static_cast<std::size_t>(i)] = lineCount(i);
    m_counts->assign(std::move(counts));
}

int VisualLines::count() const
{
    return m_counts->total();
}

int VisualLines::firstLineOf(int paragraph) const
{
    return m_counts->before(paragraph);
}

void VisualLines::locate(int index, int *paragraph, int *lineInParagraph) const
{
    int preceding = 0;
    const int found = qMin(m_counts->find(qMax(0, index), &preceding), m_buffer.paragraphCount() - 1);
    *paragraph = found;
    *lineInParagraph = qMin(qMax(0, index) - m_counts->before(found), m_counts->count(found) - 1);
}

VisualLines::Line VisualLines::line(int index)
{
    for (;;) {
        index = qBound(0, index, count() - 1);
        int paragraphIndex = 0;
        int inParagraph = 0;
        locate(index, &paragraphIndex, &inParagraph);
        const int start = m_buffer.paragraphStart(paragraphIndex);
        const int end = m_buffer.paragraphEnd(paragraphIndex);
        if (!wraps())
            return {paragraphIndex, start, end};
        const int estimated = count();
        reveal(paragraphIndex, -1, inParagraph);
        // Breaking replaced an estimate: the line may now be elsewhere.
        if (count() != estimated)
            continue;
        const Paragraph *p = m_paragraphs[static_cast<std::size_t>(paragraphIndex)].get();
        // Revealing the line made it known, exactly or stood in for; a
        // paragraph without a record is one line.
        int from = 0;
        int to = end - start;
        if (p) {
            [[maybe_unused]] const bool known = p->bounds(inParagraph, end - start, &from, &to);
            Q_ASSERT(known);
        }
        return {paragraphIndex, start + from, start + to};
    }
}

int VisualLines::lineOf(int position)
{
    const int paragraphIndex = m_buffer.paragraphAt(position);
    if (!wraps())
        return paragraphIndex;
    const int offset = position - m_buffer.paragraphStart(paragraphIndex);
    reveal(paragraphIndex, offset, -1);
    const Paragraph *p = m_paragraphs[static_cast<std::size_t>(paragraphIndex)].get();
    int inParagraph = 0;
    if (p) {
        const auto before = [](const std::vector<int> &starts, int at) {
            return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), at) - starts.begin());
        };
        if (p->complete || offset < p->next)
            inParagraph = before(p->starts, offset) - 1;
        else
            inParagraph = static_cast<int>(p->starts.size()) + before(p->provisional, offset);
    }
    return firstLineOf(paragraphIndex) + qMax(0, inParagraph);
}

// Makes sure the line that holds `offset`, or the line numbered `lines`,
// is known, exactly or stood in for; breaks exactly as far as needed when
// it is neither.
void VisualLines::reveal(int index, int offset, int lines)
{
    if (!wraps() || m_known[static_cast<std::size_t>(index)])
        return;
    Paragraph *p = &paragraph(index);
    const auto shown = [p] {
        const auto standIns = p->hasProvisional ? 1 + static_cast<int>(p->provisional.size()) : 0;
        return static_cast<int>(p->starts.size()) + standIns;
    };
    while (!p->shownComplete() && ((offset >= 0 && offset >= p->shownEnd()) || (lines >= 0 && shown() <= lines)))
        wrapPiece(index);
    settle(index);
}

// One line is the common case: it needs no record.
void VisualLines::settle(int index)
{
    const Paragraph *p = m_paragraphs[static_cast<std::size_t>(index)].get();
    if (p && p->complete && p->starts.size() == 1) {
        m_paragraphs[static_cast<std::size_t>(index)].reset();
        m_known[static_cast<std::size_t>(index)] = true;
    }
    recount(index);
}

void VisualLines::wrapPiece(int index)
{
    Paragraph &p = paragraph(index);
    const QStringView whole = text(index);
    const int length = static_cast<int>(whole.size());
    if (length == 0) {
        p.starts.assign(1, 0);
        p.next = 0;
        p.complete = true;
        return;
    }

    // An unbroken run longer than this cannot fit on a line; such a line is
    // broken anywhere at once, as Qt would after trying the whole run.
    const int giant = qMax(64, static_cast<int>(std::ceil(m_wrapWidth)));
    const int from = p.next;
    int pieceLength = wrapPieceLength;
    std::vector<int> found;
    int to = from;
    for (;;) {
        to = pastSurrogate(whole, qMin(length, from + pieceLength));
        const QString piece = whole.mid(from, to - from).toString();

        std::vector<int> opportunities;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Line, piece);
        for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
            opportunities.push_back(static_cast<int>(at));

        QTextLayout layout(piece, m_font);
        QTextOption option;
        layout.setTextOption(option);
        found.clear();
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            const int start = line.textStart();
            const auto next = std::upper_bound(opportunities.begin(), opportunities.end(), start);
            const int run = (next == opportunities.end() ? static_cast<int>(piece.size()) : *next) - start;
            option.setWrapMode(run > giant ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            line.setLineWidth(m_wrapWidth);
            found.push_back(from + start);
        }
        layout.endLayout();
        // The piece's end may have cut its last line short: that line is
        // broken again with what follows it, unless the piece held no other.
        if (to == length || found.size() >= 2)
            break;
        pieceLength *= 2;
    }

    int frontier = length;
    const bool complete = to == length;
    if (!complete) {
        frontier = found.back();
        found.pop_back();
    }
    for (const int start : found) {
        p.starts.push_back(start);
        if (p.hasProvisional && start > p.resyncAfter
            && std::binary_search(p.provisional.begin(), p.provisional.end(), start)) {
            // The same line start as before the edit: the rest is as before.
            const auto rest = std::upper_bound(p.provisional.begin(), p.provisional.end(), start);
            p.starts.insert(p.starts.end(), rest, p.provisional.end());
            p.next = p.provisionalEnd;
            p.complete = p.provisionalComplete;
            p.dropProvisional();
            return;
        }
    }
    p.next = frontier;
    p.complete = complete;
    if (!p.hasProvisional)
        return;
    if (!complete && frontier > p.resyncAfter
        && std::binary_search(p.provisional.begin(), p.provisional.end(), frontier)) {
        const auto rest = std::lower_bound(p.provisional.begin(), p.provisional.end(), frontier);
        p.starts.insert(p.starts.end(), rest, p.provisional.end());
        p.next = p.provisionalEnd;
        p.complete = p.provisionalComplete;
        p.dropProvisional();
        return;
    }
    // Lines broken exactly replace those that stood in for them.
    p.provisional.erase(p.provisional.begin(),
                        std::upper_bound(p.provisional.begin(), p.provisional.end(), frontier));
    if (complete || frontier >= p.provisionalEnd)
        p.dropProvisional();
}

void VisualLines::editWrapped(int index, const TextChange &change)
{
    Paragraph &p = paragraph(index);
    const int length = static_cast<int>(text(index).size());
    const int offset = change.position - m_buffer.paragraphStart(index);
    const int delta = change.added - change.removed;
    // An edit beyond every line shown changes none of them; but where old
    // lines stand in for the whole paragraph, one at its end changes the last.
    if (!p.shownComplete() && offset >= p.shownEnd())
        return;

    // Every line start known before, exactly or not.
    std::vector<int> old = p.starts;
    if (p.hasProvisional) {
        old.push_back(p.next);
        old.insert(old.end(), p.provisional.begin(), p.provisional.end());
    }
    const bool oldComplete = p.shownComplete();
    const int oldEnd = p.complete ? length : p.shownEnd() + delta;

    // Exact breaking starts again one line before the edit, as a word typed
    // at a line's start may fit on the line before it.
    if (offset < p.next || p.complete) {
        const std::size_t line = holding(p.starts, offset);
        const std::size_t keep = line > 0 ? line - 1 : 0;
        p.next = keep < p.starts.size() ? p.starts[keep] : 0;
        p.starts.resize(keep);
    }
    p.complete = false;
    p.provisional.clear();
    for (const int start : old) {
        if (start > p.next && start <= offset)
            p.provisional.push_back(start);
        else if (start > offset + change.removed)
            p.provisional.push_back(start + delta);
    }
    p.provisionalEnd = oldComplete ? length : oldEnd;
    p.provisionalComplete = oldComplete;
    p.hasProvisional = true;
    p.resyncAfter = offset + change.added;

    // The lines around the edit are broken exactly at once; in ordinary
    // text that meets the old breaks within a line or two, and in a long
    // unbroken word the rest follows a slice at a time.
    for (int pieces = 0; pieces < 2 && !p.complete && p.hasProvisional && p.next <= p.resyncAfter + wrapPieceLength;
         ++pieces)
        wrapPiece(index);
}

// Unwrapped: cuts a long paragraph into chunks, none measured yet.
void VisualLines::chunk(int index)
{
    Paragraph &p = paragraph(index);
    const QStringView whole = text(index);
    p.direction = m_buffer.paragraphDirection(index);
    p.chunkStarts.clear();
    const int length = static_cast<int>(whole.size());
    int uncutUntil = 0;
    for (int at = 0; at < length;) {
        p.chunkStarts.push_back(at);
        const int next = layoutCut(whole, at + chunkLength, p.direction, true, &uncutUntil);
        at = next > at ? next : length;
    }
    p.chunkWidths.assign(p.chunkStarts.size(), -1);
}

qreal VisualLines::chunkX(const Paragraph &p, int chunkIndex) const
{
    qreal x = 0;
    for (int i = 0; i < chunkIndex; ++i)
        x += p.chunkWidths[static_cast<std::size_t>(i)];
    return x;
}

qreal VisualLines::measure(Paragraph &p, QStringView whole, int chunkIndex)
{
    qreal &width = p.chunkWidths[static_cast<std::size_t>(chunkIndex)];
    if (width < 0) {
        const int from = p.chunkStarts[static_cast<std::size_t>(chunkIndex)];
        const auto next = static_cast<std::size_t>(chunkIndex) + 1;
        const int to = next < p.chunkStarts.size() ? p.chunkStarts[next] : static_cast<int>(whole.size());
        width = naturalWidth(whole.mid(from, to - from), m_font, p.direction);
        m_widestKnown = false;
    }
    return width;
}

// Measures the chunks of paragraph `index` up to and with `chunkIndex`.
void VisualLines::measureUntil(int index, int chunkIndex)
{
    Paragraph &p = *m_paragraphs[static_cast<std::size_t>(index)];
    const QStringView whole = text(index);
    const int last = qMin(chunkIndex, static_cast<int>(p.chunkStarts.size()) - 1);
    for (int i = 0; i <= last; ++i)
        measure(p, whole, i);
}

void VisualLines::editUnwrapped(int index, const TextChange &change)
{
    Paragraph &p = paragraph(index);
    const int length = static_cast<int>(text(index).size());
    if (p.chunkStarts.empty() || length <= chunkLength || p.direction != m_buffer.paragraphDirection(index)) {
        m_paragraphs[static_cast<std::size_t>(index)].reset();
        return;
    }
    const int offset = change.position - m_buffer.paragraphStart(index);
    const int delta = change.added - change.removed;
    auto &starts = p.chunkStarts;
    auto &widths = p.chunkWidths;
    // The chunks the edit touched become one, measured again; those after
    // it keep their widths and move. One that ends where the edit begins is
    // touched too: what now follows it may join it.
    const std::size_t first = holding(starts, qMax(0, offset - 1));
    const std::size_t last = qMax(first, holding(starts, offset + change.removed));
    const auto from = static_cast<std::ptrdiff_t>(first) + 1;
    const auto to = static_cast<std::ptrdiff_t>(last) + 1;
    starts.erase(starts.begin() + from, starts.begin() + to);
    widths.erase(widths.begin() + from, widths.begin() + to);
    widths[first] = -1;
    for (std::size_t i = first + 1; i < starts.size(); ++i)
        starts[i] += delta;
    // An edited chunk that grew long is cut again.
    const QStringView whole = text(index);
    const int end = first + 1 < starts.size() ? starts[first + 1] : length;
    std::vector<int> cuts;
    for (int at = starts[first];;) {
        const int next = layoutCut(whole, at + chunkLength, p.direction, true);
        if (end - at <= 2 * chunkLength || next <= at || next >= end)
            break;
        cuts.push_back(next);
        at = next;
    }
    starts.insert(starts.begin() + static_cast<std::ptrdiff_t>(first) + 1, cuts.begin(), cuts.end());
    widths.insert(widths.begin() + static_cast<std::ptrdiff_t>(first) + 1, cuts.size(), -1);
}

qreal VisualLines::widest()
{
    if (m_widestKnown)
        return m_widest;
    m_widest = 0;
    m_widestRightToLeft = 0;
    for (int i = 0; i < m_buffer.paragraphCount(); ++i) {
        const Paragraph *p = m_paragraphs[static_cast<std::size_t>(i)].get();
        qreal width = 0;
        if (p && !p->chunkStarts.empty()) {
            const QStringView whole = text(i);
            for (std::size_t c = 0; c < p->chunkStarts.size(); ++c) {
                const int to = c + 1 < p->chunkStarts.size() ? p->chunkStarts[c + 1] : static_cast<int>(whole.size());
                const qreal measured = p->chunkWidths[c];
                width += measured >= 0 ? measured : estimateWidth(to - p->chunkStarts[c]);
            }
        } else {
            const float measured = m_widths[static_cast<std::size_t>(i)];
            width = measured >= 0 ? measured : estimateWidth(static_cast<int>(text(i).size()));
        }
        qreal &widestThatWay = m_buffer.paragraphDirection(i) == Qt::RightToLeft ? m_widestRightToLeft : m_widest;
        widestThatWay = qMax(widestThatWay, width);
    }
    m_widestKnown = true;
    return m_widest;
}

qreal VisualLines::widestRightToLeft()
{
    widest();
    return m_widestRightToLeft;
}

qreal VisualLines::xOf(int position)
{
    const int index = m_buffer.paragraphAt(position);
    const QStringView whole = text(index);
    const int offset = position - m_buffer.paragraphStart(index);
    const Qt::LayoutDirection direction = m_buffer.paragraphDirection(index);
    const bool leftwards = direction == Qt::RightToLeft;
    if (whole.size() <= chunkLength) {
        const auto layout = oneLineLayout(whole, m_font, direction);
        const QTextLine line = layout->lineAt(0);
        if (m_widths[static_cast<std::size_t>(index)] < 0) {
            m_widths[static_cast<std::size_t>(index)] = static_cast<float>(line.naturalTextWidth());
            m_widestKnown = false;
        }
        return line.cursorToX(offset) - (leftwards ? line.naturalTextWidth() : 0);
    }
    Paragraph &p = paragraph(index);
    if (p.chunkStarts.empty())
        chunk(index);
    const auto c = static_cast<int>(holding(p.chunkStarts, offset));
    measureUntil(index, c);
    const int from = p.chunkStarts[static_cast<std::size_t>(c)];
    const auto next = static_cast<std::size_t>(c) + 1;
    const int to = next < p.chunkStarts.size() ? p.chunkStarts[next] : static_cast<int>(whole.size());
    const auto layout = oneLineLayout(whole.mid(from, to - from), m_font, p.direction);
    const QTextLine line = layout->lineAt(0);
    if (p.direction == Qt::RightToLeft)
        return line.cursorToX(offset - from) - line.naturalTextWidth() - chunkX(p, c);
    return chunkX(p, c) + line.cursorToX(offset - from);
}

VisualLines::Run VisualLines::runCovering(int index, qreal x0, qreal x1)
{
    const QStringView whole = text(index);
    const int start = m_buffer.paragraphStart(index);
    const int length = static_cast<int>(whole.size());
    if (length <= chunkLength) {
        // A line on the screen is a line whose width the scroll bar needs.
        float &width = m_widths[static_cast<std::size_t>(index)];
        if (width < 0) {
            width = static_cast<float>(naturalWidth(whole, m_font, m_buffer.paragraphDirection(index)));
            m_widestKnown = false;
        }
        return {start, start + length, m_buffer.paragraphDirection(index) == Qt::RightToLeft ? -width : 0};
    }
    Paragraph &p = paragraph(index);
    if (p.chunkStarts.empty())
        chunk(index);
    const int chunks = static_cast<int>(p.chunkStarts.size());
    // Chunks are measured in order from the paragraph's start, so where one
    // starts never changes once it has been drawn; leftwards, its distance
    // from that start is what is added up.
    const bool leftwards = p.direction == Qt::RightToLeft;
    const qreal nearEdge = leftwards ? -x1 : x0;
    const qreal farEdge = leftwards ? -x0 : x1;
    int first = 0;
    qreal firstDistance = 0;
    qreal distance = 0;
    int c = 0;
    for (; c < chunks; ++c) {
        const qreal width = measure(p, whole, c);
        if (distance <= nearEdge) {
            first = c;
            firstDistance = distance;
        }
        distance += width;
        if (distance >= farEdge)
            break;
    }
    const int last = qMin(c, chunks - 1);
    const auto after = static_cast<std::size_t>(last) + 1;
    const int to = after < p.chunkStarts.size() ? p.chunkStarts[after] : length;
    const int from = p.chunkStarts[static_cast<std::size_t>(first)];
    // Leftwards, the run's left edge is where its last chunk ends.
    return {start + from, start + to, leftwards ? -distance : firstDistance};
}

bool VisualLines::layOutSome(int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    const int paragraphs = m_buffer.paragraphCount();
    for (; m_idleFrom < paragraphs; ++m_idleFrom) {
        const int i = m_idleFrom;
        if (wraps()) {
            while (!m_known[static_cast<std::size_t>(i)]) {
                const Paragraph *p = m_paragraphs[static_cast<std::size_t>(i)].get();
                if (p && p->complete)
                    break;
                paragraph(i);
                wrapPiece(i);
                settle(i);
                if (timer.elapsed() >= milliseconds)
                    return true;
            }
        } else {
            const QStringView whole = text(i);
            if (whole.size() <= chunkLength) {
                if (m_widths[static_cast<std::size_t>(i)] < 0) {
                    m_widths[static_cast<std::size_t>(i)] =
                        static_cast<float>(naturalWidth(whole, m_font, m_buffer.paragraphDirection(i)));
                    m_widestKnown = false;
                }
            } else {
                Paragraph &p = paragraph(i);
                if (p.chunkStarts.empty())
                    chunk(i);
                for (int c = 0; c < static_cast<int>(p.chunkStarts.size()); ++c) {
                    if (p.chunkWidths[static_cast<std::size_t>(c)] >= 0)
                        continue;
                    measure(p, whole, c);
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
