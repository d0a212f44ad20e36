#pragma once

#include "widgets/textbox/editmodel.h"
#include "widgets/textbox/sumtree.h"

#include <QFont>

#include <memory>

namespace quorvin {

// Where a multi-line box's text falls into lines on the screen, and, when
// its lines do not wrap, how wide they are: worked out only near what is
// shown or asked about, and a little at a time while the program waits;
// everything else is estimated from the face's average width, as
// CodeMirror's height map estimates what it has not measured. A change of
// the text remaps what is known through it instead of dropping it.
//
// Paragraphs are laid out whole where they are short. A long wrapped one is
// broken into lines a piece at a time from a line start: its paragraph's
// start, the end of lines already broken, or, far from both, a place to
// break near what is wanted, whose lines then stand in until breaking from
// above meets them (in ordinary text, within a line). A long unwrapped one
// is measured a chunk at a time where it is shown; positions along it come
// from the chunks' widths, measured or estimated.
//
// An unwrapped paragraph running right to left starts at x 0 and runs
// leftwards from there, so its positions are at or below zero: measured
// from its start, like one running left to right, they never need its
// whole width.
class LineLayout {
public:
    explicit LineLayout(const TextStore &text);
    ~LineLayout();
    LineLayout(const LineLayout &) = delete;
    LineLayout &operator=(const LineLayout &) = delete;

    // The face, and the width lines wrap at; lines never wrap when it is 0.
    // Forgets every line laid out.
    void setFormat(const QFont &font, qreal wrapWidth);
    bool wraps() const { return m_wrapWidth > 0; }

    // Follows a change of the text.
    void update(const TextChange &change);

    // A line on the screen: the characters [start, end) of a paragraph, end
    // short of its line break; `index` its number from the first line.
    struct Line {
        qsizetype start = 0;
        qsizetype end = 0;
        qsizetype paragraph = 0;
        qsizetype index = 0;
        bool endsParagraph = true;
    };
    // The number of lines, those not laid out yet estimated.
    qsizetype count() const;
    // The line that holds `position`, laid out if it was not.
    Line lineAt(qsizetype position);
    // The line numbered `index`, as the estimates place it.
    Line line(qsizetype index);

    // Unwrapped lines: the widest of those running left to right and of
    // those running right to left, the x of a position along its
    // paragraph's line, and a run of characters [from, to) that covers
    // [x0, x1) of it and whose left edge is at `x`.
    struct Run {
        qsizetype from = 0;
        qsizetype to = 0;
        qreal x = 0;
    };
    qreal widest();
    qreal widestRightToLeft();
    qreal xOf(qsizetype position);
    Run runCovering(qsizetype paragraph, qreal x0, qreal x1);

    // Works on what is not laid out yet for about `milliseconds`; says
    // whether anything is left. Only a text of a few million characters is
    // laid out whole this way; a longer one keeps its estimates.
    bool layOutSome(int milliseconds);

private:
    struct Paragraph;
    struct Block;
    struct BlockSum {
        qsizetype units = 0;
        qsizetype paragraphs = 0;
        qsizetype lines = 0;
        qreal widest = 0;
        qreal widestRightToLeft = 0;
        // Paragraphs not measured yet.
        qsizetype unmeasured = 0;
        static BlockSum of(const Block &block);
        static BlockSum plus(const BlockSum &a, const BlockSum &b);
        friend BlockSum operator+(const BlockSum &a, const BlockSum &b) { return plus(a, b); }
    };

    std::size_t laidOut(qsizetype paragraph);
    std::size_t blockOf(qsizetype position, BlockSum *before) const;
    qsizetype estimateLines(qsizetype units, qsizetype paragraphs) const;
    Block freshParagraph(qsizetype paragraph) const;
    Block gap(qsizetype units, qsizetype paragraphs) const;
    void refresh(std::size_t index, qsizetype paragraph);

    const TextStore &m_text;
    QFont m_font;
    qreal m_wrapWidth = 0;
    qreal m_averageWidth = 6;
    SumTree<Block, BlockSum> m_blocks;
    qsizetype m_idleFrom = 0;
};

} // namespace quorvin
