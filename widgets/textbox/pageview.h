#pragma once

#include "widgets/textbox/linelayout.h"
#include "widgets/textbox/textview.h"

#include <memory>

namespace quorvin {

// The multi-line view: lines one above the other, wrapped at the box's
// width or unwrapped with a horizontal scroll bar, scrolled by lines as
// Qt's plain text box scrolls. Its first line in view is held by where
// that line starts in the text, so lines laid out or estimated above it
// never move what is shown.
class PageView : public TextView {
public:
    explicit PageView(TextBox &box);
    ~PageView() override;

    bool multiLine() const override { return true; }
    void relayout() override;
    void follow(const TextChange &change) override;
    void reveal() override;
    void paint(QPainter &painter, const QRect &area) override;

    QRect lineRect(qsizetype line) override;
    Span lineAt(qsizetype position) override;
    qsizetype topLine() const override;

    qsizetype lineEdge(qsizetype position, bool toEnd) override;
    qsizetype verticalStep(qsizetype position, qsizetype lines) override;
    qsizetype pageStep(qsizetype position, int direction) override;

    QPoint insideText(const QPoint &point) const override;
    bool scrollsToward(const QPoint &point) const override;
    qsizetype autoScroll(const QPoint &point, int *interval) override;
    bool revealsWhileSelecting() const override { return false; }

    bool layOutSome() override;
    void scrolled() override;

protected:
    Placed placeOf(qsizetype position, bool character) override;
    Placed placeAt(const QPoint &point) override;

private:
    using Line = LineLayout::Line;

    void fitPitch();
    void updateScrollBars();
    void scheduleLayout();
    Line topLineOfView() const;
    void setTop(qsizetype start);
    // The line `rows` lines below (above, when negative) `from`, stopping
    // at the first and the last line; `past` says the end was passed.
    Line lineFrom(const Line &from, qsizetype rows, bool *past = nullptr) const;
    Run runForLine(const Line &line);
    Run runThrough(const Line &line, qsizetype position, bool character);
    qreal cursorX(qsizetype position, Line *line);
    // placeOf for a position on `line`, the line found already.
    Placed placeOn(const Line &line, qsizetype position, bool character);
    qreal paragraphStartX(qsizetype paragraph) const;
    int lineY(const Line &line) const;
    int visibleLines() const;
    qsizetype moveToLine(const Line &to);
    qreal scrollX() const { return m_wrap ? 0 : m_scrollX; }
    void setScrollX(qreal x);
    qsizetype paragraphEnd(const Line &line) const;

    // A multi-line box keeps its text this far from its left and right
    // edges, as Qt's plain text box does.
    static constexpr int sideMargin = 4;

    mutable std::unique_ptr<LineLayout> m_lines;
    bool m_wrap = true;
    int m_pitch = 13;
    int m_designPitch = 13;
    int m_closestPitch = 13;
    int m_face = 13;
    // Where the first line in view starts.
    qsizetype m_topStart = 0;
    // How far the view is scrolled sideways, in pixels; the scroll bar
    // follows it in steps of `m_scrollScale` pixels, as a line of
    // thousands of millions of pixels is more than a scroll bar can count.
    qreal m_scrollX = 0;
    qreal m_scrollScale = 1;
    bool m_syncingScrollBars = false;

    // Where Up and Down aim, along the line; an unwrapped paragraph running
    // right to left has its places below zero.
    static constexpr qreal noGoal = -1e18;
    qreal m_goalX = noGoal;
    // Where in the view a run of Page Up and Page Down keeps the cursor.
    int m_pageY = -1;
};

} // namespace quorvin
