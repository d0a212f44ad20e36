#pragma once

#include "widgets/textbox/textview.h"

#include <QStyleOptionFrame>

namespace quorvin {

// A single-line box is measured and drawn as Qt measures and draws a line
// edit: its frame, and the room a line edit leaves around its text inside it.
QStyleOptionFrame lineEditFrame(const QWidget *box);
constexpr int lineEditHorizontalMargin = 2;
constexpr int lineEditVerticalMargin = 1;

// The single-line view: one line, scrolled by pixels as a line edit
// scrolls its line. What is laid out is only a stretch of the line that
// reaches across the box, so a line of any length costs what a short one
// does.
class LineView : public TextView {
public:
    explicit LineView(TextBox &box);

    bool multiLine() const override { return false; }
    void relayout() override;
    void follow(const TextChange &change) override;
    void reveal() override;
    void paint(QPainter &painter, const QRect &area) override;

    QRect lineRect(qsizetype) override { return band(top()); }
    Span lineAt(qsizetype) override { return {0, m_model.length()}; }
    qsizetype topLine() const override { return 0; }

    qsizetype lineEdge(qsizetype, bool toEnd) override { return toEnd ? m_model.length() : 0; }
    qsizetype verticalStep(qsizetype position, qsizetype) override { return position; }
    qsizetype pageStep(qsizetype position, int) override { return position; }

    QPoint insideText(const QPoint &point) const override;
    bool scrollsToward(const QPoint &point) const override;
    qsizetype autoScroll(const QPoint &point, int *interval) override;
    bool revealsWhileSelecting() const override { return true; }

protected:
    Placed placeOf(qsizetype position, bool character) override;
    Placed placeAt(const QPoint &point) override;

private:
    Run run();
    void showAt(qsizetype position, qreal x);
    int textWidth() const;
    int top() const;

    // The first character laid out, and where the edge that character
    // stands at is, left of the text for a line running left to right,
    // right for one running right to left.
    qsizetype m_first = 0;
    qreal m_startX = 0;
    Qt::LayoutDirection m_startDirection = Qt::LeftToRight;
};

} // namespace quorvin
