#pragma once

#include <QKeyEvent>
#include <QKeySequence>

namespace quorvin {

// What a key asks a box to do.
enum class Command {
    Undo,
    Redo,
    SelectAll,
    Copy,
    Paste,
    Cut,
    NextCharacter,
    PreviousCharacter,
    NextWord,
    PreviousWord,
    LineStart,
    LineEnd,
    ParagraphStart,
    ParagraphEnd,
    TextStart,
    TextEnd,
    NextLine,
    PreviousLine,
    NextPage,
    PreviousPage,
    EraseForward,
    EraseBackward,
    EraseWordForward,
    EraseWordBackward,
    // A plain text box's erasing to the end of the paragraph; a line
    // edit's cut of everything after the cursor, and of everything.
    EraseToParagraphEnd,
    CutToEnd,
    CutAll,
    BreakLine,
};

// Which boxes a key works in: a line edit knows keys a plain text box does
// not, and the other way round.
enum class BoxKinds { Both, SingleLine, MultiLine };

// One key of the table: a key Qt names for the platform (so each platform
// gets its own chords, as in Qt's own boxes), or a key with exactly these
// modifiers; `selects` extends the selection rather than moving the cursor.
struct Binding {
    QKeySequence::StandardKey standard = QKeySequence::UnknownKey;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    Command command = Command::Undo;
    bool selects = false;
    BoxKinds kinds = BoxKinds::Both;
};

// The binding a key press has in a box of one kind, or none. The same
// answer serves the key itself and the shortcut override that lets the box
// have it before a window's shortcuts.
const Binding *bindingFor(const QKeyEvent *event, bool multiLine);

// Whether a key types its text: as in Qt's own boxes, printable characters
// and formatting marks, never a control character or a Ctrl shortcut.
bool typesText(const QKeyEvent *event);

} // namespace quorvin
