#include "widgets/textbox/textbox.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTextLayout>

// What the user does to a TextBox: keys, input methods, the mouse, the
// context menu and dropped text, each turned into a transaction of its model.
namespace quorvin {
namespace {

// How much of the text around the cursor an input method is shown: enough
// for any word being composed, never a whole long paragraph.
constexpr qsizetype surroundingReach = 1024;

// The parts of an emoji that Backspace takes with the rest of it: regional
// indicators, skin tones and the emoji planes, tags, the zero width joiner,
// the emoji variation selector and the keycap.
bool isEmojiPart(char32_t code)
{
    return (code >= 0x1F000 && code <= 0x1FAFF) || (code >= 0xE0020 && code <= 0xE007F) || code == 0x200D
           || code == 0xFE0F || code == 0x20E3;
}

} // namespace

// The next or previous place the cursor can stop, by character or by word,
// worked out on a stretch of text around it so a long paragraph costs no
// more than a short one.
qsizetype TextBox::step(qsizetype position, int direction, bool words) const
{
    const TextStore &text = m_model.text();
    const qsizetype paragraph = text.paragraphAt(position);
    const qsizetype start = text.paragraphStart(paragraph);
    const qsizetype end = text.paragraphEnd(paragraph);
    if (direction > 0 && position >= end)
        return qMin(text.length(), end + 1);
    if (direction < 0 && position <= start)
        return qMax<qsizetype>(0, start - 1);
    for (qsizetype reach = words ? 256 : 32;; reach *= 4) {
        qsizetype from = direction > 0 ? position : qMax(start, position - reach);
        if (from > start && QChar::isLowSurrogate(text.at(from)) && QChar::isHighSurrogate(text.at(from - 1)))
            --from;
        qsizetype to = direction > 0 ? qMin(end, position + reach) : position;
        if (to < end && to > 0 && QChar::isHighSurrogate(text.at(to - 1)))
            ++to;
        QTextLayout layout(text.text(from, to));
        const QTextLayout::CursorMode mode = words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
        const int at = static_cast<int>(position - from);
        const qsizetype found = from + (direction > 0 ? layout.nextCursorPosition(at, mode)
                                                      : layout.previousCursorPosition(at, mode));
        const bool cutShort = direction > 0 ? (found >= to && to < end) : (found <= from && from > start);
        if (!cutShort)
            return found;
    }
}

// Where Backspace starts erasing: one character back, so an accent can be
// taken off its letter as in Qt's boxes, but an emoji whole, with its skin
// tone, keycap or flag's second half and whatever a joiner binds to it,
// where Qt's boxes leave part of one behind.
qsizetype TextBox::backspaceStart(qsizetype position) const
{
    const TextStore &text = m_model.text();
    qsizetype character = position - 1;
    if (character > 0 && QChar::isLowSurrogate(text.at(character)) && QChar::isHighSurrogate(text.at(character - 1)))
        --character;
    const qsizetype cluster = step(position, -1, false);
    if (cluster >= character)
        return character;
    const QString window = text.text(cluster, position);
    for (qsizetype i = 0; i < window.size(); ++i) {
        char32_t code = window.at(i).unicode();
        if (window.at(i).isHighSurrogate() && i + 1 < window.size() && window.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(window.at(i), window.at(i + 1)), ++i;
        if (isEmojiPart(code))
            return cluster;
    }
    return character;
}

void TextBox::selectWordAt(qsizetype position, bool extend)
{
    const TextStore &text = m_model.text();
    const qsizetype paragraph = text.paragraphAt(position);
    const qsizetype start = text.paragraphStart(paragraph);
    const qsizetype end = text.paragraphEnd(paragraph);
    const qsizetype wordStart = qMax(start, step(qMin(position + 1, end), -1, true));
    qsizetype wordEnd = qMin(end, step(wordStart, +1, true));
    while (wordEnd > position && wordEnd > wordStart && QChar::isSpace(text.at(wordEnd - 1)))
        --wordEnd;
    if (!extend) {
        m_wordStart = wordStart;
        m_wordEnd = wordEnd;
        m_model.select(wordStart, wordEnd);
        return;
    }
    // Dragging after a double click selects whole words.
    if (position < m_wordStart)
        m_model.select(m_wordEnd, wordStart);
    else
        m_model.select(m_wordStart, qMax(wordEnd, m_wordEnd));
}

// What a line edit does with a cut of a stretch by key: the stretch goes to
// the clipboard and then out of the text.
void TextBox::cutRange(qsizetype from, qsizetype to)
{
    m_model.select(from, to);
    cut();
}

bool TextBox::runCommand(Command command, bool selects)
{
    const TextStore &text = m_model.text();
    const qsizetype cursor = m_model.cursor();
    // Which way through the text the Right arrow goes: back towards the
    // start in a paragraph that runs right to left, as in Qt's boxes.
    const int right = text.paragraphDirection(text.paragraphAt(cursor)) == Qt::RightToLeft ? -1 : +1;
    const qsizetype rightEnd = right > 0 ? selectionEnd() : selectionStart();
    const qsizetype leftEnd = right > 0 ? selectionStart() : selectionEnd();
    const auto erase = [this](qsizetype from, qsizetype to, EditKind kind) {
        if (hasSelectedText())
            deleteSelection();
        else
            edit(from, to, QString(), kind);
    };
    switch (command) {
    case Command::Undo:
        undo();
        break;
    case Command::Redo:
        redo();
        break;
    case Command::SelectAll:
        selectAll();
        break;
    case Command::Copy:
        copy();
        break;
    case Command::Paste:
        paste();
        break;
    case Command::Cut:
        cut();
        break;
    case Command::NextCharacter:
        if (selects || !hasSelectedText())
            moveCursor(step(cursor, right, false), selects);
        else
            moveCursor(rightEnd, false);
        break;
    case Command::PreviousCharacter:
        if (selects || !hasSelectedText())
            moveCursor(step(cursor, -right, false), selects);
        else
            moveCursor(leftEnd, false);
        break;
    case Command::NextWord:
        moveCursor(step(cursor, right, true), selects);
        break;
    case Command::PreviousWord:
        moveCursor(step(cursor, -right, true), selects);
        break;
    case Command::LineStart:
        moveCursor(m_view->lineEdge(cursor, false), selects);
        break;
    case Command::LineEnd:
        moveCursor(m_view->lineEdge(cursor, true), selects);
        break;
    case Command::ParagraphStart:
        moveCursor(text.paragraphStart(text.paragraphAt(cursor)), selects);
        break;
    case Command::ParagraphEnd:
        moveCursor(text.paragraphEnd(text.paragraphAt(cursor)), selects);
        break;
    case Command::TextStart:
        moveCursor(0, selects);
        break;
    case Command::TextEnd:
        moveCursor(text.length(), selects);
        break;
    case Command::NextLine:
    case Command::PreviousLine: {
        const bool down = command == Command::NextLine;
        const qsizetype to = m_view->verticalStep(cursor, down ? +1 : -1);
        // Shift+Down on the last line selects to the end, as in Qt's plain
        // text box, and Shift+Up on the first to the start; alone they stay.
        if (selects && to == cursor)
            moveCursor(down ? text.length() : 0, true);
        else
            moveCursor(to, selects, EditKind::LineMove);
        break;
    }
    case Command::NextPage:
    case Command::PreviousPage:
        moveCursor(m_view->pageStep(cursor, command == Command::NextPage ? +1 : -1), selects, EditKind::PageMove);
        break;
    case Command::EraseForward:
        erase(cursor, step(cursor, +1, false), EditKind::EraseForward);
        break;
    case Command::EraseBackward:
        if (hasSelectedText())
            deleteSelection();
        else if (cursor > 0)
            edit(backspaceStart(cursor), cursor, QString(), EditKind::EraseBackward);
        break;
    case Command::EraseWordForward:
        erase(cursor, step(cursor, +1, true), EditKind::Other);
        break;
    case Command::EraseWordBackward:
        erase(step(cursor, -1, true), cursor, EditKind::Other);
        break;
    case Command::EraseToParagraphEnd: {
        // As Qt's plain text box: from the anchor, so a selection goes too.
        const qsizetype anchor = m_model.anchor();
        const qsizetype end = text.paragraphEnd(text.paragraphAt(cursor));
        edit(qMin(anchor, end), qMax(anchor, end), QString(), EditKind::Other);
        break;
    }
    case Command::CutToEnd:
        cutRange(cursor, text.length());
        break;
    case Command::CutAll:
        cutRange(0, text.length());
        break;
    case Command::BreakLine:
        edit(selectionStart(), selectionEnd(), QStringLiteral("\n"), EditKind::Typing);
        break;
    }
    return true;
}

bool TextBox::handleKey(QKeyEvent *event)
{
    if (const Binding *binding = bindingFor(event, m_view->multiLine()))
        return runCommand(binding->command, binding->selects);
    if (typesText(event)) {
        edit(selectionStart(), selectionEnd(), event->text(), EditKind::Typing);
        return true;
    }
    return false;
}

void TextBox::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event)) {
        event->accept();
        // Whatever key leaves a selection puts it in the X selection, as in
        // Qt's boxes: Shift with the arrows, Ctrl+A.
        if (hasSelectedText())
            copyToSelectionClipboard();
    } else {
        event->ignore();
    }
}

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    auto *self = const_cast<TextBox *>(this);
    const TextStore &text = m_model.text();
    const qsizetype cursor = m_model.cursor();
    const qsizetype paragraph = text.paragraphAt(cursor);
    const qsizetype from = qMax(text.paragraphStart(paragraph), cursor - surroundingReach);
    const qsizetype to = qMin(text.paragraphEnd(paragraph), cursor + surroundingReach);
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImCursorRectangle:
        return self->cursorRect().translated(viewport()->pos());
    case Qt::ImAnchorRectangle:
        return self->positionRect(m_model.anchor()).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return static_cast<int>(cursor - from);
    case Qt::ImAnchorPosition:
        return static_cast<int>(qBound(from, m_model.anchor(), to) - from);
    case Qt::ImSurroundingText:
        return text.text(from, to);
    case Qt::ImCurrentSelection:
        return text.text(qMax(from, selectionStart()), qMin(to, selectionEnd()));
    case Qt::ImTextBeforeCursor:
        return text.text(from, cursor);
    case Qt::ImTextAfterCursor:
        return text.text(cursor, to);
    case Qt::ImAbsolutePosition:
        return static_cast<qlonglong>(cursor);
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImHints:
        return static_cast<int>(inputMethodHints());
    case Qt::ImReadOnly:
        return false;
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

void TextBox::inputMethodEvent(QInputMethodEvent *event)
{
    const qsizetype cursor = m_model.cursor();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        qsizetype from = cursor + event->replacementStart();
        qsizetype to = from + event->replacementLength();
        if (hasSelectedText() && event->replacementLength() == 0 && event->replacementStart() == 0) {
            from = selectionStart();
            to = selectionEnd();
        }
        edit(from, to, event->commitString(), EditKind::Typing);
    }
    m_preedit = event->preeditString();
    m_preeditFormats.clear();
    m_preeditCursor = static_cast<int>(m_preedit.size());
    m_preeditCursorVisible = true;
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
            m_preeditCursorVisible = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            m_preeditFormats << attribute;
        } else if (attribute.type == QInputMethodEvent::Selection && m_preedit.isEmpty()) {
            const TextStore &text = m_model.text();
            const qsizetype now = m_model.cursor();
            const qsizetype base = qMax(text.paragraphStart(text.paragraphAt(now)), now - surroundingReach);
            setSelection(base + attribute.start, attribute.length);
        }
    }
    m_view->invalidate();
    m_view->reveal();
    viewport()->update();
    updateMicroFocus();
    event->accept();
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    restartBlinking();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    m_blinkTimer.stop();
    m_cursorOn = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
}

void LineBox::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Tabbing into a single-line box selects its text, as in a line edit.
    if (!hasSelectedText()
        && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason))
        selectAll();
    TextBox::focusInEvent(event);
}

void LineBox::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    TextBox::focusOutEvent(event);
}

void TextBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    m_mightDrag = false;
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        moveCursor(positionAt(point), false);
        insert(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (m_tripleClickTimer.isActive()
        && (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // A third click selects the paragraph with its line break, as in Qt's
        // plain text box; all of a single-line box.
        const Span paragraph = paragraphAt(positionAt(point));
        m_model.select(paragraph.start, qMin(paragraph.end + 1, m_model.length()));
        m_tripleClickTimer.stop();
        m_selecting = false;
        copyToSelectionClipboard();
        return;
    }
    m_wordStart = m_wordEnd = -1;
    if (!(event->modifiers() & Qt::ShiftModifier) && hasSelectedText() && m_view->onSelection(point)) {
        // Maybe the start of dragging the selection; released unmoved, it
        // puts the cursor there.
        m_mightDrag = true;
        m_pressPoint = point;
        return;
    }
    moveCursor(positionAt(point), event->modifiers() & Qt::ShiftModifier);
    m_selecting = true;
}

void TextBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint point = event->position().toPoint();
    if (m_mightDrag) {
        if ((point - m_pressPoint).manhattanLength() > QApplication::startDragDistance())
            startDrag();
        return;
    }
    if (!m_selecting)
        return;
    m_autoScrollPoint = point;
    if (!m_view->scrollsToward(point))
        m_autoScrollTimer.stop();
    else if (!m_autoScrollTimer.isActive())
        m_autoScrollTimer.start(100, this);
    // Out of the box the selection reaches the nearest text in view; a
    // multi-line box keeps its view still under the pointer, as Qt's plain
    // text box does, and only the timer scrolls it.
    selectTo(positionAt(m_view->insideText(point)), m_view->revealsWhileSelecting());
}

void TextBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_autoScrollTimer.stop();
    if (m_mightDrag) {
        m_mightDrag = false;
        moveCursor(positionAt(event->position().toPoint()), false);
    } else if (m_selecting) {
        m_selecting = false;
        copyToSelectionClipboard();
    }
}

void TextBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    selectWordAt(positionAt(point), false);
    m_selecting = true;
    m_tripleClickPoint = point;
    m_tripleClickTimer.start(QApplication::doubleClickInterval(), this);
    copyToSelectionClipboard();
}

// The selection dragged on to `position`, word by word after a double
// click.
void TextBox::selectTo(qsizetype position, bool reveal)
{
    if (m_wordStart >= 0) {
        selectWordAt(position, true);
        return;
    }
    m_model.select(m_model.anchor(), position, reveal);
}

// A step of scrolling while the pointer is held outside the text, as Qt's
// boxes do it.
void TextBox::autoScroll()
{
    int interval = 100;
    const qsizetype to = m_selecting ? m_view->autoScroll(m_autoScrollPoint, &interval) : -1;
    if (to < 0) {
        m_autoScrollTimer.stop();
        return;
    }
    m_autoScrollTimer.start(interval, this);
    selectTo(to, m_view->revealsWhileSelecting());
}

// The selection dragged, as text: moved by default, copied with Ctrl, into
// this box, another, or another program.
void TextBox::startDrag()
{
    m_mightDrag = false;
    const qsizetype from = selectionStart();
    const QString text = selectedText();
    auto *mime = new QMimeData;
    mime->setText(text);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    const QPointer<TextBox> self(this);
    m_dragging = true;
    m_droppedOnSelf = false;
    const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
    if (!self)
        return;
    m_dragging = false;
    // Moved away, it leaves this box in an edit of its own; a move within
    // the box was made whole by the drop.
    if (action == Qt::MoveAction && !m_droppedOnSelf && m_model.text().text(from, from + text.size()) == text)
        edit(from, from + text.size(), QString(), EditKind::Other);
}

// The selection moved within the box in one edit, so one undo puts it back;
// dropped on itself, nothing changes.
void TextBox::moveSelectionTo(qsizetype position)
{
    const qsizetype from = selectionStart();
    const qsizetype to = selectionEnd();
    if (position >= from && position <= to)
        return;
    const TextStore &text = m_model.text();
    const QString moved = text.text(from, to);
    const qsizetype length = to - from;
    if (position > to) {
        if (tryInsert(from, position, text.text(to, position) + moved, EditKind::Other))
            setSelection(position - length, length);
    } else if (tryInsert(position, to, moved + text.text(position, from), EditKind::Other)) {
        setSelection(position, length);
    }
}

QMenu *TextBox::createStandardContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const auto add = [menu](const char *name, const QString &text, QKeySequence::StandardKey shortcut, bool enabled,
                            auto slot) {
        QString label = text;
        const QString keys = QKeySequence(shortcut).toString(QKeySequence::NativeText);
        if (!keys.isEmpty())
            label += u'\t' + keys;
        QAction *action = menu->addAction(label);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, slot);
    };
    const bool selected = hasSelectedText();
    const bool allSelected = selectionEnd() - selectionStart() == m_model.length();
    add("edit-undo", tr("&Undo"), QKeySequence::Undo, isUndoAvailable(), [this] { undo(); });
    add("edit-redo", tr("&Redo"), QKeySequence::Redo, isRedoAvailable(), [this] { redo(); });
    menu->addSeparator();
    add("edit-cut", tr("Cu&t"), QKeySequence::Cut, selected, [this] { cut(); });
    add("edit-copy", tr("&Copy"), QKeySequence::Copy, selected, [this] { copy(); });
    add("edit-paste", tr("&Paste"), QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(),
        [this] { paste(); });
    add("edit-delete", tr("Delete"), QKeySequence::UnknownKey, selected, [this] { deleteSelection(); });
    menu->addSeparator();
    add("select-all", tr("Select All"), QKeySequence::SelectAll, !allSelected, [this] { selectAll(); });
    return menu;
}

void TextBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TextBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TextBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    m_dropPosition = positionAt(event->position().toPoint());
    viewport()->update();
    event->acceptProposedAction();
}

void TextBox::dragLeaveEvent(QDragLeaveEvent *)
{
    m_dropPosition = -1;
    viewport()->update();
}

void TextBox::dropEvent(QDropEvent *event)
{
    m_dropPosition = -1;
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    const qsizetype position = positionAt(event->position().toPoint());
    if (m_dragging && event->dropAction() == Qt::MoveAction) {
        m_droppedOnSelf = true;
        moveSelectionTo(position);
    } else if (m_dragging) {
        // A copy of its own text is selected, as moved text is, and undone
        // it leaves the selection it was copied from.
        if (tryInsert(position, position, event->mimeData()->text(), EditKind::Other))
            setSelection(position, cursorPosition() - position);
    } else {
        moveCursor(position, false);
        insert(event->mimeData()->text());
    }
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

} // namespace quorvin
