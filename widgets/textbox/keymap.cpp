/*
 * Turns a key press into a box command by trying one fixed table in order, and separately decides
 * whether a key's text should be typed. Each entry is either a platform standard key, matched with
 * QKeyEvent::matches, or a plain key with an exact set of modifiers. Each entry is also limited to
 * single-line boxes, multi-line boxes or both. bindingFor returns the first entry that both
 * applies to the box and matches, so the table's order settles chords listed twice, such as
 * DeleteEndOfLine.
 */
#include "widgets/textbox/keymap.h"

#include <array>

namespace quorvin {
namespace {

using Key = QKeySequence::StandardKey;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto Ctrl = Qt::ControlModifier;

// The key is left as Key_unknown and the modifiers empty, so matches goes only by the StandardKey.
constexpr Binding standard(Key key, Command command, bool selects = false, BoxKinds kinds = BoxKinds::Both)
{
    return {key, Qt::Key_unknown, Qt::NoModifier, command, selects, kinds};
}

constexpr Binding chord(Qt::Key key, Qt::KeyboardModifiers modifiers, Command command,
                        BoxKinds kinds = BoxKinds::Both)
{
    // Setting standard to UnknownKey is what makes matches compare key and modifiers instead.
    // `selects` is always false here, so no chord extends the selection.
    return {QKeySequence::UnknownKey, key, modifiers, command, false, kinds};
}

// In the order Qt's boxes try them: where one chord has two meanings on a
// platform, the first wins, as it does there.
constexpr std::array bindings{
    standard(Key::Undo, Command::Undo),
    standard(Key::Redo, Command::Redo),
    standard(Key::SelectAll, Command::SelectAll),
    standard(Key::Copy, Command::Copy),
    standard(Key::Paste, Command::Paste),
    standard(Key::Cut, Command::Cut),
    standard(Key::MoveToNextChar, Command::NextCharacter),
    standard(Key::MoveToPreviousChar, Command::PreviousCharacter),
    standard(Key::SelectNextChar, Command::NextCharacter, true),
    standard(Key::SelectPreviousChar, Command::PreviousCharacter, true),
    standard(Key::MoveToNextWord, Command::NextWord),
    standard(Key::SelectNextWord, Command::NextWord, true),
    standard(Key::MoveToPreviousWord, Command::PreviousWord),
    standard(Key::SelectPreviousWord, Command::PreviousWord, true),
    standard(Key::MoveToStartOfLine, Command::LineStart),
    standard(Key::SelectStartOfLine, Command::LineStart, true),
    standard(Key::MoveToEndOfLine, Command::LineEnd),
    standard(Key::SelectEndOfLine, Command::LineEnd, true),
    standard(Key::MoveToStartOfBlock, Command::ParagraphStart),
    standard(Key::SelectStartOfBlock, Command::ParagraphStart, true),
    standard(Key::MoveToEndOfBlock, Command::ParagraphEnd),
    standard(Key::SelectEndOfBlock, Command::ParagraphEnd, true),
    standard(Key::MoveToStartOfDocument, Command::TextStart),
    standard(Key::SelectStartOfDocument, Command::TextStart, true),
    standard(Key::MoveToEndOfDocument, Command::TextEnd),
    standard(Key::SelectEndOfDocument, Command::TextEnd, true),
    standard(Key::MoveToNextLine, Command::NextLine, false, BoxKinds::MultiLine),
    standard(Key::SelectNextLine, Command::NextLine, true, BoxKinds::MultiLine),
    standard(Key::MoveToPreviousLine, Command::PreviousLine, false, BoxKinds::MultiLine),
    standard(Key::SelectPreviousLine, Command::PreviousLine, true, BoxKinds::MultiLine),
    standard(Key::MoveToNextPage, Command::NextPage, false, BoxKinds::MultiLine),
    standard(Key::SelectNextPage, Command::NextPage, true, BoxKinds::MultiLine),
    standard(Key::MoveToPreviousPage, Command::PreviousPage, false, BoxKinds::MultiLine),
    standard(Key::SelectPreviousPage, Command::PreviousPage, true, BoxKinds::MultiLine),
    standard(Key::Delete, Command::EraseForward),
    standard(Key::DeleteEndOfWord, Command::EraseWordForward),
    standard(Key::DeleteStartOfWord, Command::EraseWordBackward),
    standard(Key::DeleteEndOfLine, Command::EraseToParagraphEnd, false, BoxKinds::MultiLine),
    standard(Key::DeleteEndOfLine, Command::CutToEnd, false, BoxKinds::SingleLine),
    standard(Key::DeleteCompleteLine, Command::CutAll, false, BoxKinds::SingleLine),
    chord(Qt::Key_Backspace, Qt::NoModifier, Command::EraseBackward),
    chord(Qt::Key_Backspace, Shift, Command::EraseBackward),
    // A line edit takes Ctrl with Backspace for the word before, Shift or not.
    chord(Qt::Key_Backspace, Ctrl | Shift, Command::EraseWordBackward, BoxKinds::SingleLine),
    // Enter breaks a line where the window lets the box have it, as the
    // tag window does; the main window gives plain Enter to its button, so
    // there a line is broken with Ctrl or Shift.
    chord(Qt::Key_Return, Qt::NoModifier, Command::BreakLine, BoxKinds::MultiLine),
    chord(Qt::Key_Enter, Qt::NoModifier, Command::BreakLine, BoxKinds::MultiLine),
    chord(Qt::Key_Return, Ctrl, Command::BreakLine, BoxKinds::MultiLine),
    chord(Qt::Key_Return, Shift, Command::BreakLine, BoxKinds::MultiLine),
    chord(Qt::Key_Return, Ctrl | Shift, Command::BreakLine, BoxKinds::MultiLine),
    chord(Qt::Key_Enter, Ctrl, Command::BreakLine, BoxKinds::MultiLine),
    chord(Qt::Key_Enter, Shift, Command::BreakLine, BoxKinds::MultiLine),
    chord(Qt::Key_Enter, Ctrl | Shift, Command::BreakLine, BoxKinds::MultiLine),
};

// A Both entry fits every box; the others fit one kind. The trailing false is reached only by a
// value outside the enum.
bool applies(const Binding &binding, bool multiLine)
{
    switch (binding.kinds) {
    case BoxKinds::Both:
        return true;
    case BoxKinds::SingleLine:
        return !multiLine;
    case BoxKinds::MultiLine:
        return multiLine;
    }
    return false;
}

bool matches(const Binding &binding, const QKeyEvent *event)
{
    if (binding.standard != QKeySequence::UnknownKey)
        return event->matches(binding.standard);
    // Modifiers must be equal after KeypadModifier is dropped, so keypad Enter with Ctrl matches
    // the Key_Enter, Ctrl entry. An extra modifier fails the match: Ctrl+Alt+Backspace matches no
    // chord.
    return event->key() == binding.key && (event->modifiers() & ~Qt::KeypadModifier) == binding.modifiers;
}

} // namespace

// The result points into the static table, so it stays valid for the whole run; nullptr means no
// binding. For example, DeleteEndOfLine in a multi-line box hits the EraseToParagraphEnd entry
// first. In a single-line box, applies skips that entry and the CutToEnd entry matches.
const Binding *bindingFor(const QKeyEvent *event, bool multiLine)
{
    for (const Binding &binding : bindings)
        if (applies(binding, multiLine) && matches(binding, event))
            return &binding;
    return nullptr;
}

bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    // A key with no text, such as an arrow key or a modifier alone, types nothing.
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    // Format characters are tested before the modifiers, so they type even while Ctrl is held.
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Only exactly Ctrl or Ctrl+Shift counts as a shortcut. Other mixes, such as Ctrl+Alt, still
    // reach the printable test below.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // A lone high surrogate is not printable, so a character outside the Basic Multilingual Plane
    // is accepted only as a full surrogate pair. Control characters fail isPrint.
    return first.isPrint() || first.category() == QChar::Other_PrivateUse
           || (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

} // namespace quorvin
