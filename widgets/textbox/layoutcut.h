#pragma once

#include <QFont>
#include <QStringView>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace quorvin {

class TextStore;

// Lays a layout's text out as one unwrapped line, ready to draw: every line
// the box shows or measures is made this way.
void layOutOneLine(QTextLayout &layout, Qt::LayoutDirection direction = Qt::LeftToRight);
std::unique_ptr<QTextLayout> oneLineLayout(QStringView text, const QFont &font,
                                           Qt::LayoutDirection direction = Qt::LeftToRight);
qreal naturalWidth(QStringView text, const QFont &font, Qt::LayoutDirection direction);

// A place near `offset` (at or after it, or at or before it) where a
// paragraph running in `direction` can be cut in two stretches that, laid
// out apart and put side by side, look as the whole does: a word of the
// paragraph's own direction starts there after a blank, so no letters that
// join are parted and no run of the other direction is split (which would
// turn its pieces round). Failing that, two letters of that direction that
// do not join meet there; or, where nothing of the other direction is near,
// any two characters that do not join. A run of the other direction is kept
// whole up to some thousands of characters; past that, or in one long word
// of joining letters, the cut is where the next character on the screen
// begins.
qsizetype layoutCut(QStringView text, qsizetype offset, Qt::LayoutDirection direction, bool forward);

// The same in a paragraph [start, end) of a store, reading only the
// stretch around `position` that the search can reach.
qsizetype layoutCut(const TextStore &text, qsizetype position, qsizetype start, qsizetype end,
                    Qt::LayoutDirection direction, bool forward);

// Where lines start when `text`, which starts a line, is broken at `width`
// as Qt breaks a paragraph: at word boundaries, a word too long for a line
// broken anywhere. Offsets are from the text's start; the first is 0.
std::vector<qsizetype> breakLines(const QString &text, const QFont &font, qreal width);

} // namespace quorvin
