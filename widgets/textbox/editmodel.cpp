#include "widgets/textbox/editmodel.h"

namespace quorvin {
namespace {

bool isErasing(EditKind kind)
{
    return kind == EditKind::EraseBackward || kind == EditKind::EraseForward;
}

bool isUsers(EditKind kind)
{
    return kind != EditKind::Undo && kind != EditKind::Redo && kind != EditKind::Program
           && kind != EditKind::LineMove && kind != EditKind::PageMove;
}

} // namespace

EditModel::EditModel(LineRule rule, UndoSteps steps, QObject *parent) : QObject(parent), m_rule(rule), m_steps(steps)
{
}

TextFragment EditModel::prepare(QString text) const
{
    return TextFragment(applyLineRule(std::move(text), m_rule));
}

void EditModel::apply(Transaction transaction)
{
    TextChange change;
    change.before = m_selection;
    change.kind = transaction.kind;
    change.reveal = transaction.reveal;
    qsizetype from = clamp(transaction.from);
    qsizetype to = clamp(transaction.to);
    if (from > to)
        std::swap(from, to);
    const bool edits = from != to || !transaction.inserted.isEmpty() || transaction.kind == EditKind::Program;
    if (!edits && !transaction.selection)
        return;

    TextFragment removed;
    // Held for the history and the notice; the store takes its own.
    const TextFragment inserted = transaction.inserted;
    if (edits) {
        change.position = from;
        change.paragraph = m_text.paragraphAt(from);
        change.added = inserted.length();
        change.addedBreaks = inserted.breaks();
        change.everything = transaction.kind == EditKind::Program;
        removed = m_text.replace(from, to, std::move(transaction.inserted));
        change.removed = removed.length();
        change.removedBreaks = removed.breaks();
        change.removedText = &removed;
        change.addedText = &inserted;
    }
    const qsizetype after = from + inserted.length();
    m_selection = transaction.selection.value_or(Selection{after, after});
    m_selection.anchor = clamp(m_selection.anchor);
    m_selection.cursor = clamp(m_selection.cursor);
    change.after = m_selection;

    if (transaction.kind == EditKind::Program) {
        m_history.clear();
        m_done = 0;
        m_typingGoesOn = false;
    } else if (edits && isUsers(transaction.kind)) {
        transaction.from = from;
        transaction.to = to;
        transaction.inserted = inserted;
        if (!merge(transaction, removed))
            record(transaction, removed, change.before);
        m_typingGoesOn = transaction.kind == EditKind::Typing || isErasing(transaction.kind);
    } else if (!edits) {
        // A line edit starts a new step once its cursor moves.
        if (m_selection.cursor != change.before.cursor)
            m_typingGoesOn = false;
    } else {
        m_typingGoesOn = false;
    }
    emit changed(change);
}

void EditModel::record(const Transaction &transaction, TextFragment removed, Selection before)
{
    Step step{transaction.from, removed.compacted(), transaction.inserted.compacted(), before, m_selection,
              transaction.kind};
    m_history.resize(m_done);
    m_history.push_back(std::move(step));
    m_done = m_history.size();
}

// Whether the edit joins the last step, as the box kind's own undo joins it.
bool EditModel::merge(const Transaction &transaction, const TextFragment &removed)
{
    if (m_done == 0 || m_done != m_history.size())
        return false;
    Step &last = m_history.back();
    const EditKind kind = transaction.kind;
    const bool inserts = transaction.from == transaction.to && !transaction.inserted.isEmpty();
    const bool erases = transaction.inserted.isEmpty() && transaction.from != transaction.to;
    bool joins = false;
    if (m_steps == UndoSteps::LineEdit) {
        // Runs of one kind only, unbroken by anything else.
        if (!m_typingGoesOn || last.kind != kind)
            return false;
        if (kind == EditKind::Typing)
            joins = inserts && transaction.from == last.position + last.inserted.length();
        else if (kind == EditKind::EraseBackward)
            joins = erases && last.inserted.isEmpty() && transaction.to == last.position;
        else if (kind == EditKind::EraseForward)
            joins = erases && last.inserted.isEmpty() && transaction.from == last.position;
    } else if (kind == EditKind::Typing) {
        // Typing goes on after typing or a paste wherever the text goes on
        // from it, the cursor keys between notwithstanding; a new paragraph
        // is a step of its own, and so is what is typed after it, as in
        // Qt's plain text box.
        joins = inserts && (last.kind == EditKind::Typing || last.kind == EditKind::Paste)
                && !last.inserted.isEmpty() && transaction.from == last.position + last.inserted.length()
                && transaction.inserted.breaks() == 0 && last.inserted.back() != u'\n';
    } else if (isErasing(kind)) {
        // Backspace and Delete are one kind of step: each joins a run of
        // either that it goes on from; but a line break taken out is a step
        // of its own, as two paragraphs joined are in Qt's plain text box.
        joins = erases && isErasing(last.kind) && last.inserted.isEmpty()
                && (transaction.to == last.position || transaction.from == last.position)
                && removed.breaks() == 0 && last.removed.breaks() == 0;
    }
    if (!joins)
        return false;
    if (inserts) {
        last.inserted.append(transaction.inserted);
    } else if (transaction.to == last.position) {
        TextFragment joined = removed.compacted();
        joined.append(last.removed);
        last.removed = std::move(joined);
        last.position = transaction.from;
    } else {
        last.removed.append(removed);
    }
    last.after = m_selection;
    return true;
}

void EditModel::replace(qsizetype from, qsizetype to, const QString &text, EditKind kind)
{
    apply({from, to, prepare(text), std::nullopt, kind});
}

void EditModel::select(qsizetype anchor, qsizetype cursor, bool reveal, EditKind kind)
{
    Transaction transaction;
    transaction.selection = Selection{anchor, cursor};
    transaction.reveal = reveal;
    transaction.kind = kind;
    apply(std::move(transaction));
}

void EditModel::setText(TextFragment text, qsizetype cursor)
{
    Transaction transaction;
    transaction.from = 0;
    transaction.to = length();
    transaction.selection = Selection{cursor, cursor};
    transaction.kind = EditKind::Program;
    transaction.inserted = std::move(text);
    const qsizetype newLength = transaction.inserted.length();
    transaction.selection = Selection{qBound<qsizetype>(0, cursor, newLength), qBound<qsizetype>(0, cursor, newLength)};
    apply(std::move(transaction));
}

// The history moves before the notice goes out, so what follows it sees
// what can be undone now; back again if memory fails.
void EditModel::undo()
{
    if (!canUndo())
        return;
    const Step &step = m_history[--m_done];
    try {
        apply({step.position, step.position + step.inserted.length(), step.removed, step.before, EditKind::Undo});
    } catch (...) {
        ++m_done;
        throw;
    }
}

void EditModel::redo()
{
    if (!canRedo())
        return;
    const Step &step = m_history[m_done++];
    try {
        apply({step.position, step.position + step.removed.length(), step.inserted, step.after, EditKind::Redo});
    } catch (...) {
        --m_done;
        throw;
    }
}

} // namespace quorvin
