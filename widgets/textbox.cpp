/*
 * Editable plain text in two shapes: a framed single line like a line edit, or a scrolling area of
 * lines that can wrap. The text, cursor, anchor and undo history live in m_buffer. Every edit goes
 * through edit() or setText() and then changed(), and every cursor move ends in cursorMoved(),
 * which scrolls, repaints and notifies. In the multi-line shape VisualLines breaks paragraphs into
 * lines on the screen, and a zero-interval timer lays them out a slice at a time. Text is drawn
 * and hit-tested through one-line QTextLayouts for stretches of a line, cached by range and
 * invalidated by bumping m_generation.
 */
#include "widgets/textbox.h"

#include "widgets/textboxaccessible.h"
#include "widgets/visuallines.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <cmath>

namespace quorvin {
namespace {

// A line edit leaves this much room around its text inside its frame; a
// multi-line box keeps its text this far from its left and right edges.
constexpr int lineEditHorizontalMargin = 2;
// There is no frame above and below the text; this margin only adds to the height in the size
// hints.
constexpr int lineEditVerticalMargin = 1;
// This margin also narrows the wrap width and widens the horizontal scroll range on each side.
constexpr int sideMargin = 4;

// How much of the text around the cursor an input method is shown: enough
// for any word being composed, never a whole long paragraph.
constexpr int surroundingReach = 1024;

// Covers both the main Return key and the keypad's Enter.
bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// What a key may type: as in Qt's own boxes, printable characters and
// formatting marks, never a control character or a Ctrl shortcut.
bool typesText(const QKeyEvent *event)
{
    // An empty text means the key is a pure modifier or a navigation key, and such a key types
    // nothing.
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    const QChar first = text.front();
    // Formatting marks such as zero-width joiners are accepted before the modifier test, so a Ctrl
    // combination can still produce them.
    if (first.category() == QChar::Other_Format)
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Only plain Ctrl and Ctrl+Shift are refused, so a combination such as Ctrl+Alt, which some
    // layouts use as AltGr, can still type.
    if (modifiers == Qt::ControlModifier || modifiers == (Qt::ShiftModifier | Qt::ControlModifier))
        return false;
    // A character outside the Basic Multilingual Plane arrives as a surrogate pair, and it is
    // accepted only when both halves are present.
    return first.isPrint() || first.category() == QChar::Other_PrivateUse
           || (first.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

// Keeps a stretch of text from starting in the middle of a surrogate pair. For example, in "a"
// followed by one emoji, position 2 is the low half, so 1 is returned.
int lowSurrogateSafe(const QString &text, int position)
{
    if (position > 0 && position < text.size() && text.at(position).isLowSurrogate()
        && text.at(position - 1).isHighSurrogate())
        --position;
    return position;
}

} // namespace

// One laid-out stretch [from, to) of the text. It is reused only while generation still equals
// m_generation.
struct TextBox::CachedLayout {
    int from;
    int to;
    int generation;
    std::unique_ptr<QTextLayout> layout;
};

// A plain TextBox is multi-line.
TextBox::TextBox(QWidget *parent) : TextBox(LineRule::Lines, parent) {}

TextBox::TextBox(LineRule rule, QWidget *parent) : QAbstractScrollArea(parent), m_buffer(rule)
{
    setUp();
}

TextBox::~TextBox() = default;

// Runs once from the constructor. It decides the widget's shape from the buffer's line rule and
// ends with relayout, so that the measures exist before the first paint.
void TextBox::setUp()
{
    installTextBoxAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_KeyCompression);
    setAttribute(Qt::WA_MacShowFocusRect);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setAcceptDrops(true);
    setBackgroundRole(QPalette::Base);
    // A single-line box has no scroll bars and scrolls sideways by itself through m_first, and it
    // keeps m_lines null. Many methods use that null to tell the two shapes apart.
    if (isSingleLine()) {
        setFrameStyle(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The line edit's panel, drawn on the box itself, shows through.
        viewport()->setAutoFillBackground(false);
        // The height stays that of one line, while the width stretches as a line edit's does.
        setSizePolicy(QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed, QSizePolicy::LineEdit));
    } else {
        // The VisualLines object reads the same buffer, so it must be told of every change through
        // update().
        m_lines = std::make_unique<VisualLines>(m_buffer);
        setInputMethodHints(Qt::ImhMultiLine);
        horizontalScrollBar()->setSingleStep(20);
    }
    relayout();
}

LineBox::LineBox(QWidget *parent) : TextBox(LineRule::OneLine, parent) {}

void TextBox::setLineWrap(bool wrap)
{
    if (m_wrap == wrap)
        return;
    m_wrap = wrap;
    relayout();
}

void TextBox::setLineSpacing(int pixels)
{
    m_spacing = qMax(0, pixels);
    relayout();
}

void TextBox::setTextTopMargin(int pixels)
{
    m_topMargin = qMax(0, pixels);
    relayout();
}

// Takes the face's measures and lays everything out again.
void TextBox::relayout()
{
    // Font and style changes come here. Every measure below depends on the font, so cached layouts
    // and line breaks must be rebuilt afterwards, which updateGeometries does.
    const QFontMetrics metrics(font());
    m_ascent = metrics.ascent();
    m_height = metrics.height();
    const auto sample = oneLineLayout(u"x", font());
    QTextLine line = sample->lineAt(0);
    // The height of the glyphs alone, without the font's leading.
    const int face = static_cast<int>(std::ceil(line.ascent() + line.descent()));
    line.setLeadingIncluded(true);
    // The face's own distance between lines is the one Qt's plain text box uses.
    const int natural = static_cast<int>(std::ceil(line.height()));
    // A set spacing is never allowed to squeeze lines tighter than the glyphs. For example, a
    // spacing of 10 with a face of 15 gives a pitch of 15, and a spacing of 0 gives the font's
    // natural line height.
    m_pitch = m_spacing > 0 ? qMax(m_spacing, face) : natural;
    m_cursorWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
    updateGeometries();
}

void TextBox::updateGeometries()
{
    if (isSingleLine()) {
        QStyleOptionFrame option;
        option.initFrom(this);
        option.rect = contentsRect();
        option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
        const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        // QRect::right() is inclusive, hence the extra 1. For example, a box 200 wide whose
        // contents end at x 196 gets a right margin of 3.
        setViewportMargins(contents.left(), contents.top(), width() - contents.right() - 1,
                           height() - contents.bottom() - 1);
        // Text set before the box had its size is shown from where it fits.
        ensureCursorVisible();
    } else {
        // The wrap width is the viewport less both side margins, and 0 is passed when lines do not
        // wrap. The lines are then laid out again in slices.
        m_lines->setFormat(font(), m_wrap ? viewport()->width() - 2 * sideMargin : 0);
        scheduleLayout();
    }
    // Every cached layout was measured at the old size or font, so all of them are dropped.
    m_layouts.clear();
    ++m_generation;
    updateScrollBars();
    viewport()->update();
}

void TextBox::scheduleLayout()
{
    // Restarting an active timer only moves its shot, so several changes in one pass of the event
    // loop lead to one layout slice.
    if (m_lines)
        m_layoutTimer.start(0, this);
}

int TextBox::visibleLines() const
{
    // This counts only whole lines, with at least 1. For example, a viewport 300 high with a top
    // margin of 4 and a pitch of 17 shows 17 lines.
    return qMax(1, (viewport()->height() - m_topMargin) / m_pitch);
}

int TextBox::textWidth() const
{
    return viewport()->width() - 2 * lineEditHorizontalMargin;
}

int TextBox::topLine() const
{
    if (!m_lines)
        return 0;
    // The top paragraph is clamped because the text may have fewer paragraphs than it did when the
    // top was stored.
    const int paragraph = qMin(m_topParagraph, m_buffer.paragraphCount() - 1);
    return m_lines->firstLineOf(paragraph) + m_topInParagraph;
}

void TextBox::setTopLine(int line)
{
    // The top is stored as a paragraph and a line within it, so it survives changes in the line
    // breaks above it.
    line = qBound(0, line, qMax(0, m_lines->count() - 1));
    m_lines->line(line);
    // The bound is taken again with the count as it stands after m_lines->line returns.
    line = qBound(0, line, qMax(0, m_lines->count() - 1));
    m_lines->locate(line, &m_topParagraph, &m_topInParagraph);
    updateScrollBars();
    viewport()->update();
}

void TextBox::updateScrollBars()
{
    if (!m_lines)
        return;
    // Setting the range and value below would call scrollContentsBy, which would move the top to
    // the bar's new value. The flag makes it ignore those calls.
    m_syncingScrollBars = true;
    QScrollBar *vertical = verticalScrollBar();
    const int visible = visibleLines();
    vertical->setRange(0, qMax(0, m_lines->count() - visible));
    vertical->setPageStep(visible);
    vertical->setSingleStep(1);
    vertical->setValue(topLine());
    QScrollBar *horizontal = horizontalScrollBar();
    if (m_wrap) {
        horizontal->setRange(0, 0);
    } else {
        // The widest line plus both margins and room for a cursor at its end. For example, with a
        // widest line of 790.2, margins of 4 and a cursor 1 wide, the content is 800; in a
        // viewport 600 wide the range is 0 to 200.
        const int content = static_cast<int>(std::ceil(m_lines->widest())) + 2 * sideMargin + m_cursorWidth;
        horizontal->setRange(0, qMax(0, content - viewport()->width()));
        horizontal->setPageStep(viewport()->width());
    }
    m_syncingScrollBars = false;
}

void TextBox::scrollContentsBy(int, int dy)
{
    // The value came from updateScrollBars, which already matches the stored top.
    if (m_syncingScrollBars)
        return;
    // Only vertical scrolling moves the stored top. Painting reads the horizontal value directly,
    // so a repaint is enough for it.
    if (dy != 0 && m_lines)
        m_lines->locate(verticalScrollBar()->value(), &m_topParagraph, &m_topInParagraph);
    viewport()->update();
}

// ---- The text ------------------------------------------------------------

void TextBox::setText(const QString &text)
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    // The old text is copied only while a screen reader listens, because it is needed only for the
    // removal event.
    const QString removed = QAccessible::isActive() ? m_buffer.text() : QString();
    const TextChange change = m_buffer.setText(text);
    // A single-line box shows new text with the cursor at its end.
    if (isSingleLine())
        m_buffer.setSelection(m_buffer.length(), m_buffer.length());
    // The view is reset to the start, and the horizontal scroll bar is reset only in the
    // multi-line box, the one that has it.
    m_first = 0;
    m_topParagraph = 0;
    m_topInParagraph = 0;
    if (m_lines)
        horizontalScrollBar()->setValue(0);
    changed(change, removed, QAccessible::isActive() ? m_buffer.text() : QString());
    cursorMoved(oldCursor, oldAnchor);
}

std::u16string TextBox::crLfText() const
{
    return withCrLf(m_buffer.text());
}

void TextBox::setCrLfText(std::u16string_view text)
{
    setText(fromCrLf(text));
}

void TextBox::clear()
{
    setText(QString());
}

void TextBox::edit(int from, int to, const QString &text, EditKind kind)
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    const bool announce = QAccessible::isActive();
    // The removed stretch is captured before the replace changes the text. from and to may come in
    // either order.
    const QString removed = announce ? m_buffer.text().mid(qMin(from, to), qAbs(to - from)) : QString();
    const TextChange change = m_buffer.replace(from, to, text, kind);
    // The inserted text is read back at the position the buffer reports, which may differ from
    // from.
    changed(change, removed, announce ? m_buffer.text().mid(change.position, change.added) : QString());
    cursorMoved(oldCursor, oldAnchor);
}

void TextBox::changed(const TextChange &change, const QString &removed, const QString &added)
{
    if (m_lines) {
        m_lines->update(change);
        // After a change to everything the old top means nothing, so the view goes back to the
        // start.
        if (change.everything) {
            m_topParagraph = 0;
            m_topInParagraph = 0;
        } else if (change.paragraph < m_topParagraph) {
            // Line breaks added or removed above the top shift it by their difference, but never
            // above the paragraph that changed. For example, a top of 10 with 2 breaks removed at
            // paragraph 3 becomes 8, while 9 removed breaks give 3 and not 1.
            m_topParagraph = qMax(change.paragraph, m_topParagraph + change.addedBreaks - change.removedBreaks);
        }
        // This keeps the top inside the text when paragraphs were removed at or below it.
        m_topParagraph = qMin(m_topParagraph, m_buffer.paragraphCount() - 1);
        scheduleLayout();
    }
    m_layouts.clear();
    ++m_generation;
    // After an edit the next Up or Down takes its column from the cursor afresh.
    m_goalX = -1;
    if (QAccessible::isActive()) {
        if (!removed.isEmpty()) {
            QAccessibleTextRemoveEvent event(this, change.position, removed);
            QAccessible::updateAccessibility(&event);
        }
        if (!added.isEmpty()) {
            QAccessibleTextInsertEvent event(this, change.position, added);
            QAccessible::updateAccessibility(&event);
        }
    }
    emit textChanged();
}

void TextBox::insert(const QString &text)
{
    edit(selectionStart(), selectionEnd(), text, EditKind::Other);
}

void TextBox::insertLineBreak()
{
    if (!isSingleLine())
        edit(selectionStart(), selectionEnd(), QStringLiteral("\n"), EditKind::Typing);
}

QString TextBox::selectedText() const
{
    return m_buffer.text().mid(selectionStart(), selectionEnd() - selectionStart());
}

void TextBox::setCursorPosition(int position)
{
    moveCursor(position, false);
}

void TextBox::setSelection(int start, int length)
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    m_buffer.setSelection(start, start + length);
    m_goalX = -1;
    cursorMoved(oldCursor, oldAnchor);
}

void TextBox::selectAll()
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    m_buffer.setSelection(0, m_buffer.length());
    cursorMoved(oldCursor, oldAnchor);
    copyToSelectionClipboard();
}

void TextBox::deselect()
{
    moveCursor(m_buffer.cursor(), false);
}

void TextBox::undo()
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    if (const auto change = m_buffer.undo()) {
        // Both strings are empty, so undo and redo send accessibility no text events; changed()
        // sends them only for non-empty text.
        changed(*change, QString(), QString());
        cursorMoved(oldCursor, oldAnchor);
    }
}

void TextBox::redo()
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    if (const auto change = m_buffer.redo()) {
        changed(*change, QString(), QString());
        cursorMoved(oldCursor, oldAnchor);
    }
}

// Copying with nothing selected leaves the clipboard as it was, rather than clearing it.
void TextBox::copy() const
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void TextBox::cut()
{
    copy();
    deleteSelection();
}

void TextBox::paste()
{
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard still replaces a selection, which then deletes it, but with no selection
    // nothing happens and no undo step is made.
    if (!text.isEmpty() || hasSelectedText())
        insert(text);
}

void TextBox::deleteSelection()
{
    if (hasSelectedText())
        edit(selectionStart(), selectionEnd(), QString(), EditKind::Other);
}

void TextBox::copyToSelectionClipboard() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // The selection clipboard exists only on some platforms, such as X11, and elsewhere this does
    // nothing.
    if (hasSelectedText() && clipboard->supportsSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}

// ---- The cursor ----------------------------------------------------------

void TextBox::moveCursor(int position, bool keepAnchor, bool keepGoal)
{
    const int oldCursor = m_buffer.cursor();
    const int oldAnchor = m_buffer.anchor();
    // Without keepAnchor the anchor follows the cursor, and any selection is gone.
    m_buffer.setSelection(keepAnchor ? oldAnchor : position, position);
    if (!keepGoal)
        m_goalX = -1;
    cursorMoved(oldCursor, oldAnchor);
}

void TextBox::cursorMoved(int oldCursor, int oldAnchor)
{
    ensureCursorVisible();
    restartBlinking();
    viewport()->update();
    updateMicroFocus();
    const int cursor = m_buffer.cursor();
    // The selection counts as moved only if its bounds changed. Swapping cursor and anchor over
    // the same range does not count.
    const bool selectionMoved = qMin(oldCursor, oldAnchor) != selectionStart()
                                || qMax(oldCursor, oldAnchor) != selectionEnd();
    if (cursor != oldCursor) {
        if (QAccessible::isActive()) {
            QAccessibleTextCursorEvent event(this, cursor);
            QAccessible::updateAccessibility(&event);
        }
        emit cursorPositionChanged();
    }
    if (selectionMoved) {
        if (QAccessible::isActive()) {
            QAccessibleTextSelectionEvent event(this, selectionStart(), selectionEnd());
            QAccessible::updateAccessibility(&event);
        }
        emit selectionChanged();
    }
}

void TextBox::restartBlinking()
{
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    m_cursorOn = true;
    // Each half of the flash period is one toggle in timerEvent. A flash time below 2, or a box
    // without focus, gets no timer, and the cursor stays drawn.
    if (hasFocus() && flashTime >= 2)
        m_blinkTimer.start(flashTime / 2, this);
    else
        m_blinkTimer.stop();
}

// The next or previous place the cursor can stop, by character or by word,
// worked out on a stretch of text around it so a long paragraph costs no
// more than a short one.
int TextBox::step(int position, int direction, bool words) const
{
    const QString &text = m_buffer.text();
    const int paragraph = m_buffer.paragraphAt(position);
    const int start = m_buffer.paragraphStart(paragraph);
    const int end = m_buffer.paragraphEnd(paragraph);
    // At a paragraph edge one step crosses the line break. This is clamped to the text, so moving
    // at the very end or the very start goes nowhere.
    if (direction > 0 && position >= end)
        return qMin(m_buffer.length(), end + 1);
    if (direction < 0 && position <= start)
        return qMax(0, start - 1);
    // Each try lays out a stretch from the cursor towards the direction of travel, starting with
    // 32 characters (256 for words) and growing fourfold. For example, at 100 in a paragraph
    // ending at 1000, the first try forwards lays out 100 to 132.
    for (int reach = words ? 256 : 32;; reach *= 4) {
        const int from = direction > 0 ? position : lowSurrogateSafe(text, qMax(start, position - reach));
        int to = direction > 0 ? qMin(end, position + reach) : position;
        // A stretch must not end between the two halves of a surrogate pair.
        if (to < end && to > 0 && text.at(to - 1).isHighSurrogate())
            ++to;
        QTextLayout layout(text.mid(from, to - from));
        const QTextLayout::CursorMode mode = words ? QTextLayout::SkipWords : QTextLayout::SkipCharacters;
        const int found = from + (direction > 0 ? layout.nextCursorPosition(position - from, mode)
                                                : layout.previousCursorPosition(position - from, mode));
        // If the found stop touches the cut edge of the stretch rather than a paragraph edge, the
        // real stop may lie further on. For example, a word that runs past 356 found at 356 leads
        // to a new try with a reach of 1024.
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
    // For example, "hello world" wrapped after "hello " gives a line of 0 to 6, and End stops at
    // 5, before the blank. The last line of a paragraph has no blank to step over.
    if (line.end < m_buffer.paragraphEnd(line.paragraph) && line.end > line.start
        && m_buffer.text().at(line.end - 1).isSpace())
        return line.end - 1;
    return line.end;
}

int TextBox::verticalStep(int position, int lines)
{
    int line = 0;
    // The x is taken in content coordinates, so that scrolling sideways between moves does not
    // shift the goal.
    const qreal x = cursorX(position, &line) - sideMargin + (m_wrap ? 0 : horizontalScrollBar()->value());
    if (m_goalX < 0)
        m_goalX = x;
    const int last = m_lines->count() - 1;
    int target = line + lines;
    // A single line up from the first line or down from the last stays where it is. A page step is
    // clamped to the first or last line instead.
    if (qAbs(lines) == 1 && (target < 0 || target > last))
        return position;
    target = qBound(0, target, last);
    const VisualLines::Line to = m_lines->line(target);
    if (m_wrap) {
        // With wrapping each screen line is one run, and hitInRun steps back off a wrapped line's
        // end.
        Run run{to.start, to.end, 0, layoutFor(to.start, to.end)};
        return hitInRun(run, m_goalX, to.end, m_buffer.paragraphEnd(to.paragraph));
    }
    // Without wrapping only the part of the paragraph around the goal x is laid out. lineEnd and
    // paragraphEnd are both passed as the line's end, so the position is never pulled back.
    const VisualLines::Run span = m_lines->runCovering(to.paragraph, m_goalX, m_goalX + 1);
    Run run{span.from, span.to, span.x, layoutFor(span.from, span.to)};
    return hitInRun(run, m_goalX - span.x, to.end, to.end);
}

void TextBox::selectWordAt(int position, bool extend)
{
    const int paragraph = m_buffer.paragraphAt(position);
    const int start = m_buffer.paragraphStart(paragraph);
    const int end = m_buffer.paragraphEnd(paragraph);
    // Stepping back from one past the position finds the start of the word that the position is
    // in. A click on a word's first letter therefore still selects that word.
    const int wordStart = qMax(start, step(qMin(position + 1, end), -1, true));
    int wordEnd = qMin(end, step(wordStart, +1, true));
    const QString &text = m_buffer.text();
    // Trailing blanks are left out of the selection, but never in a way that puts the end before
    // the click.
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
    // The anchor stays on the first word: dragging before it anchors at its end and ends at the
    // start of the word under the mouse; dragging after it anchors at its start.
    if (position < m_wordStart)
        m_buffer.setSelection(m_wordEnd, wordStart);
    else
        m_buffer.setSelection(m_wordStart, qMax(wordEnd, m_wordEnd));
    cursorMoved(oldCursor, oldAnchor);
}

// ---- Layout on the screen -------------------------------------------------

QTextLayout *TextBox::layoutFor(int from, int to)
{
    // The cache is searched linearly among at most 48 entries. An entry from an older generation
    // never matches.
    for (const auto &cached : m_layouts)
        if (cached->from == from && cached->to == to && cached->generation == m_generation)
            return cached->layout.get();
    auto layout = std::make_unique<QTextLayout>(m_buffer.text().mid(from, to - from), font());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(layoutDirection());
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    const int cursor = m_buffer.cursor();
    // While an input method composes text, the composition is shown inside the layout that holds
    // the cursor, and its format ranges are moved from preedit offsets to layout offsets.
    if (!m_preedit.isEmpty() && cursor >= from && cursor <= to) {
        layout->setPreeditArea(cursor - from, m_preedit);
        QList<QTextLayout::FormatRange> formats;
        for (const QInputMethodEvent::Attribute &attribute : std::as_const(m_preeditFormats)) {
            QTextLayout::FormatRange range;
            range.start = cursor - from + attribute.start;
            range.length = attribute.length;
            range.format = attribute.value.value<QTextFormat>().toCharFormat();
            formats << range;
        }
        layout->setFormats(formats);
    }
    // Every layout is one line with no wrapping, and trailing blanks are counted in its width.
    layout->beginLayout();
    layout->createLine();
    layout->endLayout();
    // When full, the oldest entry is dropped first.
    if (m_layouts.size() >= 48)
        m_layouts.erase(m_layouts.begin());
    m_layouts.push_back(std::make_unique<CachedLayout>(CachedLayout{from, to, m_generation, std::move(layout)}));
    return m_layouts.back()->layout.get();
}

// The characters from the first in view on, enough of them to fill the box.
TextBox::Run TextBox::singleLineRun()
{
    const int length = m_buffer.length();
    // m_first is clamped into the text and kept off a low surrogate before use.
    m_first = lowSurrogateSafe(m_buffer.text(), qBound(0, m_first, length));
    const qreal average = qMax(1, QFontMetrics(font()).averageCharWidth());
    // About twice as many average characters as fit are laid out first. For example, a text width
    // of 200 at 7 pixels a character gives 57 + 8 = 65, and the reach doubles until the run
    // overflows the box or reaches the end.
    int reach = qMax(16, static_cast<int>(2 * textWidth() / average) + 8);
    for (;;) {
        int to = qMin(length, m_first + reach);
        if (to < length && to > 0 && m_buffer.text().at(to - 1).isHighSurrogate())
            ++to;
        QTextLayout *layout = layoutFor(m_first, to);
        // A run wider than the box is enough: the viewport clips what lies beyond it.
        if (to == length || layout->lineAt(0).naturalTextWidth() > textWidth())
            return {m_first, to, 0, layout};
        reach *= 2;
    }
}

TextBox::Run TextBox::runForLine(int index)
{
    const VisualLines::Line line = m_lines->line(index);
    if (m_wrap)
        return {line.start, line.end, 0, layoutFor(line.start, line.end)};
    const qreal scrolled = horizontalScrollBar()->value();
    // Only the part of the paragraph that covers the visible width is laid out. run.x is where
    // that part starts within the whole line.
    const VisualLines::Run span = m_lines->runCovering(line.paragraph, scrolled, scrolled + viewport()->width());
    return {span.from, span.to, span.x, layoutFor(span.from, span.to)};
}

int TextBox::lineY(int line) const
{
    return m_topMargin + (line - topLine()) * m_pitch;
}

// The place in a run for an x measured from the run's start. A click past
// the end of a wrapped line lands before the blank it ends with, not at the
// start of the next line.
int TextBox::hitInRun(const Run &run, qreal x, int lineEnd, int paragraphEnd) const
{
    const QTextLine line = run.layout->lineAt(0);
    int position = run.from + line.xToCursor(x);
    // A hit at the end of a wrapped line moves back one cursor position, onto the blank. At the
    // end of a paragraph the hit stands.
    if (position == lineEnd && lineEnd < paragraphEnd && position > run.from)
        position = run.from + run.layout->previousCursorPosition(position - run.from);
    return position;
}

int TextBox::positionAt(const QPoint &point)
{
    if (isSingleLine()) {
        const Run run = singleLineRun();
        return hitInRun(run, point.x() - lineEditHorizontalMargin, run.to, run.to);
    }
    // floor rather than truncation, so a point above the top margin falls in row -1, which is then
    // clamped to the top line.
    const int row = static_cast<int>(std::floor(static_cast<double>(point.y() - m_topMargin) / m_pitch));
    // Below the last line is the end of the text, as in Qt's own box.
    if (topLine() + row >= m_lines->count())
        return m_buffer.length();
    // A row above the first line counts as the top line.
    const int index = qBound(0, topLine() + row, m_lines->count() - 1);
    const VisualLines::Line line = m_lines->line(index);
    const int paragraphEnd = m_buffer.paragraphEnd(line.paragraph);
    if (m_wrap) {
        const Run run{line.start, line.end, 0, layoutFor(line.start, line.end)};
        return hitInRun(run, point.x() - sideMargin, line.end, paragraphEnd);
    }
    const qreal x = point.x() - sideMargin + horizontalScrollBar()->value();
    const VisualLines::Run span = m_lines->runCovering(line.paragraph, x, x + 1);
    const Run run{span.from, span.to, span.x, layoutFor(span.from, span.to)};
    // Passing the paragraph end as lineEnd means an unwrapped line never steps back.
    return hitInRun(run, x - span.x, paragraphEnd, paragraphEnd);
}

// The x of a place in the viewport, and its line.
qreal TextBox::cursorX(int position, int *lineIndex)
{
    if (isSingleLine()) {
        *lineIndex = 0;
        const Run run = singleLineRun();
        // A place outside the laid-out run is reported far off to the left or right, so visibility
        // checks treat it as out of view.
        if (position < run.from)
            return -1e9;
        if (position > run.to)
            return 1e9;
        return lineEditHorizontalMargin + run.layout->lineAt(0).cursorToX(position - run.from);
    }
    *lineIndex = m_lines->lineOf(position);
    if (m_wrap) {
        const VisualLines::Line line = m_lines->line(*lineIndex);
        return sideMargin + layoutFor(line.start, line.end)->lineAt(0).cursorToX(position - line.start);
    }
    const int scrolled = horizontalScrollBar()->value();
    const Run run = runForLine(*lineIndex);
    if (position >= run.from && position <= run.to)
        return sideMargin - scrolled + run.x + run.layout->lineAt(0).cursorToX(position - run.from);
    // A place outside the visible part of an unwrapped line is measured by VisualLines instead of
    // a layout.
    return sideMargin - scrolled + m_lines->xOf(position);
}

QRect TextBox::cursorRect()
{
    return positionRect(m_buffer.cursor());
}

QRect TextBox::positionRect(int position)
{
    int line = 0;
    const qreal x = cursorX(qBound(0, position, m_buffer.length()), &line);
    const int y = isSingleLine() ? (viewport()->height() - m_height + 1) / 2 : lineY(line);
    return QRect(static_cast<int>(std::floor(x)), y, m_cursorWidth, m_height);
}

// The smallest first character that still shows the text up to `end`, with
// room for the cursor after it.
int TextBox::firstFitting(int end)
{
    const QString &text = m_buffer.text();
    // Room is left after the text for the cursor.
    const qreal room = textWidth() - m_cursorWidth;
    const qreal average = qMax(1, QFontMetrics(font()).averageCharWidth());
    // The stretch ends at end and grows backwards, doubling each time, until it is wider than the
    // room or reaches the text's start.
    for (int reach = qMax(16, static_cast<int>(2 * room / average) + 8);; reach *= 2) {
        const int from = lowSurrogateSafe(text, qMax(0, end - reach));
        const auto layout = oneLineLayout(QStringView(text).mid(from, end - from), font(), layoutDirection());
        const QTextLine line = layout->lineAt(0);
        const qreal width = line.naturalTextWidth();
        // A stretch that fits but does not start the text may not be the smallest first character,
        // so the search continues with a larger reach.
        if (width <= room) {
            if (from == 0)
                return 0;
            continue;
        }
        // The excess width is cut from the left. For example, a width of 500 with a room of 396
        // cuts 104, and the first character kept is the first one at or right of x 104.
        const qreal cut = width - room;
        int first = line.xToCursor(cut);
        // xToCursor may pick the nearer place to the left of the cut, which would leave the text
        // too wide, so the place moves one position on.
        if (line.cursorToX(first) < cut)
            first = layout->nextCursorPosition(first);
        return from + first;
    }
}

void TextBox::ensureCursorVisible()
{
    const int cursor = m_buffer.cursor();
    if (isSingleLine()) {
        const int length = m_buffer.length();
        // The clamp is needed because the text may have shrunk since m_first was set.
        m_first = qBound(0, m_first, length);
        if (cursor < m_first) {
            m_first = cursor;
        } else {
            const Run run = singleLineRun();
            // The cursor counts as shown only if the cursor itself fits inside the text width as
            // well.
            const bool shown = cursor <= run.to
                               && run.layout->lineAt(0).cursorToX(cursor - run.from) + m_cursorWidth <= textWidth();
            if (!shown)
                m_first = firstFitting(cursor);
        }
        // No blank room at the right while text is hidden at the left.
        if (m_first > 0) {
            const Run run = singleLineRun();
            // When the run reaches the end and leaves free width, m_first is moved back as far as
            // the text still fits, but never forward.
            if (run.to == length && run.layout->lineAt(0).naturalTextWidth() + m_cursorWidth < textWidth())
                m_first = qMin(m_first, firstFitting(length));
        }
        return;
    }
    // Vertically the view moves just enough: the cursor line comes in at the top when above, and
    // at the bottom when below.
    const int line = m_lines->lineOf(cursor);
    const int top = topLine();
    const int visible = visibleLines();
    if (line < top)
        setTopLine(line);
    else if (line >= top + visible)
        setTopLine(line - visible + 1);
    if (m_wrap)
        return;
    QScrollBar *horizontal = horizontalScrollBar();
    const int scrolled = horizontal->value();
    int ignored = 0;
    const qreal x = cursorX(cursor, &ignored) - sideMargin + scrolled;
    // Finding the x measured the line up to the cursor: the scroll bar's
    // range follows before it is moved.
    updateScrollBars();
    // The room is the viewport less both side margins. setValue is clamped to the bar's range, so
    // centring near either end stops there. For example, a room of 400 with the cursor at x 900
    // gives a value of 700.
    const int room = viewport()->width() - 2 * sideMargin;
    // Scrolled sideways to bring it into view, it stands in the middle, as in
    // Qt's own box.
    if (x < scrolled || x + m_cursorWidth > scrolled + room)
        horizontal->setValue(static_cast<int>(x) - room / 2);
}

// ---- Drawing --------------------------------------------------------------

void TextBox::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect area = event->rect();
    const QPalette &colours = palette();
    painter.setPen(colours.text().color());
    // While composing, the cursor is drawn only if the input method left it visible.
    const bool showCursor = hasFocus() && m_cursorOn && (m_preedit.isEmpty() || m_preeditCursorVisible);
    const int cursor = m_buffer.cursor();

    auto draw = [&](const Run &run, qreal x, int top, bool cursorAtEnd) {
        const QTextLine line = run.layout->lineAt(0);
        // Each run's baseline is placed m_ascent below the line's top, whatever ascent the run's
        // own layout reports.
        const QPointF origin(x, top + m_ascent - qRound(line.ascent()));
        QList<QTextLayout::FormatRange> selections;
        const int from = qMax(selectionStart(), run.from);
        const int to = qMin(selectionEnd(), run.to);
        if (to > from) {
            QTextLayout::FormatRange range;
            range.start = from - run.from;
            range.length = to - from;
            range.format.setBackground(colours.brush(QPalette::Highlight));
            range.format.setForeground(colours.brush(QPalette::HighlightedText));
            selections << range;
        }
        run.layout->draw(&painter, origin, selections);
        // A cursor at the end of a run is drawn only when the run ends its line on the screen. At
        // a wrap the same position starts the next line, and the cursor is drawn there.
        const bool holdsCursor = cursor >= run.from && (cursor < run.to || (cursor == run.to && cursorAtEnd));
        if (showCursor && holdsCursor) {
            int at = cursor - run.from;
            if (!m_preedit.isEmpty())
                at += m_preeditCursor;
            run.layout->drawCursor(&painter, origin, at, m_cursorWidth);
        }
        // The drop indicator is drawn as a second cursor where a dragged text would land.
        if (m_dropPosition >= run.from && m_dropPosition <= run.to)
            run.layout->drawCursor(&painter, origin, m_dropPosition - run.from, m_cursorWidth);
    };

    if (isSingleLine()) {
        const Run run = singleLineRun();
        draw(run, lineEditHorizontalMargin, (viewport()->height() - m_height + 1) / 2, true);
        return;
    }

    // The count may grow while lines are drawn, because lines estimated before are laid out as
    // they are reached.
    const int linesBefore = m_lines->count();
    const int top = topLine();
    const int scrolled = m_wrap ? 0 : horizontalScrollBar()->value();
    for (int row = 0;; ++row) {
        const int index = top + row;
        const int y = m_topMargin + row * m_pitch;
        // Rows below the damaged area end the loop.
        if (index >= m_lines->count() || y > area.bottom())
            break;
        // Rows wholly above the area are skipped.
        if (y + m_pitch < area.top())
            continue;
        const Run run = runForLine(index);
        const VisualLines::Line line = m_lines->line(index);
        // Without wrapping every run ends its paragraph, so a cursor at the run's end is always
        // drawn.
        const bool cursorAtEnd = !m_wrap || line.end == m_buffer.paragraphEnd(line.paragraph);
        draw(run, sideMargin - scrolled + run.x, y, cursorAtEnd);
    }
    // Drawing laid out lines that were estimated before: the scroll bars
    // follow once this paint is over.
    if (m_lines->count() != linesBefore)
        scheduleLayout();
}

bool TextBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers();
        // Keypad counts as plain, so the keypad's arrows and Delete edit the text as well.
        const bool plain = modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier
                           || modifiers == Qt::KeypadModifier;
        const bool editing = key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste)
                             || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Undo)
                             || key->matches(QKeySequence::Redo) || key->matches(QKeySequence::SelectAll)
                             || key->matches(QKeySequence::MoveToNextWord)
                             || key->matches(QKeySequence::MoveToPreviousWord)
                             || key->matches(QKeySequence::SelectNextWord)
                             || key->matches(QKeySequence::SelectPreviousWord)
                             || key->matches(QKeySequence::MoveToStartOfDocument)
                             || key->matches(QKeySequence::MoveToEndOfDocument)
                             || key->matches(QKeySequence::SelectStartOfDocument)
                             || key->matches(QKeySequence::SelectEndOfDocument)
                             || key->matches(QKeySequence::DeleteStartOfWord)
                             || key->matches(QKeySequence::DeleteEndOfWord);
        bool moving = false;
        switch (key->key()) {
        case Qt::Key_Delete:
        case Qt::Key_Backspace:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Left:
        case Qt::Key_Right:
            moving = plain;
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            moving = plain && !isSingleLine();
            break;
        default:
            // Qt's key codes below Key_Escape are characters, so unmodified typing keys are
            // claimed from any shortcuts that use them.
            moving = plain && key->key() < Qt::Key_Escape;
            break;
        }
        // Accepting the override makes Qt deliver the key as a key press here instead of firing an
        // application shortcut.
        if (editing || moving) {
            key->accept();
            return true;
        }
        break;
    }
    case QEvent::Paint:
        // The panel is drawn on the box itself, and the transparent viewport shows it. Returning
        // skips the scroll area's own painting.
        if (isSingleLine()) {
            // The frame and panel of a line edit, drawn as Qt draws them.
            QPainter painter(this);
            QStyleOptionFrame option;
            option.initFrom(this);
            option.rect = contentsRect();
            option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
            option.midLineWidth = 0;
            option.state |= QStyle::State_Sunken;
            option.features = QStyleOptionFrame::None;
            style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
            return true;
        }
        break;
    default:
        break;
    }
    return QAbstractScrollArea::event(event);
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateGeometries();
}

void TextBox::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
        relayout();
        break;
    case QEvent::LayoutDirectionChange:
        m_layouts.clear();
        ++m_generation;
        viewport()->update();
        break;
    case QEvent::ActivationChange:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
        viewport()->update();
        break;
    default:
        break;
    }
}

void TextBox::timerEvent(QTimerEvent *event)
{
    // Only the cursor's rectangle, padded by a pixel or two, is repainted.
    if (event->timerId() == m_blinkTimer.timerId()) {
        m_cursorOn = !m_cursorOn;
        viewport()->update(cursorRect().adjusted(-2, -1, 2, 1));
    } else if (event->timerId() == m_layoutTimer.timerId()) {
        // A slice at a time, so no event waits for the rest.
        if (!m_lines || !m_lines->layOutSome(8))
            m_layoutTimer.stop();
        // The scroll bars follow each slice, so their range grows as lines are laid out.
        updateScrollBars();
    } else if (event->timerId() == m_tripleClickTimer.timerId()) {
        // The timer only marks the double-click interval within which a third press counts.
        m_tripleClickTimer.stop();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// ---- Keys -----------------------------------------------------------------

bool TextBox::handleKey(QKeyEvent *event)
{
    const int cursor = m_buffer.cursor();
    const bool multi = !isSingleLine();
    const auto key = [event](QKeySequence::StandardKey standard) { return event->matches(standard); };

    // The standard keys are checked in this order, and the first match wins. The raw Backspace and
    // Enter checks come after all of them.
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
        // With a selection, Left and Right collapse it to its edge rather than moving past it.
        moveCursor(hasSelectedText() ? selectionEnd() : step(cursor, +1, false), false);
    } else if (key(QKeySequence::MoveToPreviousChar)) {
        moveCursor(hasSelectedText() ? selectionStart() : step(cursor, -1, false), false);
    } else if (key(QKeySequence::SelectNextChar)) {
        moveCursor(step(cursor, +1, false), true);
    } else if (key(QKeySequence::SelectPreviousChar)) {
        moveCursor(step(cursor, -1, false), true);
    } else if (key(QKeySequence::MoveToNextWord) || key(QKeySequence::SelectNextWord)) {
        moveCursor(step(cursor, +1, true), key(QKeySequence::SelectNextWord));
    } else if (key(QKeySequence::MoveToPreviousWord) || key(QKeySequence::SelectPreviousWord)) {
        moveCursor(step(cursor, -1, true), key(QKeySequence::SelectPreviousWord));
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
        // The goal x is kept, so a run of vertical moves holds its column.
        moveCursor(verticalStep(cursor, +1), key(QKeySequence::SelectNextLine), true);
    } else if (multi && (key(QKeySequence::MoveToPreviousLine) || key(QKeySequence::SelectPreviousLine))) {
        moveCursor(verticalStep(cursor, -1), key(QKeySequence::SelectPreviousLine), true);
    } else if (multi && (key(QKeySequence::MoveToNextPage) || key(QKeySequence::SelectNextPage))) {
        moveCursor(verticalStep(cursor, visibleLines()), key(QKeySequence::SelectNextPage), true);
    } else if (multi && (key(QKeySequence::MoveToPreviousPage) || key(QKeySequence::SelectPreviousPage))) {
        moveCursor(verticalStep(cursor, -visibleLines()), key(QKeySequence::SelectPreviousPage), true);
    } else if (key(QKeySequence::Delete)) {
        // Every delete key removes the selection if there is one. Otherwise it erases a character
        // or a word from the cursor, which is a no-op at the text's edge.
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
            // One character at a time, so an accent can be taken off its letter.
            const QString &text = m_buffer.text();
            // A surrogate pair is removed as one character, whereas a combining mark is removed
            // alone.
            const bool pair = cursor > 1 && text.at(cursor - 1).isLowSurrogate() && text.at(cursor - 2).isHighSurrogate();
            edit(cursor - (pair ? 2 : 1), cursor, QString(), EditKind::EraseBackward);
        }
    } else if (isEnter(event)) {
        const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
        // A single-line box, or Enter with Alt or Meta held, leaves the key unhandled, so the
        // ignored event goes on to the parent widget.
        if (!multi || (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)))
            return false;
        insertLineBreak();
    } else if (typesText(event)) {
        // A typed character replaces the selection. EditKind::Typing is passed for it, as for line
        // breaks and committed input-method text.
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
        // A selection made with Shift and the keys also becomes the selection clipboard.
        if (hasSelectedText() && (event->modifiers() & Qt::ShiftModifier))
            copyToSelectionClipboard();
    } else {
        event->ignore();
    }
}

// ---- Input methods --------------------------------------------------------

QVariant TextBox::inputMethodQuery(Qt::InputMethodQuery query) const
{
    auto *self = const_cast<TextBox *>(this);
    const int cursor = m_buffer.cursor();
    const int paragraph = m_buffer.paragraphAt(cursor);
    // Input methods see at most 1024 characters on each side of the cursor and never beyond the
    // paragraph. Positions are given relative to from: a cursor at 5000 in a paragraph starting at
    // 100 has from at 3976 and is reported at 1024.
    const int from = qMax(m_buffer.paragraphStart(paragraph), cursor - surroundingReach);
    const int to = qMin(m_buffer.paragraphEnd(paragraph), cursor + surroundingReach);
    switch (query) {
    case Qt::ImEnabled:
        return isEnabled();
    case Qt::ImCursorRectangle:
        return self->cursorRect().translated(viewport()->pos());
    case Qt::ImAnchorRectangle:
        return self->cursorRect().translated(viewport()->pos());
    case Qt::ImFont:
        return font();
    case Qt::ImCursorPosition:
        return cursor - from;
    case Qt::ImAnchorPosition:
        // The anchor is clamped into the window of text that was reported.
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
        // Committed text with no replacement range replaces the selection, as typing does.
        if (hasSelectedText() && event->replacementLength() == 0 && event->replacementStart() == 0) {
            from = selectionStart();
            to = selectionEnd();
        }
        edit(from, to, event->commitString(), EditKind::Typing);
    }
    m_preedit = event->preeditString();
    m_preeditFormats.clear();
    // Without a Cursor attribute the composing cursor stands after the preedit text.
    m_preeditCursor = static_cast<int>(m_preedit.size());
    m_preeditCursorVisible = true;
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor) {
            m_preeditCursor = attribute.start;
            m_preeditCursorVisible = attribute.length != 0;
        } else if (attribute.type == QInputMethodEvent::TextFormat) {
            m_preeditFormats << attribute;
        } else if (attribute.type == QInputMethodEvent::Selection && m_preedit.isEmpty()) {
            // The selection's offsets are relative to the same window that inputMethodQuery
            // reports, so the base is computed the same way.
            const int paragraph = m_buffer.paragraphAt(m_buffer.cursor());
            const int base = qMax(m_buffer.paragraphStart(paragraph), m_buffer.cursor() - surroundingReach);
            setSelection(base + attribute.start, attribute.length);
        }
    }
    // The preedit lives inside cached layouts, so they are all rebuilt.
    m_layouts.clear();
    ++m_generation;
    ensureCursorVisible();
    viewport()->update();
    updateMicroFocus();
    event->accept();
}

// ---- Focus and mouse --------------------------------------------------------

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
    // Losing focus to another window or to a popup, such as the context menu, keeps the selection,
    // so it is still there on return.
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
    // A middle click pastes the selection clipboard at the point, where the platform has one.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        moveCursor(positionAt(point), false);
        insert(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A third press counts only within the double-click interval and near the double click.
    if (m_tripleClickTimer.isActive()
        && (point - m_tripleClickPoint).manhattanLength() < QApplication::startDragDistance()) {
        // A third click selects the paragraph, all of a single-line box.
        const int paragraph = m_buffer.paragraphAt(positionAt(point));
        const int oldCursor = m_buffer.cursor();
        const int oldAnchor = m_buffer.anchor();
        m_buffer.setSelection(m_buffer.paragraphStart(paragraph), m_buffer.paragraphEnd(paragraph));
        cursorMoved(oldCursor, oldAnchor);
        m_tripleClickTimer.stop();
        m_selecting = false;
        return;
    }
    // -1 marks a drag by characters rather than by words.
    m_wordStart = m_wordEnd = -1;
    moveCursor(positionAt(point), event->modifiers() & Qt::ShiftModifier);
    m_selecting = true;
}

void TextBox::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting || !(event->buttons() & Qt::LeftButton))
        return;
    const int position = positionAt(event->position().toPoint());
    // After a double click the drag extends by whole words.
    if (m_wordStart >= 0)
        selectWordAt(position, true);
    else
        moveCursor(position, true);
}

void TextBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_selecting) {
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

QMenu *TextBox::createStandardContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    const auto add = [menu](const QString &text, QKeySequence::StandardKey shortcut, bool enabled, auto slot) {
        QString label = text;
        // The shortcut follows a tab, so the menu shows it in its shortcut column. Delete has no
        // standard key, so it gets no tab.
        const QString keys = QKeySequence(shortcut).toString(QKeySequence::NativeText);
        if (!keys.isEmpty())
            label += u'\t' + keys;
        QAction *action = menu->addAction(label);
        action->setEnabled(enabled);
        QObject::connect(action, &QAction::triggered, menu, slot);
        return action;
    };
    add(tr("&Undo"), QKeySequence::Undo, isUndoAvailable(), [this] { undo(); })->setObjectName(QStringLiteral("edit-undo"));
    add(tr("&Redo"), QKeySequence::Redo, isRedoAvailable(), [this] { redo(); })->setObjectName(QStringLiteral("edit-redo"));
    menu->addSeparator();
    add(tr("Cu&t"), QKeySequence::Cut, hasSelectedText(), [this] { cut(); })->setObjectName(QStringLiteral("edit-cut"));
    add(tr("&Copy"), QKeySequence::Copy, hasSelectedText(), [this] { copy(); })->setObjectName(QStringLiteral("edit-copy"));
    add(tr("&Paste"), QKeySequence::Paste, !QGuiApplication::clipboard()->text().isEmpty(), [this] { paste(); })
        ->setObjectName(QStringLiteral("edit-paste"));
    add(tr("Delete"), QKeySequence::UnknownKey, hasSelectedText(), [this] { deleteSelection(); })
        ->setObjectName(QStringLiteral("edit-delete"));
    menu->addSeparator();
    // Select All is enabled only when there is text that is not all selected already.
    add(tr("Select All"), QKeySequence::SelectAll, m_buffer.length() > 0 && selectionEnd() - selectionStart() < m_buffer.length(),
        [this] { selectAll(); })
        ->setObjectName(QStringLiteral("select-all"));
    return menu;
}

void TextBox::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createStandardContextMenu();
    // The menu is owned by the box but deletes itself once closed, so each right click builds a
    // new one.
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
    // moveCursor clears any selection, so the drop is inserted at the point and replaces nothing.
    moveCursor(positionAt(event->position().toPoint()), false);
    insert(event->mimeData()->text());
    event->acceptProposedAction();
    setFocus(Qt::MouseFocusReason);
}

// ---- Lines, for tests and assistive technology ------------------------------

int TextBox::lineCount()
{
    if (!m_lines)
        return 1;
    // All lines are laid out in slices before counting, so the count is exact rather than partly
    // estimated.
    while (m_lines->layOutSome(1000)) {
    }
    return m_lines->count();
}

QString TextBox::lineText(int line)
{
    if (!m_lines)
        return m_buffer.text();
    const VisualLines::Line found = m_lines->line(line);
    return m_buffer.text().mid(found.start, found.end - found.start);
}

QRect TextBox::lineRect(int line)
{
    // The rectangle spans the viewport's width and the glyph height without leading, with its top
    // aligned as paintEvent aligns the text.
    const int y = isSingleLine() ? (viewport()->height() - m_height + 1) / 2 : lineY(line);
    const auto sample = oneLineLayout(u"x", font());
    const QTextLine text = sample->lineAt(0);
    const int height = static_cast<int>(std::ceil(text.ascent() + text.descent()));
    return QRect(0, y + m_ascent - qRound(text.ascent()), viewport()->width(), height);
}

QSize TextBox::sizeHint() const
{
    if (!isSingleLine())
        return QAbstractScrollArea::sizeHint();
    const QFontMetrics metrics(font());
    // The hint is 17 widths of "x", at least 14 pixels of line height plus the margins, and the
    // style adds its frame on top.
    const int height = qMax(metrics.height(), 14) + 2 * lineEditVerticalMargin;
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * lineEditHorizontalMargin;
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QSize TextBox::minimumSizeHint() const
{
    if (!isSingleLine())
        return QAbstractScrollArea::minimumSizeHint();
    const QFontMetrics metrics(font());
    const int height = metrics.height() + 2 * lineEditVerticalMargin;
    const int width = metrics.maxWidth() + 2 * lineEditHorizontalMargin;
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

} // namespace quorvin
