#include "widgets/textbox/textbox.h"

#include "widgets/textbox/enterkey.h"
#include "widgets/textbox/visuallines.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDrag>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QScrollBar>
#include <QTextLayout>

// What the user does to a TextBox: keys, input methods, the mouse, the
// context menu and dropped text.
namespace quorvin {
namespace {

// How much of the text around the cursor an input method is shown: enough
// for any word being composed, never a whole long paragraph.
constexpr int surroundingReach = 1024;

// What a key may type: as in Qt's own boxes, printable characters and
// formatting marks, never a control character or a Ctrl shortcut.
bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    return first.isPrint() || first.category() == QChar::Other_PrivateUse
           || (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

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
int TextBox::step(int position, int direction, bool words) const
{
    const QString &text = m_buffer.text();
    const int paragraph = m_buffer.paragraphAt(position);
    const int start = m_buffer.paragraphStart(paragraph);
    const int end = m_buffer.paragraphEnd(paragraph);
    if (direction > 0 && position >= end)
        return qMin(m_buffer.length(), end + 1);
    if (direction < 0 && position <= start)
        return qMax(0, start - 1);
    for (int reach = words ? 256 : 32;; reach *= 4) {
        const int from = direction > 0 ? position : m_buffer.characterStart(qMax(start, position - reach));
        int to = direction > 0 ? qMin(end, position + reach) : position;
        if (to < end && to > 0 && text.at(to - 1).isHighSurrogate())
            ++to;
        QTextLayout layout(text.mid(from, to - from));
        const QTextLayout::CursorMode mode = words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
        const int found = from + (direction > 0 ? layout.nextCursorPosition(position - from, mode)
                                                : layout.previousCursorPosition(position - from, mode));
        const bool cutShort = direction > 0 ? (found >= to && to < end) : (found <= from && from > start);
        if (!cutShort)
            return found;
    }
}

// Home and End of the line on the screen. End stops before the blank a
// wrapped line ends with, as Qt's own boxes do, so the cursor stays on it.
int TextBox::lineEdgeStep(int position, bool toEnd)
{
    if (isSingleLine())
        return toEnd ? m_buffer.length() : 0;
    const VisualLines::Line line = m_lines->line(m_lines->lineOf(position));
    if (!toEnd)
        return line.start;
    if (line.end < m_buffer.paragraphEnd(line.paragraph) && line.end > line.start
        && m_buffer.text().at(line.end - 1).isSpace())
        return line.end - 1;
    return line.end;
}

int TextBox::verticalStep(int position, int lines)
{
    int line = 0;
    const qreal x = cursorX(position, &line) - sideMargin + (m_wrap ? 0 : horizontalScrollBar()->value());
    if (m_goalX == noGoal)
        m_goalX = x;
    const int last = m_lines->count() - 1;
    int target = line + lines;
    if (qAbs(lines) == 1 && (target < 0 || target > last))
        return position;
    target = qBound(0, target, last);
    const VisualLines::Line to = m_lines->line(target);
    if (m_wrap) {
        const Run run = runForLine(target);
        return hitInRun(run, m_goalX - run.x, to.end, m_buffer.paragraphEnd(to.paragraph));
    }
    const qreal goal = m_goalX - paragraphStartX(to.paragraph);
    const VisualLines::Run span = m_lines->runCovering(to.paragraph, goal, goal + 1);
    Run run{span.from, span.to, span.x, layoutFor(span.from, span.to)};
    return hitInRun(run, goal - span.x, to.end, to.end);
}

// Page Down and Page Up as Qt's plain text box has them: the view moves by
// the lines wholly in it, and the cursor keeps the height in the view the
// first of a run of these keys found it at; at the end or the start it goes
// to the last or the first line. Qt's box keeps its top margin above the
// first line only, so its pages and heights are reckoned with the margin at
// the top of the text and without it elsewhere, and these are too: the
// cursor then lands where it lands in Qt's box.
int TextBox::pageStep(int position, int direction)
{
    const int height = viewport()->height();
    const auto margin = [this](int top) { return top == 0 ? m_topMargin : 0; };
    const auto y = [&](int line, int top) { return margin(top) + (line - top) * m_pitch; };
    const int line = m_lines->lineOf(position);
    const int last = m_lines->count() - 1;
    const int visible = visibleLines();
    int top = topLine();
    if (line < top)
        top = line;
    else if (line >= top + visible)
        top = line - visible + 1;
    if (m_pageY < 0)
        m_pageY = y(line, top);
    int target = line;
    if (direction > 0) {
        const int next = top + qMax(1, (height - margin(top)) / m_pitch);
        if (next > last)
            return verticalStep(position, last - line);
        const int newTop = qMin(next, qMax(0, last + 1 - visible));
        do
            ++target;
        while (target < last && y(target, newTop) < m_pageY);
        setTopLine(newTop);
    } else {
        if (top == 0)
            return verticalStep(position, -line);
        const int newTop = qMax(0, top - qMax(1, height / m_pitch));
        do
            --target;
        while (target > 0 && y(target, newTop) > m_pageY);
        setTopLine(newTop);
    }
    return verticalStep(position, target - line);
}

// Where Backspace starts erasing: one character back, so an accent can be
// taken off its letter as in Qt's boxes, but an emoji whole, with its skin
// tone, keycap or flag's second half and whatever a joiner binds to it,
// where Qt's boxes leave part of one behind.
int TextBox::backspaceStart(int position) const
{
    const int character = m_buffer.characterStart(position - 1);
    const int cluster = step(position, -1, false);
    if (cluster >= character)
        return character;
    const QStringView text = QStringView(m_buffer.text()).first(position);
    for (int i = cluster; i < position; ++i) {
        const char32_t code = characterAt(text, i);
        if (QChar::requiresSurrogates(code))
            ++i;
        if (isEmojiPart(code))
            return cluster;
    }
    return character;
}

void TextBox::selectWordAt(int position, bool extend)
{
    const int paragraph = m_buffer.paragraphAt(position);
    const int start = m_buffer.paragraphStart(paragraph);
    const int end = m_buffer.paragraphEnd(paragraph);
    const int wordStart = qMax(start, step(qMin(position + 1, end), -1, true));
    int wordEnd = qMin(end, step(wordStart, +1, true));
    const QString &text = m_buffer.text();
    while (wordEnd > position && wordEnd > wordStart && text.at(wordEnd - 1).isSpace())
        --wordEnd;
    if (!extend) {
        m_wordStart = wordStart;
        m_wordEnd = wordEnd;
        const int oldCursor = m_buffer.cursor();
        const int oldAnchor = m_buffer.anchor();
        m_buffer.setSelection(wordStart, wordEnd);
        cursorMoved(oldCursor, oldAnchor);
        return;
    }
    // Dragging after a double click selects whole words.
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    if (position < m_wordStart)
        m_buffer.setSelection(m_wordEnd, wordStart);
    else
        m_buffer.setSelection(m_wordStart, qMax(wordEnd, m_wordEnd));
    cursorMoved(oldCursor, oldAnchor);
}

bool TextBox::handleKey(QKeyEvent *event)
{
    const int cursor = m_buffer.cursor();
    const bool multi = !isSingleLine();
    const auto key = [event](QKeySequence::StandardKey standard) { return event->matches(standard); };
    // Which way through the text the Right arrow goes: back towards the
    // start in a paragraph that runs right to left, as in Qt's boxes.
    const int right = m_buffer.paragraphDirection(m_buffer.paragraphAt(cursor)) == Qt::RightToLeft ? -1 : +1;
    const int rightEnd = right > 0 ? selectionEnd() : selectionStart();
    const int leftEnd = right > 0 ? selectionStart() : selectionEnd();

    if (key(QKeySequence::Undo)) {
        undo();
    } else if (key(QKeySequence::Redo)) {
        redo();
    } else if (key(QKeySequence::SelectAll)) {
        selectAll();
    } else if (key(QKeySequence::Copy)) {
        copy();
    } else if (key(QKeySequence::Paste)) {
        paste();
    } else if (key(QKeySequence::Cut)) {
        cut();
    } else if (key(QKeySequence::MoveToNextChar)) {
        moveCursor(hasSelectedText() ? rightEnd : step(cursor, right, false), false);
    } else if (key(QKeySequence::MoveToPreviousChar)) {
        moveCursor(hasSelectedText() ? leftEnd : step(cursor, -right, false), false);
    } else if (key(QKeySequence::SelectNextChar)) {
        moveCursor(step(cursor, right, false), true);
    } else if (key(QKeySequence::SelectPreviousChar)) {
        moveCursor(step(cursor, -right, false), true);
    } else if (key(QKeySequence::MoveToNextWord) || key(QKeySequence::SelectNextWord)) {
        moveCursor(step(cursor, right, true), key(QKeySequence::SelectNextWord));
    } else if (key(QKeySequence::MoveToPreviousWord) || key(QKeySequence::SelectPreviousWord)) {
        moveCursor(step(cursor, -right, true), key(QKeySequence::SelectPreviousWord));
    } else if (key(QKeySequence::MoveToStartOfLine) || key(QKeySequence::SelectStartOfLine)) {
        moveCursor(lineEdgeStep(cursor, false), key(QKeySequence::SelectStartOfLine));
    } else if (key(QKeySequence::MoveToEndOfLine) || key(QKeySequence::SelectEndOfLine)) {
        moveCursor(lineEdgeStep(cursor, true), key(QKeySequence::SelectEndOfLine));
    } else if (key(QKeySequence::MoveToStartOfBlock) || key(QKeySequence::SelectStartOfBlock)) {
        moveCursor(m_buffer.paragraphStart(m_buffer.paragraphAt(cursor)), key(QKeySequence::SelectStartOfBlock));
    } else if (key(QKeySequence::MoveToEndOfBlock) || key(QKeySequence::SelectEndOfBlock)) {
        moveCursor(m_buffer.paragraphEnd(m_buffer.paragraphAt(cursor)), key(QKeySequence::SelectEndOfBlock));
    } else if (key(QKeySequence::MoveToStartOfDocument) || key(QKeySequence::SelectStartOfDocument)) {
        moveCursor(0, key(QKeySequence::SelectStartOfDocument));
    } else if (key(QKeySequence::MoveToEndOfDocument) || key(QKeySequence::SelectEndOfDocument)) {
        moveCursor(m_buffer.length(), key(QKeySequence::SelectEndOfDocument));
    } else if (multi && (key(QKeySequence::MoveToNextLine) || key(QKeySequence::SelectNextLine))) {
        const bool select = key(QKeySequence::SelectNextLine);
        const int to = verticalStep(cursor, +1);
        // Shift+Down on the last line selects to the end, as in Qt's plain
        // text box; Down alone stays.
        const bool toEnd = select && to == cursor;
        moveCursor(toEnd ? m_buffer.length() : to, select, !toEnd);
    } else if (multi && (key(QKeySequence::MoveToPreviousLine) || key(QKeySequence::SelectPreviousLine))) {
        const bool select = key(QKeySequence::SelectPreviousLine);
        const int to = verticalStep(cursor, -1);
        const bool toStart = select && to == cursor;
        moveCursor(toStart ? 0 : to, select, !toStart);
    } else if (multi && (key(QKeySequence::MoveToNextPage) || key(QKeySequence::SelectNextPage))) {
        const int to = pageStep(cursor, +1);
        const int pageY = m_pageY;
        moveCursor(to, key(QKeySequence::SelectNextPage), true);
        m_pageY = pageY;
    } else if (multi && (key(QKeySequence::MoveToPreviousPage) || key(QKeySequence::SelectPreviousPage))) {
        const int to = pageStep(cursor, -1);
        const int pageY = m_pageY;
        moveCursor(to, key(QKeySequence::SelectPreviousPage), true);
        m_pageY = pageY;
    } else if (key(QKeySequence::Delete)) {
        if (hasSelectedText())
            deleteSelection();
        else
            edit(cursor, step(cursor, +1, false), QString(), EditKind::EraseForward);
    } else if (key(QKeySequence::DeleteEndOfWord)) {
        if (hasSelectedText())
            deleteSelection();
        else
            edit(cursor, step(cursor, +1, true), QString(), EditKind::Other);
    } else if (key(QKeySequence::DeleteStartOfWord)) {
        if (hasSelectedText())
            deleteSelection();
        else
            edit(step(cursor, -1, true), cursor, QString(), EditKind::Other);
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        if (hasSelectedText()) {
            deleteSelection();
        } else if (cursor > 0) {
            edit(backspaceStart(cursor), cursor, QString(), EditKind::EraseBackward);
        }
    } else if (isEnter(event)) {
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (!multi || (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)))
            return false;
        insertLineBreak();
    } else if (typesText(event)) {
        edit(selectionStart(), selectionEnd(), event->text(), EditKind::Typing);
    } else {
        return false;
    }
    return true;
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
    const int cursor = m_buffer.cursor();
    const int paragraph = m_buffer.paragraphAt(cursor);
    const int from = qMax(m_buffer.paragraphStart(paragraph), cursor - surroundingReach);
    const int to = qMin(m_buffer.paragraphEnd(paragraph), cursor + surroundingReach);
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImCursorRectangle:
        return self->cursorRect().translated(viewport()->pos());
    case Qt::ImAnchorRectangle:
        return self->positionRect(m_buffer.anchor()).translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return cursor - from;
    case Qt::ImAnchorPosition:
        return qBound(from, m_buffer.anchor(), to) - from;
    case Qt::ImSurroundingText:
        return m_buffer.text().mid(from, to - from);
    case Qt::ImCurrentSelection:
        return selectedText();
    case Qt::ImTextBeforeCursor:
        return m_buffer.text().mid(from, cursor - from);
    case Qt::ImTextAfterCursor:
        return m_buffer.text().mid(cursor, to - cursor);
    case Qt::ImAbsolutePosition:
        return cursor;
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
    const int cursor = m_buffer.cursor();
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        int from = cursor + event->replacementStart();
        int to = from + event->replacementLength();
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
            const int paragraph = m_buffer.paragraphAt(m_buffer.cursor());
            const int base = qMax(m_buffer.paragraphStart(paragraph), m_buffer.cursor() - surroundingReach);
            setSelection(base + attribute.start, attribute.length);
        }
    }
    invalidateLayouts();
    ensureCursorVisible();
    viewport()->update();
    updateMicroFocus();
    event->accept();
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Tabbing into a single-line box selects its text, as in a line edit.
    if (isSingleLine() && !hasSelectedText()
        && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason))
        selectAll();
    restartBlinking();
    viewport()->update();
    QAbstractScrollArea::focusInEvent(event);
}

void TextBox::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (isSingleLine() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        deselect();
    m_blinkTimer.stop();
    m_cursorOn = false;
    viewport()->update();
    QAbstractScrollArea::focusOutEvent(event);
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
        const int paragraph = m_buffer.paragraphAt(positionAt(point));
        const int oldCursor = m_buffer.cursor();
        const int oldAnchor = m_buffer.anchor();
        m_buffer.setSelection(m_buffer.paragraphStart(paragraph),
                              qMin(m_buffer.paragraphEnd(paragraph) + 1, m_buffer.length()));
        cursorMoved(oldCursor, oldAnchor);
        m_tripleClickTimer.stop();
        m_selecting = false;
        copyToSelectionClipboard();
        return;
    }
    m_wordStart = m_wordEnd = -1;
    if (!(event->modifiers() & Qt::ShiftModifier) && onSelection(point)) {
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
    if (viewport()->rect().contains(point))
        m_autoScrollTimer.stop();
    else if (!m_autoScrollTimer.isActive())
        m_autoScrollTimer.start(100, this);
    // Out of the box the selection reaches the nearest text in view; a
    // multi-line box keeps its view still under the pointer, as Qt's plain
    // text box does, and only the timer scrolls it.
    selectTo(positionAt(insideText(point)), isSingleLine());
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
void TextBox::selectTo(int position, bool showCursor)
{
    if (m_wordStart >= 0) {
        selectWordAt(position, true);
        return;
    }
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    m_buffer.setSelection(oldAnchor, position);
    cursorMoved(oldCursor, oldAnchor, showCursor);
}

// A step of scrolling while the pointer is held outside the text, as Qt's
// boxes do it: quicker the further out the pointer is.
void TextBox::autoScroll()
{
    const QRect view = viewport()->rect();
    const QPoint point = m_autoScrollPoint;
    const bool left = point.x() < view.left();
    const bool above = point.y() < view.top();
    const int outX = left ? view.left() - point.x() : point.x() - view.right();
    // A single-line box has nothing above or below to scroll to.
    const int outY = isSingleLine() ? 0 : above ? view.top() - point.y() : point.y() - view.bottom();
    if (!m_selecting || (outX <= 0 && outY <= 0)) {
        m_autoScrollTimer.stop();
        return;
    }
    const int delta = qMax(7, qMax(outX, outY));
    m_autoScrollTimer.start(4900 / (delta * delta), this);
    const QPoint inView = insideText(point);
    if (isSingleLine()) {
        // The selection takes the character beyond the edge, which brings
        // it into view.
        const int edge = positionAt(inView);
        const int reach = QFontMetrics(font()).averageCharWidth();
        int beyond = positionAt(inView + QPoint(left ? -reach : reach, 0));
        if (beyond == edge)
            beyond = step(edge, left ? -1 : +1, false);
        selectTo(beyond, true);
        return;
    }
    const auto action = [](bool back) {
        return back ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    };
    if (outY > 0)
        verticalScrollBar()->triggerAction(action(above));
    if (outX > 0 && !m_wrap)
        horizontalScrollBar()->triggerAction(action(left));
    selectTo(positionAt(inView), false);
}

// The selection dragged, as text: moved by default, copied with Ctrl, into
// this box, another, or another program.
void TextBox::startDrag()
{
    m_mightDrag = false;
    const int from = selectionStart();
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
    if (action == Qt::MoveAction && !m_droppedOnSelf
        && QStringView(m_buffer.text()).mid(from, text.size()) == text)
        edit(from, from + static_cast<int>(text.size()), QString(), EditKind::Other);
}

// The selection moved within the box in one edit, so one undo puts it back;
// dropped on itself, nothing changes.
void TextBox::moveSelectionTo(int position)
{
    const int from = selectionStart();
    const int to = selectionEnd();
    if (position >= from && position <= to)
        return;
    const QString &text = m_buffer.text();
    const QString moved = text.mid(from, to - from);
    const int length = to - from;
    if (position > to) {
        edit(from, position, text.mid(to, position - to) + moved, EditKind::Other);
        setSelection(position - length, length);
    } else {
        edit(position, to, moved + text.mid(position, from - position), EditKind::Other);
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
    const bool allSelected = selectionEnd() - selectionStart() == m_buffer.length();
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
    const int position = positionAt(event->position().toPoint());
    if (m_dragging && event->dropAction() == Qt::MoveAction) {
        m_droppedOnSelf = true;
        moveSelectionTo(position);
    } else if (m_dragging) {
        // A copy of its own text is selected, as moved text is, and undone
        // it leaves the selection it was copied from.
        edit(position, position, event->mimeData()->text(), EditKind::Other);
        setSelection(position, cursorPosition() - position);
    } else {
        moveCursor(position, false);
        insert(event->mimeData()->text());
    }
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

} // namespace quorvin
