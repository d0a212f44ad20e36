#pragma once

// Quorvin's text box, a part of its own under the windows, which it knows
// nothing of: the four fields and the tag window's box are all this one.
// Its pieces, each built on the one before:
//
//   linebreaks         what a typed or pasted text becomes in a box
//   textbuffer         the text, its paragraphs, cursor, selection, undo
//   visuallines        where paragraphs fall into lines on the screen
//   textbox            the box: what is in view laid out, drawn, scrolled
//   textboxinput       what the user does to it: keys, input methods,
//                      the mouse, the X selections, drag and drop
//   textboxaccessible  what a screen reader asks of it and is told
//
// enterkey.h is the Enter test the windows share with the box.

#include "widgets/textbox/textbuffer.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QInputMethodEvent>
#include <QList>
#include <QPoint>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QMenu;
class QStyleOptionFrame;
class QTextLayout;

namespace quorvin {

class VisualLines;

// A text box that stays quick with texts of millions of characters. Qt's
// boxes lay out, shape and draw a whole paragraph on every change and every
// repaint (each blink of the cursor included), and break one long unbroken
// word into lines in time that grows with the square of its length. This
// box keeps the text as one string and lays out only what is on the screen:
// a line of the view, or the stretch of a long unwrapped line that can be
// seen. Where lines break is found a piece at a time (VisualLines).
//
// It is multi-line, wrapping at word boundaries (a word too long for a line
// is broken anywhere), or unwrapped with a horizontal scroll bar. LineBox is
// its single-line form. Line breaks are kept as LF and handed over as CR LF.
//
// Each paragraph runs in the direction of its first strong character and is
// set against that side; the arrow keys move the cursor the way the arrow
// points in such a paragraph, as in Qt's boxes. An unwrapped paragraph that
// runs right to left reaches leftwards from the right edge, so the
// horizontal scroll bar goes below zero to show it.
class TextBox : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
    Q_PROPERTY(bool lineWrap READ lineWrap WRITE setLineWrap)
    Q_PROPERTY(int lineSpacing READ lineSpacing WRITE setLineSpacing)
    Q_PROPERTY(int textTopMargin READ textTopMargin WRITE setTextTopMargin)
    Q_PROPERTY(int linesInView READ linesInView WRITE setLinesInView)

public:
    explicit TextBox(QWidget *parent = nullptr);
    ~TextBox() override;

    bool isSingleLine() const { return m_buffer.rule() == LineRule::OneLine; }

    bool lineWrap() const { return m_wrap; }
    void setLineWrap(bool wrap);
    // The distance from one line to the next, in pixels; 0 means the face's
    // own. A face taller than this is never squeezed.
    int lineSpacing() const { return m_spacing; }
    void setLineSpacing(int pixels);
    int textTopMargin() const { return m_topMargin; }
    void setTextTopMargin(int pixels);
    // How many lines the box was designed to show at once; 0 for no such
    // promise. Where the platform's frame and scroll bar leave too little
    // room for them, the lines move closer, but never so close that a
    // capital touches the descender of the line above.
    int linesInView() const { return m_linesInView; }
    void setLinesInView(int lines);

    // The text with its lines parted by LF. Setting it is what a program
    // does: the cursor goes to the start (to the end in a single-line box)
    // and nothing is left to undo.
    QString text() const { return m_buffer.text(); }
    void setText(const QString &text);
    // The text with its lines parted by CR LF, as the composer takes it.
    std::u16string crLfText() const;
    void setCrLfText(std::u16string_view text);
    void clear();

    // As typed or pasted: replaces the selection, follows the box's line
    // rule, and can be undone.
    void insert(const QString &text);
    void insertLineBreak();

    int cursorPosition() const { return m_buffer.cursor(); }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return m_buffer.hasSelection(); }
    QString selectedText() const;
    int selectionStart() const { return m_buffer.selectionStart(); }
    int selectionEnd() const { return m_buffer.selectionEnd(); }
    void setSelection(int start, int length);
    void selectAll();
    void deselect();

    bool isUndoAvailable() const { return m_buffer.canUndo(); }
    bool isRedoAvailable() const { return m_buffer.canRedo(); }
    void undo();
    void redo();
    void cut();
    void copy() const;
    void paste();
    void deleteSelection();

    QMenu *createStandardContextMenu();

    // A stretch of the text: the characters [start, end).
    struct Span {
        int start = 0;
        int end = 0;
    };
    // The line on the screen that holds `position`, from its start to the
    // next line's: with the blank it wraps at and the line break it ends
    // with, so the lines together are the text. A single-line box has one.
    Span lineAt(int position);
    // The paragraph that holds `position`, without its line break.
    Span paragraphAt(int position) const;
    // The band the letters of a line take in the viewport, the lines
    // numbered from the first.
    QRect lineRect(int line);
    // The box a character takes in the viewport: as wide as it is drawn, as
    // tall as its line's letters. A line break and the end of the text have
    // no width, but their place.
    QRect characterRect(int position);
    // Where the cursor is drawn, in the viewport, or would be drawn at
    // `position`.
    QRect cursorRect();
    QRect positionRect(int position);
    // The first line in view.
    int topLine() const;
    // The character at a point of the viewport.
    int positionAt(const QPoint &point);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void textChanged();
    void cursorPositionChanged();
    void selectionChanged();

protected:
    TextBox(LineRule rule, QWidget *parent);

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Characters [from, to) laid out as one line, drawn with its left edge
    // at x from the origin of its line.
    struct Run {
        int from = 0;
        int to = 0;
        qreal x = 0;
        QTextLayout *layout = nullptr;
    };
    struct CachedLayout;

    void setUp();
    QStyleOptionFrame lineEditFrame() const;
    void relayout();
    void fitPitch();
    void updateGeometries();
    void updateScrollBars();
    void scheduleLayout();
    void invalidateLayouts();

    void edit(int from, int to, const QString &text, EditKind kind);
    void stepThroughHistory(std::optional<TextChange> (TextBuffer::*historyStep)(QString *, QString *));
    void changed(const TextChange &change, const QString &removed, const QString &added);
    void moveCursor(int position, bool keepAnchor, bool keepGoal = false);
    void cursorMoved(int oldCursor, int oldAnchor, bool showCursor = true);
    void copyToSelectionClipboard() const;

    int step(int position, int direction, bool words) const;
    int lineEdgeStep(int position, bool toEnd);
    int verticalStep(int position, int lines);
    int pageStep(int position, int direction);
    int backspaceStart(int position) const;
    void selectWordAt(int position, bool extend);
    bool handleKey(QKeyEvent *event);

    bool onSelection(const QPoint &point);
    QPoint insideText(const QPoint &point) const;
    void selectTo(int position, bool showCursor);
    void autoScroll();
    void startDrag();
    void moveSelectionTo(int position);

    Run runForLine(int line);
    Run singleLineRun();
    QTextLayout *layoutFor(int from, int to);
    qreal cursorX(int position, int *line);
    int lineY(int line) const;
    int visibleLines() const;
    int textWidth() const;
    qreal paragraphStartX(int paragraph) const;
    void showSingleLineAt(int position, qreal x);
    void ensureCursorVisible();
    void setTopLine(int line);
    int hitInRun(const Run &run, qreal x, int lineEnd, int paragraphEnd) const;
    void restartBlinking();

    // A multi-line box keeps its text this far from its left and right
    // edges, as Qt's plain text box does.
    static constexpr int sideMargin = 4;

    TextBuffer m_buffer;
    std::unique_ptr<VisualLines> m_lines;
    bool m_wrap = true;
    int m_spacing = 0;
    int m_topMargin = 4;
    int m_linesInView = 0;

    // Metrics of the face, taken when it changes.
    int m_pitch = 13;
    int m_designPitch = 13;
    int m_closestPitch = 13;
    int m_face = 13;
    int m_height = 13;
    int m_ascent = 10;
    int m_cursorWidth = 1;

    // The first line in view, held by its paragraph so lines laid out above
    // it never move what is shown.
    int m_topParagraph = 0;
    int m_topInParagraph = 0;
    bool m_syncingScrollBars = false;
    // Single-line: the first character laid out, and where the edge that
    // character stands at is, left of the text for a line running left to
    // right, right for one running right to left. What is laid out is a
    // stretch of the line that reaches across the box, scrolled by pixels
    // as a line edit scrolls its whole line.
    int m_first = 0;
    qreal m_startX = 0;
    Qt::LayoutDirection m_startDirection = Qt::LeftToRight;

    // Where Up and Down aim, along the line; an unwrapped paragraph running
    // right to left has its places below zero.
    static constexpr qreal noGoal = -1e18;
    qreal m_goalX = noGoal;
    // Where in the view a run of Page Up and Page Down keeps the cursor.
    int m_pageY = -1;
    bool m_cursorOn = false;
    bool m_selecting = false;
    int m_wordStart = -1;
    int m_wordEnd = -1;
    int m_dropPosition = -1;
    QPoint m_tripleClickPoint;
    QBasicTimer m_blinkTimer;
    QBasicTimer m_layoutTimer;
    QBasicTimer m_tripleClickTimer;
    // A press on the selection that may become a drag of it, where it was
    // pressed; and whether this box's own drag is under way, and ended in it.
    bool m_mightDrag = false;
    QPoint m_pressPoint;
    bool m_dragging = false;
    bool m_droppedOnSelf = false;
    // Selecting with the pointer outside the text scrolls towards it.
    QBasicTimer m_autoScrollTimer;
    QPoint m_autoScrollPoint;

    QString m_preedit;
    QList<QInputMethodEvent::Attribute> m_preeditFormats;
    int m_preeditCursor = 0;
    bool m_preeditCursorVisible = true;

    std::vector<std::unique_ptr<CachedLayout>> m_layouts;
};

// The single-line text box: one line, no scroll bars, the frame and focus
// look of a line edit, and every line break typed or pasted into it turned
// into a blank.
class LineBox : public TextBox {
    Q_OBJECT

public:
    explicit LineBox(QWidget *parent = nullptr);
};

} // namespace quorvin
