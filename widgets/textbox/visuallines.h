#pragma once

#include "widgets/textbox/textbuffer.h"

#include <QFont>
#include <QStringView>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace quorvin {

// Lays a layout's text out as one unwrapped line, ready to draw: every line
// the box shows or measures is made this way.
void layOutOneLine(QTextLayout &layout, Qt::LayoutDirection direction = Qt::LeftToRight);
std::unique_ptr<QTextLayout> oneLineLayout(QStringView text, const QFont &font,
                                           Qt::LayoutDirection direction = Qt::LeftToRight);

// A place near `offset` (at or after it, or at or before it) where a
// paragraph running in `direction` can be cut in two stretches that, laid
// out apart and put side by side, look as the whole does: a word of the
// paragraph's own direction starts there after a blank, so no letters that
// join are parted and no run of the other direction is split (which would
// turn its pieces round). Failing that, two letters of that direction that
// do not join meet there. A run of the other direction is kept whole up to
// some thousands of characters; past that, or in one long word of joining
// letters, the cut is where the next character on the screen begins.
// Cutting a text into many stretches, pass `uncutUntil` (0 at first) to
// each search ahead: it keeps how far the text is known to hold no cut, so
// a long stretch without one is read once, not once a stretch.
int layoutCut(QStringView text, int offset, Qt::LayoutDirection direction, bool forward,
              int *uncutUntil = nullptr);

// Where a box's text falls into lines on the screen, found without ever
// shaping a whole long paragraph at once: Qt's own text layout shapes and
// keeps a paragraph whole, and breaking one unbroken word into lines costs
// it time that grows with the square of the word's length.
//
// Wrapped paragraphs are broken into lines a piece of a few thousand
// characters at a time, and the lines kept as their start offsets.
// Unwrapped paragraphs are measured a chunk at a time, and positions along
// them come from the chunks' widths. Both are worked out when first needed,
// or a little at a time while the program waits; until then the number of
// lines and the widths are estimated from the face's average width.
//
// Each paragraph is laid out in its own direction (TextBuffer). An unwrapped
// paragraph that runs right to left starts at x 0 and runs leftwards from
// there, so its positions are at or below zero: measured from its start,
// like one running left to right, they never need its whole width.
class VisualLines {
public:
    explicit VisualLines(const TextBuffer &buffer);
    ~VisualLines();

    // The face, and the width lines wrap at; lines never wrap when it is 0.
    void setFormat(const QFont &font, qreal wrapWidth);
    bool wraps() const { return m_wrapWidth > 0; }

    // Follows an edit of the buffer.
    void update(const TextChange &change);

    // A line on the screen: the characters [start, end) of a paragraph, end
    // short of its line break.
    struct Line {
        int paragraph = 0;
        int start = 0;
        int end = 0;
    };

    int count() const;
    Line line(int index);
    int lineOf(int position);
    // The first line of a paragraph, as far as it is known yet.
    int firstLineOf(int paragraph) const;
    // The paragraph and the line within it that hold the line `index`.
    void locate(int index, int *paragraph, int *lineInParagraph) const;

    // Unwrapped lines: the widest of those running left to right and of
    // those running right to left, the x of a position along its
    // paragraph's line, and a run of characters [from, to) that covers
    // [x0, x1) of it and whose left edge is at `x`.
    struct Run {
        int from = 0;
        int to = 0;
        qreal x = 0;
    };
    qreal widest();
    qreal widestRightToLeft();
    qreal xOf(int position);
    Run runCovering(int paragraph, qreal x0, qreal x1);

    // Works on what is not laid out yet for about `milliseconds`; says
    // whether anything is left.
    bool layOutSome(int milliseconds);

private:
    struct Paragraph;
    class LineCounts;

    Paragraph &paragraph(int index);
    int lineCount(int index) const;
    void recount(int index);
    int estimateLines(int characters) const;
    qreal estimateWidth(int characters) const;

    void reveal(int index, int offset, int lines);
    void settle(int index);
    void wrapPiece(int index);
    void editWrapped(int index, const TextChange &change);

    void chunk(int index);
    qreal measure(Paragraph &p, QStringView whole, int chunk);
    void measureUntil(int index, int chunk);
    void editUnwrapped(int index, const TextChange &change);
    qreal chunkX(const Paragraph &p, int chunk) const;

    QStringView text(int index) const;

    const TextBuffer &m_buffer;
    QFont m_font;
    qreal m_wrapWidth = 0;
    qreal m_averageWidth = 6;
    // Per paragraph: its record, if it needs one; whether a wrapped one is
    // known to be one line; the width of a short unwrapped one (below zero
    // until measured).
    std::vector<std::unique_ptr<Paragraph>> m_paragraphs;
    std::vector<bool> m_known;
    std::vector<float> m_widths;
    std::unique_ptr<LineCounts> m_counts;
    int m_idleFrom = 0;
    qreal m_widest = 0;
    qreal m_widestRightToLeft = 0;
    bool m_widestKnown = false;
};

} // namespace quorvin
