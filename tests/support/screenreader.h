#pragma once

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace quorvin::testing {

// The lines of a text box as a screen reader reads them, one after the
// other, each without the line break it ends with.
inline QStringList linesAsRead(QWidget *box)
{
    QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(box)->textInterface();
    const int length = text->characterCount();
    const auto withoutBreak = [](const QString &line) { return line.endsWith(u'\n') ? line.chopped(1) : line; };
    int start = 0;
    int end = 0;
    QStringList lines{withoutBreak(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end))};
    while (end < length) {
        const int reached = end;
        const QString line = text->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
        // Lines that do not follow on leave the rest unread, as a reader would.
        if (end <= reached)
            break;
        lines << withoutBreak(line);
    }
    // After a last line break comes an empty line.
    int lastStart = 0;
    int lastEnd = 0;
    const QString last = text->textAtOffset(length, QAccessible::LineBoundary, &lastStart, &lastEnd);
    if (lastStart != start)
        lines << last;
    return lines;
}

} // namespace quorvin::testing
