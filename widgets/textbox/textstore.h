#pragma once

#include "widgets/textbox/sumtree.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <string>
#include <vector>

namespace quorvin {

// A stretch of a string that the store reads and never writes: strings are
// shared between the store, the history and what a paste or the composer
// handed over, so none of them is ever copied for being held twice.
// What the summaries need is found once, when the leaf is made.
struct TextLeaf {
    std::shared_ptr<const void> owner;
    const char16_t *data = nullptr;
    qsizetype length = 0;
    // Line feeds in it, the units before the first and after the last, and
    // the longest stretch between two.
    qsizetype breaks = 0;
    qsizetype firstLine = 0;
    qsizetype lastLine = 0;
    qsizetype longest = 0;
    // The first character that decides a paragraph's direction (left to
    // right, right to left or Arabic), from the leaf's start; -1 for none.
    qint32 strong = -1;
    bool rightToLeft = false;
    // Whether it holds an isolate's start or end, which hide characters
    // from the direction rule: with one about, the rule reads character by
    // character.
    bool isolates = false;

    static TextLeaf make(std::shared_ptr<const void> owner, const char16_t *data, qsizetype length);
    QStringView view() const { return QStringView(data, length); }
    TextLeaf slice(qsizetype from, qsizetype to) const;
};

struct TextSummary {
    qsizetype units = 0;
    qsizetype breaks = 0;
    qsizetype firstLine = 0;
    qsizetype lastLine = 0;
    qsizetype longest = 0;
    // Leaves with a character that decides a direction, or an isolate.
    qsizetype marked = 0;

    static TextSummary of(const TextLeaf &leaf);
    friend TextSummary operator+(const TextSummary &a, const TextSummary &b);
};

// Text outside the store: what an edit puts in or took out. Made from a
// string it keeps as it is, no copy made.
class TextFragment {
public:
    TextFragment() = default;
    explicit TextFragment(QString text);
    // A text whose lines are parted by CR LF, held as if they were parted by
    // LF alone: the CRs are stepped over, not copied away.
    static TextFragment fromCrLf(std::u16string text);

    qsizetype length() const { return m_length; }
    qsizetype breaks() const;
    bool isEmpty() const { return m_length == 0; }
    // Its last unit; none when it is empty.
    char16_t back() const { return m_leaves.empty() ? u'\0' : m_leaves.back().data[m_leaves.back().length - 1]; }
    QString toString() const;
    // The text in strings of its own, when it is short, so that a few
    // characters kept for undoing do not hold a long string they came from.
    TextFragment compacted() const;
    void append(const TextFragment &more);

private:
    friend class TextStore;
    void append(TextLeaf leaf);

    std::vector<TextLeaf> m_leaves;
    qsizetype m_length = 0;
};

// The text of a box: a rope of leaves in a SumTree, so that an edit
// anywhere, and finding a paragraph or a position, costs the same whatever
// the length. Paragraphs are parted by LF. Positions are 64-bit: a text of
// several thousand million units is held like any other.
//
// A rope of shared leaves rather than one string with a gap or a table of
// pieces: a gap buffer moves the text between edits far apart (a
// keystroke at the start after one at the end moves it all), and a piece
// table still needs a tree over its pieces to find a line. Leaves that are
// views of shared strings take a paste or the tag block without a copy,
// and an edit copies at most one leaf.
class TextStore {
public:
    qsizetype length() const { return m_leaves.summary().units; }
    qsizetype paragraphCount() const { return m_leaves.summary().breaks + 1; }
    qsizetype paragraphStart(qsizetype paragraph) const;
    // Where a paragraph ends, before its line feed.
    qsizetype paragraphEnd(qsizetype paragraph) const;
    qsizetype paragraphAt(qsizetype position) const;
    // The length of the longest paragraph.
    qsizetype longestParagraph() const { return m_leaves.summary().longest; }
    // The direction a paragraph runs in: that of its first strong character
    // (neutral ones and those inside an isolate do not count), left to right
    // when it has none, as Qt's own boxes decide it.
    Qt::LayoutDirection paragraphDirection(qsizetype paragraph) const;

    char16_t at(qsizetype position) const;
    // The character that starts at `position`: both halves of one outside
    // the Basic Multilingual Plane.
    char32_t characterAt(qsizetype position) const;
    QString text(qsizetype from, qsizetype to) const;
    QString text() const { return text(0, length()); }
    // The text with its lines parted by CR LF, in one pass into one string.
    std::u16string crLfText() const;

    // Calls `visit(QStringView)` for the pieces of [from, to) in order, until
    // it returns false.
    template <class Visit>
    void read(qsizetype from, qsizetype to, Visit visit) const
    {
        if (from >= to)
            return;
        const auto found = m_leaves.seek([from](const TextSummary &s) { return s.units > from; });
        qsizetype start = found.before.units;
        m_leaves.forEach(found.index, m_leaves.size(), [&](const TextLeaf &leaf) {
            const qsizetype begin = qMax(from, start) - start;
            const qsizetype end = qMin(to, start + leaf.length) - start;
            start += leaf.length;
            if (end > begin && !visit(QStringView(leaf.data + begin, end - begin)))
                return false;
            return start < to;
        });
    }

    // Replaces [from, to) with `inserted`; returns what was there.
    TextFragment replace(qsizetype from, qsizetype to, TextFragment inserted);

private:
    qsizetype breakPosition(qsizetype index) const;

    SumTree<TextLeaf, TextSummary> m_leaves;
};

} // namespace quorvin
