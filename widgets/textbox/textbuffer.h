#pragma once

#include "widgets/textbox/linebreaks.h"

#include <QString>

#include <optional>
#include <vector>

namespace quorvin {

// One replacement in a text: the characters [position, position + removed)
// gave way to `added` characters, and with them `removedBreaks` line breaks
// went and `addedBreaks` came. `paragraph` held `position` before and after.
// `everything` says the whole text was replaced, paragraphs and all.
struct TextChange {
    bool everything = false;
    int position = 0;
    int removed = 0;
    int added = 0;
    int paragraph = 0;
    int removedBreaks = 0;
    int addedBreaks = 0;
};

// The character that starts at `offset`: both halves of one outside the
// Basic Multilingual Plane, or the unit there alone.
char32_t characterAt(QStringView text, int offset);

// How an edit came about, so runs of typing or erasing undo as one step.
enum class EditKind { Typing, EraseBackward, EraseForward, Other };

// The text of a box, its paragraphs, the cursor and the selection, and what
// can be undone: the box's model, free of any layout.
class TextBuffer {
public:
    explicit TextBuffer(LineRule rule);

    LineRule rule() const { return m_rule; }
    const QString &text() const { return m_text; }
    int length() const { return static_cast<int>(m_text.size()); }

    // Paragraphs are parted by LF; a single-line text has one.
    int paragraphCount() const { return static_cast<int>(m_starts.size()); }
    int paragraphStart(int paragraph) const { return m_starts[static_cast<std::size_t>(paragraph)]; }
    int paragraphEnd(int paragraph) const;
    int paragraphAt(int position) const;
    // The position, or the one before it when it falls between the two
    // halves of a character outside the Basic Multilingual Plane.
    int characterStart(int position) const;
    // The direction a paragraph runs in: that of its first strong character
    // (neutral ones and those inside an isolate do not count), left to right
    // when it has none, as Qt's own boxes decide it.
    Qt::LayoutDirection paragraphDirection(int paragraph) const;

    int cursor() const { return m_cursor; }
    int anchor() const { return m_anchor; }
    int selectionStart() const { return qMin(m_cursor, m_anchor); }
    int selectionEnd() const { return qMax(m_cursor, m_anchor); }
    bool hasSelection() const { return m_cursor != m_anchor; }
    void setSelection(int anchor, int cursor);

    // Replaces [from, to) as the user does: the text is given the box's line
    // rule, the cursor ends after it, and the edit can be undone. Replacing
    // nothing with nothing changes nothing, the cursor and history included.
    TextChange replace(int from, int to, QString text, EditKind kind = EditKind::Other);

    // Replaces everything, as a program does: nothing to undo afterwards.
    TextChange setText(QString text);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_history.size(); }
    // Given somewhere to put them, also says what the step took out of the
    // text and what it put in: strings the history holds anyway, shared.
    std::optional<TextChange> undo(QString *removed = nullptr, QString *added = nullptr);
    std::optional<TextChange> redo(QString *removed = nullptr, QString *added = nullptr);

private:
    // What an edit took out is kept; what it put in is still in the text,
    // and only copied out when the edit is undone, so a long paste is never
    // held twice.
    struct Edit {
        int position;
        QString removed;
        int addedLength;
        QString added;
        int anchorBefore;
        int cursorBefore;
        EditKind kind;
    };

    TextChange apply(int from, int to, const QString &text);
    bool merge(int from, int to, const QString &text, const QString &removed, EditKind kind);
    int clamp(int position) const;

    // Where a paragraph's first strong character was found, from its start,
    // and which way it runs. Found when first asked for, and kept until an
    // edit reaches that character or comes before it, so a paragraph that
    // opens with a long run of digits and blanks is not read again for every
    // line laid out.
    struct Strong {
        static constexpr int unknown = -2;
        static constexpr int none = -1;
        int at = unknown;
        bool rightToLeft = false;
    };

    LineRule m_rule;
    QString m_text;
    std::vector<int> m_starts{0};
    mutable std::vector<Strong> m_strong{Strong{}};
    int m_cursor = 0;
    int m_anchor = 0;
    std::vector<Edit> m_history;
    std::size_t m_done = 0;
    // Typing merges into the last edit only while nothing happened between.
    bool m_mergeable = false;
};

} // namespace quorvin
