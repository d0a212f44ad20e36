#include "widgets/textbox/textstore.h"

#include "widgets/textbox/linebreaks.h"

#include <algorithm>
#include <cstdint>

namespace quorvin {
namespace {

// Leaves are kept between these lengths where edits allow: long enough that
// a text of 10^8 units is some tens of thousands of them, short enough that
// copying one for a keystroke costs nothing noticeable.
constexpr qsizetype maxLeaf = 4096;
constexpr qsizetype minLeaf = 1024;

// A CR LF text with lines shorter than this on average is copied without its
// CRs instead of being held in leaves that step over them: a leaf a line would
// cost more than the copy.
constexpr qsizetype shortestSteppedLine = 64;

enum class Strength { Neutral, LeftToRight, RightToLeft, IsolateStart, IsolateEnd };

Strength strengthOf(char32_t c)
{
    // Half of a character cut off from its other half decides nothing.
    if (QChar::isSurrogate(c))
        return Strength::Neutral;
    if (c < 0x80)
        return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') ? Strength::LeftToRight : Strength::Neutral;
    switch (QChar::direction(c)) {
    case QChar::DirL:
        return Strength::LeftToRight;
    case QChar::DirR:
    case QChar::DirAL:
        return Strength::RightToLeft;
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
        return Strength::IsolateStart;
    case QChar::DirPDI:
        return Strength::IsolateEnd;
    default:
        return Strength::Neutral;
    }
}

// The first strong character of text[from, to) outside isolates, read one
// by one: its offset and whether it runs right to left; -1 for none.
// `depth` is how deep in isolates the text starts, and is left as deep as
// it ends.
qsizetype firstStrong(QStringView text, qsizetype from, bool *rightToLeft, int *depth)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        const qsizetype at = i;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        switch (strengthOf(c)) {
        case Strength::IsolateStart:
            ++*depth;
            break;
        case Strength::IsolateEnd:
            *depth = qMax(0, *depth - 1);
            break;
        case Strength::LeftToRight:
        case Strength::RightToLeft:
            if (*depth == 0) {
                *rightToLeft = strengthOf(c) == Strength::RightToLeft;
                return at;
            }
            break;
        case Strength::Neutral:
            break;
        }
    }
    return -1;
}

std::shared_ptr<const void> own(std::u16string text, const char16_t **data)
{
    auto owner = std::make_shared<const std::u16string>(std::move(text));
    *data = owner->data();
    return owner;
}

// One leaf holding copies of `a` and `b` side by side.
TextLeaf joined(const TextLeaf &a, const TextLeaf &b)
{
    std::u16string text;
    text.reserve(static_cast<std::size_t>(a.length + b.length));
    text.append(a.data, static_cast<std::size_t>(a.length));
    text.append(b.data, static_cast<std::size_t>(b.length));
    const char16_t *data = nullptr;
    auto owner = own(std::move(text), &data);
    return TextLeaf::make(std::move(owner), data, a.length + b.length);
}

// Short neighbours become one leaf, so that typing and erasing never leave
// a trail of tiny leaves behind.
std::vector<TextLeaf> coalesced(std::vector<TextLeaf> leaves)
{
    std::vector<TextLeaf> out;
    out.reserve(leaves.size());
    for (TextLeaf &leaf : leaves) {
        if (leaf.length == 0)
            continue;
        if (!out.empty() && out.back().length + leaf.length <= maxLeaf
            && (out.back().length < minLeaf || leaf.length < minLeaf)) {
            out.back() = joined(out.back(), leaf);
            continue;
        }
        out.push_back(std::move(leaf));
    }
    return out;
}

// Leaves over text[from, to) of `owner`'s string.
void slice(const std::shared_ptr<const void> &owner, const char16_t *data, qsizetype length,
           std::vector<TextLeaf> &out)
{
    for (qsizetype at = 0; at < length;) {
        qsizetype size = qMin(maxLeaf, length - at);
        // A character's two halves stay in one leaf.
        if (at + size < length && QChar::isHighSurrogate(data[at + size - 1]))
            ++size;
        out.push_back(TextLeaf::make(owner, data + at, size));
        at += size;
    }
}

} // namespace

TextLeaf TextLeaf::make(std::shared_ptr<const void> owner, const char16_t *data, qsizetype length)
{
    TextLeaf leaf;
    leaf.owner = std::move(owner);
    leaf.data = data;
    leaf.length = length;
    // Counted in one pass over plain units, in 16-bit lanes the compiler
    // turns into vector instructions: this runs over every unit a paste
    // brings. A leaf is short enough for 16-bit counts.
    static_assert(maxLeaf + 1 < 0xFFFF);
    std::uint16_t breaks = 0;
    std::uint16_t isolates = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = data[i];
        breaks = static_cast<std::uint16_t>(breaks + (unit == u'\n'));
        isolates = static_cast<std::uint16_t>(isolates | (static_cast<char16_t>(unit - 0x2066u) < 4u));
    }
    leaf.breaks = breaks;
    leaf.isolates = isolates != 0;
    if (breaks == 0) {
        leaf.firstLine = leaf.lastLine = leaf.longest = length;
    } else {
        qsizetype previous = -1;
        for (qsizetype i = 0; i < length; ++i) {
            if (data[i] != u'\n')
                continue;
            if (previous < 0)
                leaf.firstLine = i;
            else
                leaf.longest = qMax(leaf.longest, i - previous - 1);
            previous = i;
        }
        leaf.lastLine = length - previous - 1;
        leaf.longest = qMax(leaf.longest, qMax(leaf.firstLine, leaf.lastLine));
    }
    // A stretch of digits, blanks and punctuation (a line of character
    // references, say) has no strong character in it: blocks that hold no
    // letter and nothing past ASCII are passed over a block at a time.
    constexpr qsizetype block = 32;
    qsizetype candidate = 0;
    for (; candidate + block <= length; candidate += block) {
        std::uint16_t any = 0;
        for (qsizetype i = candidate; i < candidate + block; ++i) {
            const char16_t unit = data[i];
            any = static_cast<std::uint16_t>(any | (unit >= 0x80u)
                                             | (static_cast<char16_t>((unit | 0x20u) - u'a') < 26u));
        }
        if (any)
            break;
    }
    bool rightToLeft = false;
    int depth = 0;
    const qsizetype strong = firstStrong(leaf.view(), candidate, &rightToLeft, &depth);
    leaf.strong = static_cast<qint32>(strong);
    leaf.rightToLeft = rightToLeft;
    return leaf;
}

TextLeaf TextLeaf::slice(qsizetype from, qsizetype to) const
{
    if (from == 0 && to == length)
        return *this;
    return make(owner, data + from, to - from);
}

TextSummary TextSummary::of(const TextLeaf &leaf)
{
    return {leaf.length, leaf.breaks, leaf.firstLine, leaf.lastLine, leaf.longest,
            leaf.strong >= 0 || leaf.isolates ? 1 : 0};
}

TextSummary operator+(const TextSummary &a, const TextSummary &b)
{
    TextSummary sum;
    sum.units = a.units + b.units;
    sum.breaks = a.breaks + b.breaks;
    sum.firstLine = a.breaks ? a.firstLine : a.units + b.firstLine;
    sum.lastLine = b.breaks ? b.lastLine : a.lastLine + b.units;
    sum.longest = qMax(qMax(a.longest, b.longest), a.lastLine + b.firstLine);
    sum.marked = a.marked + b.marked;
    return sum;
}

TextFragment::TextFragment(QString text)
{
    if (text.isEmpty())
        return;
    auto owner = std::make_shared<const QString>(std::move(text));
    const auto *data = reinterpret_cast<const char16_t *>(owner->constData());
    slice(owner, data, owner->size(), m_leaves);
    m_length = owner->size();
}

TextFragment TextFragment::fromCrLf(std::u16string text)
{
    const qsizetype size = static_cast<qsizetype>(text.size());
    const char16_t *begin = text.data();
    const char16_t *end = begin + size;
    // Where the CRs of CR LF pairs are; any other line break, or lines too
    // short to be worth a leaf each, and the text is taken as a paste is.
    std::vector<qsizetype> returns;
    bool otherBreaks = false;
    for (const char16_t *at = firstLineBreak(begin, end, true); at != end; at = firstLineBreak(at + 2, end, true)) {
        if (*at != u'\r' || at + 1 == end || at[1] != u'\n') {
            otherBreaks = true;
            break;
        }
        returns.push_back(at - begin);
    }
    if (otherBreaks || static_cast<qsizetype>(returns.size()) * shortestSteppedLine > size)
        return TextFragment(applyLineRule(QString::fromStdU16String(text), LineRule::Lines));

    TextFragment fragment;
    const char16_t *data = nullptr;
    auto owner = own(std::move(text), &data);
    qsizetype start = 0;
    for (const qsizetype at : returns) {
        slice(owner, data + start, at - start, fragment.m_leaves);
        start = at + 1;
    }
    slice(owner, data + start, size - start, fragment.m_leaves);
    fragment.m_length = size - static_cast<qsizetype>(returns.size());
    return fragment;
}

qsizetype TextFragment::breaks() const
{
    qsizetype breaks = 0;
    for (const TextLeaf &leaf : m_leaves)
        breaks += leaf.breaks;
    return breaks;
}

QString TextFragment::toString() const
{
    QString text;
    text.reserve(m_length);
    for (const TextLeaf &leaf : m_leaves)
        text.append(leaf.view());
    return text;
}

TextFragment TextFragment::compacted() const
{
    if (m_length > maxLeaf)
        return *this;
    return TextFragment(toString());
}

void TextFragment::append(const TextFragment &more)
{
    if (m_length + more.m_length <= maxLeaf) {
        *this = TextFragment(toString() + more.toString());
        return;
    }
    for (const TextLeaf &leaf : more.m_leaves)
        append(leaf);
}

void TextFragment::append(TextLeaf leaf)
{
    if (leaf.length == 0)
        return;
    m_length += leaf.length;
    m_leaves.push_back(std::move(leaf));
}

qsizetype TextStore::breakPosition(qsizetype index) const
{
    const auto found = m_leaves.seek([index](const TextSummary &s) { return s.breaks > index; });
    const TextLeaf &leaf = m_leaves.at(found.index);
    qsizetype wanted = index - found.before.breaks;
    for (qsizetype i = 0;; ++i) {
        if (leaf.data[i] == u'\n' && wanted-- == 0)
            return found.before.units + i;
    }
}

qsizetype TextStore::paragraphStart(qsizetype paragraph) const
{
    return paragraph <= 0 ? 0 : breakPosition(paragraph - 1) + 1;
}

qsizetype TextStore::paragraphEnd(qsizetype paragraph) const
{
    return paragraph + 1 < paragraphCount() ? breakPosition(paragraph) : length();
}

qsizetype TextStore::paragraphAt(qsizetype position) const
{
    const auto found = m_leaves.seek([position](const TextSummary &s) { return s.units > position; });
    if (found.index == m_leaves.size())
        return found.before.breaks;
    const TextLeaf &leaf = m_leaves.at(found.index);
    const qsizetype within = position - found.before.units;
    return found.before.breaks + std::count(leaf.data, leaf.data + within, u'\n');
}

Qt::LayoutDirection TextStore::paragraphDirection(qsizetype paragraph) const
{
    const qsizetype start = paragraphStart(paragraph);
    const qsizetype end = paragraphEnd(paragraph);
    if (start == end)
        return Qt::LeftToRight;
    // With an isolate about, the characters are read one by one; otherwise
    // each leaf already knows its first strong character.
    const auto readFrom = [this, end](qsizetype from) {
        int depth = 0;
        bool rightToLeft = false;
        bool found = false;
        read(from, end, [&](QStringView piece) {
            found = firstStrong(piece, 0, &rightToLeft, &depth) >= 0;
            return !found;
        });
        return found && rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    };
    const auto found = m_leaves.seek([start](const TextSummary &s) { return s.units > start; });
    const TextLeaf &first = m_leaves.at(found.index);
    const qsizetype offset = start - found.before.units;
    if (first.isolates)
        return readFrom(start);
    if (first.strong >= 0) {
        bool rightToLeft = first.rightToLeft;
        qsizetype at = first.strong;
        // The leaf's first strong character may belong to the paragraph before.
        int depth = 0;
        if (at < offset)
            at = firstStrong(first.view(), offset, &rightToLeft, &depth);
        if (at >= 0)
            return found.before.units + at < end && rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
    }
    const qsizetype markedBefore = m_leaves.before(found.index + 1).marked;
    const auto next = m_leaves.seek([markedBefore](const TextSummary &s) { return s.marked > markedBefore; });
    if (next.index == m_leaves.size() || next.before.units >= end)
        return Qt::LeftToRight;
    const TextLeaf &marked = m_leaves.at(next.index);
    if (marked.isolates)
        return readFrom(next.before.units);
    return next.before.units + marked.strong < end && marked.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

char16_t TextStore::at(qsizetype position) const
{
    const auto found = m_leaves.seek([position](const TextSummary &s) { return s.units > position; });
    return m_leaves.at(found.index).data[position - found.before.units];
}

char32_t TextStore::characterAt(qsizetype position) const
{
    const char16_t unit = at(position);
    if (QChar::isHighSurrogate(unit) && position + 1 < length()) {
        const char16_t low = at(position + 1);
        if (QChar::isLowSurrogate(low))
            return QChar::surrogateToUcs4(unit, low);
    }
    return unit;
}

QString TextStore::text(qsizetype from, qsizetype to) const
{
    from = qBound<qsizetype>(0, from, length());
    to = qBound(from, to, length());
    QString text;
    text.reserve(to - from);
    read(from, to, [&text](QStringView piece) {
        text.append(piece);
        return true;
    });
    return text;
}

std::u16string TextStore::crLfText() const
{
    std::u16string text;
    text.reserve(static_cast<std::size_t>(length() + m_leaves.summary().breaks));
    m_leaves.forEach(0, m_leaves.size(), [&text](const TextLeaf &leaf) {
        const char16_t *run = leaf.data;
        const char16_t *end = leaf.data + leaf.length;
        for (qsizetype i = 0; i < leaf.breaks; ++i) {
            const char16_t *lineEnd = std::find(run, end, u'\n');
            text.append(run, lineEnd);
            text += u"\r\n";
            run = lineEnd + 1;
        }
        text.append(run, end);
        return true;
    });
    return text;
}

TextFragment TextStore::replace(qsizetype from, qsizetype to, TextFragment inserted)
{
    const auto first = m_leaves.seek([from](const TextSummary &s) { return s.units > from; });
    std::size_t a = first.index;
    qsizetype start = first.before.units;
    // Text put in where a leaf ends joins that leaf: typing at the end of
    // the text extends its last leaf instead of adding one a keystroke.
    if (start == from && a > 0) {
        --a;
        start -= m_leaves.at(a).length;
    }
    const auto last = m_leaves.seek([to](const TextSummary &s) { return s.units > to; });
    std::size_t b = last.index < m_leaves.size() && last.before.units < to ? last.index + 1 : last.index;
    b = std::max(a, b);

    TextFragment removed;
    std::vector<TextLeaf> before;
    std::vector<TextLeaf> after;
    m_leaves.forEach(a, b, [&](const TextLeaf &leaf) {
        const qsizetype leafStart = start;
        const qsizetype leafEnd = start + leaf.length;
        start = leafEnd;
        if (leafStart < from)
            before.push_back(leaf.slice(0, qMin(from, leafEnd) - leafStart));
        const qsizetype takenFrom = qMax(from, leafStart);
        const qsizetype takenTo = qMin(to, leafEnd);
        if (takenTo > takenFrom)
            removed.append(leaf.slice(takenFrom - leafStart, takenTo - leafStart));
        if (leafEnd > to)
            after.push_back(leaf.slice(qMax(to, leafStart) - leafStart, leaf.length));
        return true;
    });
    std::vector<TextLeaf> leaves = std::move(before);
    leaves.insert(leaves.end(), std::make_move_iterator(inserted.m_leaves.begin()),
                  std::make_move_iterator(inserted.m_leaves.end()));
    leaves.insert(leaves.end(), std::make_move_iterator(after.begin()), std::make_move_iterator(after.end()));
    m_leaves.replace(a, b, coalesced(std::move(leaves)));
    return removed;
}

} // namespace quorvin
