#pragma once

// Quorvin's text box, a part of its own under the windows, which it knows
// nothing of: the four fields and the tag window's box are all this one.
// Qt's boxes cap a line at 32,767 characters or freeze on a million; this
// one costs the same for every step at 10^8 characters as at 10^4.
//
// Its pieces, and how a field's text flows through them:
//
//   textstore    the text: a rope of shared leaves in a SumTree (sumtree.h),
//                with 64-bit positions and summaries that find a paragraph
//                or a position in logarithmic time
//   editmodel    the model: the text, the selection and the undo history;
//                every change is one transaction applied in one place, and
//                its one notice, TextChange, is what everything else follows
//   keymap       one table of key bindings, for the keys and for the
//                shortcut override alike
//   textbox      the widget: it turns keys, the mouse, input methods,
//                the clipboard and drag and drop into transactions
//   textview     what the two views share; lineview and pageview are the
//                single-line and the multi-line view of the one model
//   linelayout   where the multi-line view's paragraphs fall into lines,
//                worked out near what is shown and estimated elsewhere
//   layoutcut    where a paragraph can be cut and laid out a piece at a time
//   textboxaccessible  what a screen reader asks, and is told of each change
//
//   user ─▶ TextBox ─transaction─▶ EditModel ─TextChange─▶ view (its layout,
//          its scroll position) ─▶ paint;      └────────▶ screen reader
//
// Text given by a program or a paste is held as it came, never copied for
// being held: the tag block the composer writes becomes the tag box's
// leaves, its CR LF line breaks stepped over rather than converted.
//
// enterkey.h is the Enter test the windows share with the box.

#include "widgets/textbox/editmodel.h"
#include "widgets/textbox/keymap.h"
#include "widgets/textbox/textview.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QInputMethodEvent>
#include <QList>
#include <QPoint>

#include <memory>
#include <string>

class QMenu;
class QStyleOptionFrame;

namespace quorvin {

// A text box that stays quick with texts of any length. It is multi-line,
// wrapping at word boundaries (a word too long for a line is broken
// anywhere), or unwrapped with a horizontal scroll bar; LineBox is its
// single-line form. Line breaks are kept as LF and handed over as CR LF.
//
// Each paragraph runs in the direction of its first strong character and is
// set against that side; the arrow keys move the cursor the way the arrow
// points in such a paragraph, as in Qt's boxes.
class TextBox : public QAbstractScrollArea {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText USER true)
    Q_PROPERTY(bool lineWrap READ lineWrap WRITE setLineWrap)
    Q_PROPERTY(int lineSpacing READ lineSpacing WRITE setLineSpacing)
    Q_PROPERTY(int textTopMargin READ textTopMargin WRITE setTextTopMargin)
    Q_PROPERTY(int linesInView READ linesInView WRITE setLinesInView)

public:
    explicit TextBox(QWidget *parent = nullptr);
    ~TextBox() override;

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
    QString text() const { return m_model.text().text(); }
    void setText(const QString &text);
    // The text with its lines parted by CR LF, as the composer takes it,
    // made in one pass; and such a text taken as it is, not copied.
    std::u16string crLfText() const { return m_model.text().crLfText(); }
    void setCrLfText(std::u16string text);
    void clear();
    const EditModel &model() const { return m_model; }

    // As typed or pasted: replaces the selection, follows the box's line
    // rule, and can be undone.
    void insert(const QString &text);

    qsizetype cursorPosition() const { return m_model.cursor(); }
    void setCursorPosition(qsizetype position);
    bool hasSelectedText() const { return !m_model.selection().isEmpty(); }
    QString selectedText() const;
    qsizetype selectionStart() const { return m_model.selection().start(); }
    qsizetype selectionEnd() const { return m_model.selection().end(); }
    void setSelection(qsizetype start, qsizetype length);
    void selectAll();
    void deselect();

    bool isUndoAvailable() const { return m_model.canUndo(); }
    bool isRedoAvailable() const { return m_model.canRedo(); }
    void undo();
    void redo();
    void cut();
    void copy() const;
    virtual void paste();
    void deleteSelection();

    QMenu *createStandardContextMenu();

    using Span = TextView::Span;
    // The line on the screen that holds `position`, with the blank it wraps
    // at and the line break it ends with. A single-line box has one.
    Span lineAt(qsizetype position) { return m_view->lineAt(clamp(position)); }
    // The paragraph that holds `position`, without its line break.
    Span paragraphAt(qsizetype position) const;
    QRect lineRect(qsizetype line) { return m_view->lineRect(line); }
    QRect characterRect(qsizetype position) { return m_view->characterRect(clamp(position)); }
    // Where the cursor is drawn, in the viewport, or would be drawn at
    // `position`.
    QRect cursorRect() { return positionRect(m_model.cursor()); }
    QRect positionRect(qsizetype position) { return m_view->positionRect(clamp(position)); }
    // The first line in view.
    qsizetype topLine() const { return m_view->topLine(); }
    // Where a click at a point of the viewport puts the cursor, and the
    // character whose box holds the point.
    qsizetype positionAt(const QPoint &point) { return m_view->positionAt(point); }
    qsizetype characterAt(const QPoint &point) { return m_view->characterAt(point); }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    TextBox(LineRule rule, UndoSteps steps, QWidget *parent);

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
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

    // Whether the cursor goes to the end when a program sets the text,
    // rather than to the start.
    virtual bool endsAfterSetText() const { return false; }
    // Select All shows where the cursor went.
    virtual bool revealsSelectAll() const { return false; }

    void setView(std::unique_ptr<TextView> view);
    TextView &view() { return *m_view; }

private:
    friend class TextView;
    friend class LineView;
    friend class PageView;

    qsizetype clamp(qsizetype position) const { return qBound<qsizetype>(0, position, m_model.length()); }
    void modelChanged(const TextChange &change);
    void edit(qsizetype from, qsizetype to, const QString &text, EditKind kind);
    bool tryInsert(qsizetype from, qsizetype to, const QString &text, EditKind kind);
    void moveCursor(qsizetype position, bool keepAnchor, EditKind kind = EditKind::Other);
    void copyToSelectionClipboard() const;
    void relayout();
    void restartBlinking();

    qsizetype step(qsizetype position, int direction, bool words) const;
    qsizetype backspaceStart(qsizetype position) const;
    void selectWordAt(qsizetype position, bool extend);
    bool runCommand(Command command, bool selects);
    bool handleKey(QKeyEvent *event);
    void cutRange(qsizetype from, qsizetype to);

    void selectTo(qsizetype position, bool reveal);
    void autoScroll();
    void startDrag();
    void moveSelectionTo(qsizetype position);

    EditModel m_model;
    std::unique_ptr<TextView> m_view;
    // The face, size or wrapping changed while the box was not shown: laid
    // out afresh once it is, not once for each change that came before.
    bool m_relayoutPending = false;
    bool m_wrap = true;
    int m_spacing = 0;
    int m_topMargin = 4;
    int m_linesInView = 0;

    bool m_cursorOn = false;
    bool m_selecting = false;
    qsizetype m_wordStart = -1;
    qsizetype m_wordEnd = -1;
    qsizetype m_dropPosition = -1;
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
};

// The single-line text box: one line, no scroll bars, the frame and focus
// look of a line edit, and every line break typed or pasted into it turned
// into a blank.
class LineBox : public TextBox {
    Q_OBJECT

public:
    explicit LineBox(QWidget *parent = nullptr);

    void paste() override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool endsAfterSetText() const override { return true; }
    bool revealsSelectAll() const override { return true; }
};

} // namespace quorvin
