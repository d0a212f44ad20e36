#pragma once

#include "widgets/textbox/linebreaks.h"
#include "widgets/textbox/textstore.h"

#include <QObject>

#include <optional>
#include <vector>

namespace quorvin {

// How a transaction came about: runs of typing or erasing undo as one step,
// what an undo or a program does is told apart from what a user does, and a
// move by lines or pages keeps the column and the height it aims at.
enum class EditKind { Typing, EraseBackward, EraseForward, Paste, Other, Undo, Redo, Program, LineMove, PageMove };

// Which box's undo steps a model keeps: a line edit's, where moving the
// cursor ends a run of typing, or a plain text box's, where a run of
// typing goes on wherever the text goes on, and typing after a paste joins it.
enum class UndoSteps { LineEdit, PlainText };

struct Selection {
    qsizetype anchor = 0;
    qsizetype cursor = 0;
    qsizetype start() const { return qMin(anchor, cursor); }
    qsizetype end() const { return qMax(anchor, cursor); }
    bool isEmpty() const { return anchor == cursor; }
    bool operator==(const Selection &) const = default;
};

// One change of a model, as one transaction made it: the characters
// [position, position + removed) gave way to `added` ones, and with them
// `removedBreaks` line breaks went and `addedBreaks` came; `paragraph`
// held `position` before and after. The selection went from `before` to
// `after`. What was taken out and put in can be read while the notice lasts.
struct TextChange {
    qsizetype position = 0;
    qsizetype removed = 0;
    qsizetype added = 0;
    qsizetype removedBreaks = 0;
    qsizetype addedBreaks = 0;
    qsizetype paragraph = 0;
    // The whole text was replaced, as a program sets it.
    bool everything = false;
    Selection before;
    Selection after;
    EditKind kind = EditKind::Other;
    // The cursor is to be brought into view.
    bool reveal = true;
    const TextFragment *removedText = nullptr;
    const TextFragment *addedText = nullptr;

    bool changesText() const { return everything || removed > 0 || added > 0; }
};

// The box's model, free of any painting: the text, the selection and what
// can be undone. Every change is one transaction, applied in one place; its
// notice, `changed`, is what the views, the layout, the scroll position
// and the screen reader follow. Undoing and redoing replay transactions.
class EditModel : public QObject {
    Q_OBJECT

public:
    EditModel(LineRule rule, UndoSteps steps, QObject *parent = nullptr);

    const TextStore &text() const { return m_text; }
    LineRule rule() const { return m_rule; }
    qsizetype length() const { return m_text.length(); }
    Selection selection() const { return m_selection; }
    qsizetype cursor() const { return m_selection.cursor; }
    qsizetype anchor() const { return m_selection.anchor; }

    struct Transaction {
        // What is replaced, and by what; nothing for a move of the selection.
        qsizetype from = 0;
        qsizetype to = 0;
        TextFragment inserted;
        // Where the selection is after it; by default the cursor after the
        // inserted text.
        std::optional<Selection> selection;
        EditKind kind = EditKind::Other;
        bool reveal = true;
    };
    // The one place the model changes. Text given to it has had the line
    // rule applied (see `prepare`).
    void apply(Transaction transaction);

    // What a typed or pasted text becomes in this model: its line rule
    // applied. May throw std::bad_alloc for a text memory cannot hold twice.
    TextFragment prepare(QString text) const;

    // Convenience transactions.
    void replace(qsizetype from, qsizetype to, const QString &text, EditKind kind);
    void select(qsizetype anchor, qsizetype cursor, bool reveal = true, EditKind kind = EditKind::Other);
    // As a program sets it: the cursor at `cursor`, nothing left to undo.
    void setText(TextFragment text, qsizetype cursor);

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_history.size(); }
    void undo();
    void redo();

signals:
    void changed(const quorvin::TextChange &change);

private:
    // An undoable step: [position, position + inserted) was
    // [position, position + removed) before.
    struct Step {
        qsizetype position;
        TextFragment removed;
        TextFragment inserted;
        Selection before;
        Selection after;
        EditKind kind;
    };

    bool merge(const Transaction &transaction, const TextFragment &removed);
    void record(const Transaction &transaction, TextFragment removed, Selection before);
    qsizetype clamp(qsizetype position) const { return qBound<qsizetype>(0, position, m_text.length()); }

    LineRule m_rule;
    UndoSteps m_steps;
    TextStore m_text;
    Selection m_selection;
    std::vector<Step> m_history;
    std::size_t m_done = 0;
    // A line edit's run of typing goes on only while nothing happened between.
    bool m_typingGoesOn = false;
};

} // namespace quorvin
