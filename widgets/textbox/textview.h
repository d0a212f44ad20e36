#pragma once

#include "widgets/textbox/editmodel.h"

#include <QPoint>
#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

namespace quorvin {

class TextBox;

// How a box shows its model: laid out, drawn, scrolled, and where a point
// or a key takes the cursor. The single-line box and the multi-line box
// are two views of one model (LineView, PageView); what they share, the
// runs of text they lay out and how a run is drawn and hit, is here.
class TextView {
public:
    explicit TextView(TextBox &box);
    virtual ~TextView();
    TextView(const TextView &) = delete;
    TextView &operator=(const TextView &) = delete;

    // A stretch of the text: the characters [start, end).
    struct Span {
        qsizetype start = 0;
        qsizetype end = 0;
    };

    // Whether the view shows lines one above the other: the keys that move
    // between lines and pages, and Ctrl+Enter, work only there.
    virtual bool multiLine() const = 0;

    // The face, the style or the box's size changed.
    virtual void relayout() = 0;
    // Follows a change of the model, before anything is drawn or asked.
    virtual void follow(const TextChange &change) = 0;
    // Brings the cursor into view.
    virtual void reveal() = 0;
    virtual void paint(QPainter &painter, const QRect &area) = 0;

    // Where a click at a point of the viewport puts the cursor, and which
    // character's box holds the point.
    qsizetype positionAt(const QPoint &point);
    qsizetype characterAt(const QPoint &point);
    // Where the cursor is drawn at `position`, in the viewport.
    QRect positionRect(qsizetype position);
    // The box a character takes in the viewport: where its glyph is drawn,
    // as tall as its line's letters. A line break and the end of the text
    // have no width, but their place.
    QRect characterRect(qsizetype position);
    // Whether a point is on the selected text itself, not merely level with
    // it: past the end of a line a press starts a new selection, as in Qt's
    // boxes.
    bool onSelection(const QPoint &point);
    // The band the letters of a line take in the viewport, the lines
    // numbered from the first.
    virtual QRect lineRect(qsizetype line) = 0;
    // The line on the screen that holds `position`, from its start to the
    // next line's: with the blank it wraps at and the line break it ends
    // with, so the lines together are the text.
    virtual Span lineAt(qsizetype position) = 0;
    virtual qsizetype topLine() const = 0;

    // Where Home and End, Up and Down, Page Up and Page Down take the cursor.
    virtual qsizetype lineEdge(qsizetype position, bool toEnd) = 0;
    virtual qsizetype verticalStep(qsizetype position, qsizetype lines) = 0;
    virtual qsizetype pageStep(qsizetype position, int direction) = 0;

    // The point nearest to `point` where the text is in view.
    virtual QPoint insideText(const QPoint &point) const = 0;
    // Whether a selection dragged with the pointer at `point` scrolls
    // towards it; one step of that scrolling: where the selection then
    // reaches, or -1 to stop, and when the next step comes, quicker the
    // further out the pointer is.
    virtual bool scrollsToward(const QPoint &point) const = 0;
    virtual qsizetype autoScroll(const QPoint &point, int *interval) = 0;
    // Selecting with the pointer shows the cursor wherever it goes.
    virtual bool revealsWhileSelecting() const = 0;

    // Work on what is not laid out yet, a slice at a time: whether there is more.
    virtual bool layOutSome() { return false; }
    // The scroll bars were moved.
    virtual void scrolled() {}

    // The preedit or the face changed: no run laid out can be used again.
    void invalidate();

protected:
    // Characters [from, to) laid out as one line, drawn with its left edge
    // at x from the origin of its line.
    struct Run {
        qsizetype from = 0;
        qsizetype to = 0;
        qreal x = 0;
        QTextLayout *layout = nullptr;
    };

    // A run as it is drawn: the x of its layout's origin and the top of its
    // line in the viewport, and where its line and its paragraph end. A
    // place that is not laid out has no layout, and stands at `left`, far
    // outside the view.
    struct Placed {
        Run run;
        qreal left = 0;
        int top = 0;
        qsizetype lineEnd = 0;
        qsizetype paragraphEnd = 0;
        // A point below the last line, or above the first.
        bool below = false;
        bool above = false;
    };
    // The run that holds a place, or with `character` the character that
    // starts there; and the run under a point of the viewport.
    virtual Placed placeOf(qsizetype position, bool character) = 0;
    virtual Placed placeAt(const QPoint &point) = 0;
    // The x of a place in a run as it is drawn.
    static qreal xOf(const Placed &placed, qsizetype position);
    // The band the letters take in a line whose top is at `top`.
    QRect band(int top) const;

    // The layout of [from, to), kept while the text and preedit stay; a
    // cursor at `to` belongs to it when `holdsEnd`, which is where the text
    // being composed is then shown.
    QTextLayout *layoutFor(qsizetype from, qsizetype to, bool holdsEnd);
    // Draws a run with its left edge at `x` and the top of its line at `top`:
    // the selection, the cursor where it is in the run, and where a drop
    // would land.
    void drawRun(QPainter &painter, const Run &run, qreal x, int top, bool cursorAtEnd);
    // The place in a run for an x measured from the run's start. A click
    // past the end of a wrapped line lands before the blank it ends with,
    // not at the start of the next line.
    qsizetype hitInRun(const Run &run, qreal x, qsizetype lineEnd, qsizetype paragraphEnd) const;
    // The character whose glyph is drawn at an x measured from the run's start.
    qsizetype characterInRun(const Run &run, qreal x) const;
    // Where a character's glyphs are drawn along its run, from the run's start.
    std::pair<qreal, qreal> characterEdges(const Run &run, qsizetype position) const;

    Qt::LayoutDirection directionAt(qsizetype position) const;
    void takeFaceMetrics();

    TextBox &m_box;
    const EditModel &m_model;
    int m_ascent = 10;
    int m_height = 13;
    int m_cursorWidth = 1;

private:
    struct CachedLayout;
    std::vector<std::unique_ptr<CachedLayout>> m_layouts;
};

} // namespace quorvin
