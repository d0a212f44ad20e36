/*
 * Keeps a box's text together with the offsets where its paragraphs start, a per-paragraph
 * direction found only when asked for, the cursor and anchor, and a linear undo history. Every
 * change of text, whether from replace, setText, undo or redo, goes through apply. apply splices
 * the string, patches the paragraph starts and direction cache to match, and returns a TextChange
 * saying what moved. replace records each edit before applying it, or folds it into the last one
 * through merge. Any new step drops whatever could still be redone.
 */
#include "widgets/textbox/textbuffer.h"

#include <algorithm>

namespace quorvin {

char32_t characterAt(QStringView text, int offset)
{
    const QChar unit = text[offset];
    if (unit.isHighSurrogate() && offset + 1 < text.size() && text[offset + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[offset + 1]);
    return unit.unicode();
}

TextBuffer::TextBuffer(LineRule rule) : m_rule(rule) {}

// The end is the LF that closes the paragraph, one before the next start. In "ab\ncd", with starts
// {0, 3}, paragraph 0 ends at 2, and the last paragraph ends at the text's length.
int TextBuffer::paragraphEnd(int paragraph) const
{
    const auto next = static_cast<std::size_t>(paragraph) + 1;
    return next < m_starts.size() ? m_starts[next] - 1 : length();
}

// m_starts always begins with 0, so every position from 0 up finds a paragraph. A position on an
// LF belongs to the paragraph it closes: in "ab\ncd", 2 gives 0 and 3 gives 1.
int TextBuffer::paragraphAt(int position) const
{
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), position);
    return static_cast<int>(after - m_starts.begin()) - 1;
}

int TextBuffer::characterStart(int position) const
{
    if (position > 0 && position < length() && m_text.at(position).isLowSurrogate()
        && m_text.at(position - 1).isHighSurrogate())
        return position - 1;
    return position;
}

Qt::LayoutDirection TextBuffer::paragraphDirection(int paragraph) const
{
    // The cache is mutable so a const query can fill it. Once at is none, a paragraph with no
    // strong character is not scanned again either.
    Strong &strong = m_strong[static_cast<std::size_t>(paragraph)];
    if (strong.at == Strong::unknown) {
        strong.at = Strong::none;
        const int start = paragraphStart(paragraph);
        const QStringView text = QStringView(m_text).mid(start, paragraphEnd(paragraph) - start);
        int isolates = 0;
        for (int i = 0; i < text.size(); ++i) {
            const char32_t character = characterAt(text, i);
            // Steps past the low half of a surrogate pair so it is not read as a character of its
            // own.
            if (QChar::requiresSurrogates(character))
                ++i;
            const QChar::Direction direction = QChar::direction(character);
            if (direction == QChar::DirLRI || direction == QChar::DirRLI || direction == QChar::DirFSI) {
                ++isolates;
            } else if (direction == QChar::DirPDI) {
                // A PDI with no open isolate leaves the count at zero, so strong characters after
                // it still count.
                isolates = qMax(0, isolates - 1);
            } else if (isolates == 0
                       && (direction == QChar::DirL || direction == QChar::DirR || direction == QChar::DirAL)) {
                strong.at = i;
                strong.rightToLeft = direction != QChar::DirL;
                break;
            }
        }
    }
    return strong.at >= 0 && strong.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
}

int TextBuffer::clamp(int position) const
{
    return qBound(0, position, length());
}

void TextBuffer::setSelection(int anchor, int cursor)
{
    m_anchor = clamp(anchor);
    m_cursor = clamp(cursor);
    // A selection set by hand ends a run, so the next keystroke starts a fresh undo step.
    m_mergeable = false;
}

TextChange TextBuffer::apply(int from, int to, const QString &text)
{
    TextChange change;
    change.position = from;
    change.removed = to - from;
    change.added = static_cast<int>(text.size());
    change.paragraph = paragraphAt(from);

    // A paste into an empty box keeps the pasted string itself: the undo
    // step and the box then share one copy of a long text.
    if (m_text.isEmpty())
        m_text = text;
    else
        m_text.replace(from, to - from, text);

    // A start sits one after its LF, so starts in (from, to] belong to breaks inside the removed
    // text. Those between first and last are dropped, and their count is removedBreaks.
    const auto first = std::upper_bound(m_starts.begin(), m_starts.end(), from);
    const auto last = std::upper_bound(first, m_starts.end(), to);
    change.removedBreaks = static_cast<int>(last - first);
    // The edited paragraph keeps its direction only where the edit comes
    // after the character that gave it; the paragraphs it makes are new.
    Strong &kept = m_strong[static_cast<std::size_t>(change.paragraph)];
    // A none or unknown entry is reset too, since the edit may bring in the paragraph's first
    // strong character.
    if (kept.at < 0 || kept.at >= from - paragraphStart(change.paragraph))
        kept = Strong{};
    const int delta = change.added - change.removed;
    // Starts after the removed range shift by the change in length; those at or before from stay.
    for (auto it = last; it != m_starts.end(); ++it)
        *it += delta;
    std::vector<int> added;
    // Each LF in the new text yields a start one after it: putting "X\nY" at 1 adds a start at 3.
    for (qsizetype i = text.indexOf(u'\n'); i >= 0; i = text.indexOf(u'\n', i + 1))
        added.push_back(from + static_cast<int>(i) + 1);
    change.addedBreaks = static_cast<int>(added.size());
    const auto at = m_starts.erase(first, last);
    m_starts.insert(at, added.begin(), added.end());
    const auto strongAt = m_strong.begin() + change.paragraph + 1;
    // Entries for the paragraphs whose breaks went are erased, and each new paragraph gets an
    // unknown one, so m_strong stays as long as m_starts.
    m_strong.insert(m_strong.erase(strongAt, strongAt + change.removedBreaks), added.size(), Strong{});
    return change;
}

bool TextBuffer::merge(int from, int to, const QString &text, const QString &removed, EditKind kind)
{
    // No merging after an undo (m_done short of the history's end), after a selection set by hand,
    // or for Other edits; each of these starts its own step.
    if (!m_mergeable || m_done == 0 || m_done != m_history.size() || kind == EditKind::Other)
        return false;
    Edit &last = m_history.back();
    if (last.kind != kind)
        return false;
    switch (kind) {
    case EditKind::Typing:
        // Only a pure insert right after what the last step put in extends it; typing over a
        // selection starts a new step.
        if (from != to || from != last.position + last.addedLength)
            return false;
        last.addedLength += static_cast<int>(text.size());
        return true;
    case EditKind::EraseBackward:
        if (!text.isEmpty() || last.addedLength != 0 || to != last.position)
            return false;
        // Backspacing "c" from [2,3) and then "b" from [1,2) leaves one step at 1 that removed
        // "bc".
        last.removed.prepend(removed);
        last.position = from;
        return true;
    case EditKind::EraseForward:
        if (!text.isEmpty() || last.addedLength != 0 || from != last.position)
            return false;
        // Forward erasing keeps its position while the text after it goes, so each removed piece
        // is appended.
        last.removed += removed;
        return true;
    case EditKind::Other:
        break;
    }
    return false;
}

TextChange TextBuffer::replace(int from, int to, QString text, EditKind kind)
{
    from = clamp(from);
    to = clamp(to);
    if (from > to)
        std::swap(from, to);
    // The line rule can change the text, so it runs before the empty check and before the edit's
    // length is taken.
    text = applyLineRule(std::move(text), m_rule);
    // Nothing put in and nothing taken out is no edit, and nothing to undo:
    // what could still be redone stays.
    if (from == to && text.isEmpty()) {
        TextChange none;
        none.position = from;
        none.paragraph = paragraphAt(from);
        return none;
    }
    const QString removed = m_text.mid(from, to - from);
    if (!merge(from, to, text, removed, kind)) {
        // The anchor and cursor from before the edit are stored so undo can put the selection
        // back.
        m_history.resize(m_done);
        m_history.push_back({from, removed, static_cast<int>(text.size()), QString(), m_anchor, m_cursor, kind});
        m_done = m_history.size();
    }
    const TextChange change = apply(from, to, text);
    m_cursor = m_anchor = from + change.added;
    m_mergeable = kind != EditKind::Other;
    return change;
}

TextChange TextBuffer::setText(QString text)
{
    text = applyLineRule(std::move(text), m_rule);
    m_history.clear();
    m_done = 0;
    m_mergeable = false;
    const int removed = length();
    m_text.clear();
    // One paragraph starting at 0 with an unknown direction. Because m_text is now empty, apply
    // takes the given string itself.
    m_starts.assign(1, 0);
    m_strong.assign(1, Strong{});
    TextChange change = apply(0, 0, text);
    change.everything = true;
    // apply saw an empty text and counted nothing removed, so the old length is reported here.
    change.removed = removed;
    m_cursor = m_anchor = 0;
    return change;
}

std::optional<TextChange> TextBuffer::undo(QString *removed, QString *added)
{
    if (!canUndo())
        return std::nullopt;
    Edit &edit = m_history[--m_done];
    // Until now, what the step put in lived only in m_text; it is copied out here so redo can put
    // it back.
    edit.added = m_text.mid(edit.position, edit.addedLength);
    if (removed)
        *removed = edit.added;
    if (added)
        *added = edit.removed;
    const TextChange change = apply(edit.position, edit.position + edit.addedLength, edit.removed);
    m_anchor = edit.anchorBefore;
    m_cursor = edit.cursorBefore;
    m_mergeable = false;
    return change;
}

std::optional<TextChange> TextBuffer::redo(QString *removed, QString *added)
{
    if (!canRedo())
        return std::nullopt;
    Edit &edit = m_history[m_done++];
    if (removed)
        *removed = edit.removed;
    if (added)
        *added = edit.added;
    const TextChange change = apply(edit.position, edit.position + static_cast<int>(edit.removed.size()), edit.added);
    m_cursor = m_anchor = edit.position + edit.addedLength;
    // Once the text holds it again, the copy is released so it is not held twice; addedLength
    // still measures it for a later undo.
    edit.added.clear();
    m_mergeable = false;
    return change;
}

} // namespace quorvin
