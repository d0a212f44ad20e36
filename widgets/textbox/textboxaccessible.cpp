#include "widgets/textbox/textboxaccessible.h"

#include "widgets/textbox/textbox.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

namespace quorvin {
namespace {

using Span = TextBox::Span;

// A character, a word or a sentence is looked for in a stretch of the text
// around the offset asked about, widened while what holds the offset runs
// into its edge. A word or sentence longer than the widest stretch is told
// in part: a screen reader's question costs the same in a text of a million
// characters as in a short one.
// The first look is wide enough for most words and for most sentences, so
// a question about one reads the text around it once.
constexpr qsizetype firstReach = 64;
constexpr qsizetype firstSentenceReach = 512;
constexpr qsizetype widestReach = 4096;

// Qt's text interfaces count in int: a text longer than that is told as far
// as they can count.
int told(qsizetype offset)
{
    return static_cast<int>(qMin<qsizetype>(offset, INT_MAX));
}

// The boundaries of `type` in a stretch of text, both ends included,
// counted from its start.
std::vector<qsizetype> boundaries(const QString &stretch, QTextBoundaryFinder::BoundaryType type)
{
    QTextBoundaryFinder finder(type, stretch);
    std::vector<qsizetype> found{0};
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        found.push_back(at);
    return found;
}

// The item of `type` that holds the character at `offset`.
Span itemAt(const TextStore &text, QTextBoundaryFinder::BoundaryType type, qsizetype offset)
{
    const qsizetype length = text.length();
    const qsizetype first = type == QTextBoundaryFinder::Sentence ? firstSentenceReach : firstReach;
    for (qsizetype reach = first;; reach = qMin(widestReach, reach * 4)) {
        qsizetype from = qMax<qsizetype>(0, offset - reach);
        qsizetype to = qMin(length, offset + reach);
        // A character outside the Basic Multilingual Plane is never cut in two.
        if (from > 0 && QChar::isLowSurrogate(text.at(from)))
            --from;
        if (to < length && QChar::isHighSurrogate(text.at(to - 1)))
            ++to;
        const std::vector<qsizetype> found = boundaries(text.text(from, to), type);
        const auto after = std::upper_bound(found.begin(), found.end(), offset - from);
        const qsizetype start = from + *(after - 1);
        const qsizetype end = after == found.end() ? to : from + *after;
        const bool cut = (start == from && from > 0) || (end == to && to < length);
        if (!cut || reach >= widestReach)
            return {start, end};
    }
}

// The word that the blanks and line breaks before `position` follow, found
// no further back than `floor`; where there is none, nothing at `position`.
Span wordBehindBlanks(const TextStore &text, qsizetype position, qsizetype floor)
{
    const qsizetype limit = qMax(floor, position - widestReach);
    const QString before = text.text(limit, position);
    qsizetype end = position;
    while (end > limit && before.at(end - 1 - limit).isSpace())
        --end;
    if (end > floor && end > limit)
        return itemAt(text, QTextBoundaryFinder::Word, end - 1);
    return {position, position};
}

// The word at an offset. On a blank, a line break or the end of the text it
// is the word the blanks there follow in the same paragraph, as in Qt's
// plain text box: the caret after the last word of a line reads that word.
Span wordAt(const TextStore &text, Span paragraph, qsizetype offset)
{
    if (offset < text.length() && !QChar::isSpace(text.at(offset)))
        return itemAt(text, QTextBoundaryFinder::Word, offset);
    return wordBehindBlanks(text, offset, paragraph.start);
}

// The word before or after one, over blanks and line breaks.
Span wordBefore(const TextStore &text, Span word)
{
    return wordBehindBlanks(text, word.start, 0);
}

Span wordAfter(const TextStore &text, Span word)
{
    const qsizetype length = text.length();
    const qsizetype limit = qMin(length, word.end + widestReach);
    const QString after = text.text(word.end, limit);
    qsizetype start = word.end;
    while (start < limit && after.at(start - word.end).isSpace())
        ++start;
    if (start < length && start < limit)
        return itemAt(text, QTextBoundaryFinder::Word, start);
    return {word.end, word.end};
}

// A line or paragraph longer than the widest stretch is told a part at a
// time, each part a fixed stretch of it from its start: reading on meets
// each part once, and a question costs the same however long the line.
Span partOf(const TextStore &text, Span whole, qsizetype offset)
{
    if (whole.end - whole.start <= widestReach)
        return whole;
    // Where the parts meet, a character's two halves stay in one part.
    const auto boundary = [&](qsizetype part) {
        const qsizetype at = whole.start + part * widestReach;
        if (at <= whole.start || at >= whole.end)
            return qBound(whole.start, at, whole.end);
        return QChar::isLowSurrogate(text.at(at)) && QChar::isHighSurrogate(text.at(at - 1)) ? at + 1 : at;
    };
    const qsizetype lastPart = (whole.end - whole.start - 1) / widestReach;
    qsizetype part = qMin(lastPart, (offset - whole.start) / widestReach);
    if (part > 0 && offset < boundary(part))
        --part;
    return {boundary(part), part == lastPart ? whole.end : boundary(part + 1)};
}

// What Qt's text boxes tell of a font, with its family's special characters
// escaped as they do, and where a paragraph's text is set: a paragraph that
// runs right to left is set against the right edge, and said to be.
QString textAttributes(const QFont &font, Qt::LayoutDirection direction)
{
    QString attributes;
    QString family = font.families().value(0);
    if (!family.isEmpty()) {
        for (const QChar special : {u'\\', u':', u',', u'=', u';', u'"'})
            family.replace(special, QStringLiteral("\\") + special);
        attributes += QStringLiteral("font-family:\"%1\";").arg(family);
    }
    if (font.pointSize() > 0)
        attributes += QStringLiteral("font-size:%1pt;").arg(font.pointSize());
    attributes += QStringLiteral("font-weight:%1;").arg(font.weight() > QFont::Normal ? u"bold" : u"normal");
    const QFont::Style style = font.style();
    attributes += QStringLiteral("font-style:%1;")
                      .arg(style == QFont::StyleItalic ? u"italic" : style == QFont::StyleOblique ? u"oblique" : u"normal");
    if (font.underline())
        attributes += QStringLiteral("text-underline-style:solid;text-underline-type:single;");
    const bool rightToLeft = direction == Qt::RightToLeft;
    if (rightToLeft)
        attributes += QStringLiteral("writing-mode:rl;");
    attributes += QStringLiteral("text-position:baseline;text-align:%1;").arg(rightToLeft ? u"right" : u"left");
    return attributes;
}

class TextBoxAccessible : public QAccessibleWidget,
                          public QAccessibleTextInterface,
                          public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(TextBox *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.selectableText = true;
        state.multiLine = box()->inputMethodHints().testFlag(Qt::ImhMultiLine);
        return state;
    }

    QString text(QAccessible::Text which) const override
    {
        if (which == QAccessible::Value)
            return box()->text();
        return QAccessibleWidget::text(which);
    }

    void setText(QAccessible::Text which, const QString &text) override
    {
        if (which != QAccessible::Value) {
            QAccessibleWidget::setText(which, text);
            return;
        }
        box()->selectAll();
        box()->insert(text);
    }

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
        if (selectionIndex == 0 && box()->hasSelectedText()) {
            *startOffset = told(box()->selectionStart());
            *endOffset = told(box()->selectionEnd());
        }
    }

    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }

    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }

    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            box()->deselect();
    }

    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex == 0)
            box()->setSelection(startOffset, endOffset - startOffset);
    }

    int cursorPosition() const override { return told(box()->cursorPosition()); }

    void setCursorPosition(int position) override { box()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override { return store().text(startOffset, endOffset); }

    int characterCount() const override { return told(store().length()); }

    QRect characterRect(int offset) const override
    {
        const QRect rect = box()->characterRect(offset);
        return QRect(box()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        return told(box()->characterAt(box()->viewport()->mapFromGlobal(point)));
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        box()->setSelection(startIndex, endIndex - startIndex);
    }

    // One run for each paragraph and one for each line break, as Qt's plain
    // text box answers: never an empty one, which makes Orca drop the last
    // letter of every line it reads.
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        const qsizetype length = store().length();
        const qsizetype at = qMax<qsizetype>(0, qMin(normalized(offset), length - 1));
        const Span paragraph = box()->paragraphAt(at);
        const bool lineBreak = at == paragraph.end && paragraph.end < length;
        *startOffset = told(lineBreak ? paragraph.end : paragraph.start);
        *endOffset = told(lineBreak ? paragraph.end + 1 : paragraph.end);
        const TextStore &text = store();
        return textAttributes(box()->font(), text.paragraphDirection(text.paragraphAt(at)));
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        const TextStore &text = store();
        const Span at = itemAt(boundary, normalized(offset));
        Span before{0, 0};
        if (boundary == QAccessible::WordBoundary)
            before = wordBefore(text, at);
        else if (boundary != QAccessible::NoBoundary && at.start > 0)
            before = itemAt(boundary, at.start - 1);
        return answer(before, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        return answer(itemAt(boundary, normalized(offset)), startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        const TextStore &text = store();
        const qsizetype length = text.length();
        const Span at = itemAt(boundary, normalized(offset));
        Span after{length, length};
        if (boundary == QAccessible::WordBoundary)
            after = wordAfter(text, at);
        else if (boundary != QAccessible::NoBoundary && at.end < length)
            after = itemAt(boundary, at.end);
        return answer(after, startOffset, endOffset);
    }

    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }

    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }

    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        box()->setSelection(startOffset, endOffset - startOffset);
        box()->insert(text);
    }

private:
    TextBox *box() const { return static_cast<TextBox *>(widget()); }
    const TextStore &store() const { return box()->model().text(); }

    // Offsets as the text interfaces take them: -2 for the cursor, -1 for
    // the end of the text; any other outside the text is brought inside.
    qsizetype normalized(int offset) const
    {
        if (offset == -2)
            return box()->cursorPosition();
        const qsizetype length = store().length();
        return offset == -1 ? length : qBound(qsizetype(0), qsizetype(offset), length);
    }

    // The item of a kind that holds the character at `offset`; at the end
    // of the text the last one, but for a character, of which there is none.
    Span itemAt(QAccessible::TextBoundaryType boundary, qsizetype offset) const
    {
        const TextStore &text = store();
        const qsizetype length = text.length();
        switch (boundary) {
        case QAccessible::CharBoundary:
            if (offset == length)
                return {length, length};
            return quorvin::itemAt(text, QTextBoundaryFinder::Grapheme, offset);
        case QAccessible::WordBoundary:
            return wordAt(text, box()->paragraphAt(offset), offset);
        case QAccessible::SentenceBoundary:
            if (length == 0)
                return {0, 0};
            return quorvin::itemAt(text, QTextBoundaryFinder::Sentence, qMin(offset, length - 1));
        case QAccessible::LineBoundary:
            return partOf(text, box()->lineAt(offset), offset);
        case QAccessible::ParagraphBoundary: {
            const Span paragraph = box()->paragraphAt(offset);
            return partOf(text, {paragraph.start, paragraph.end < length ? paragraph.end + 1 : length}, offset);
        }
        case QAccessible::NoBoundary:
            break;
        }
        return {0, length};
    }

    QString answer(Span span, int *startOffset, int *endOffset) const
    {
        *startOffset = told(span.start);
        *endOffset = told(span.end);
        return store().text(span.start, span.end);
    }
};

QAccessibleInterface *textBoxFactory(const QString &, QObject *object)
{
    if (auto *box = qobject_cast<TextBox *>(object))
        return new TextBoxAccessible(box);
    return nullptr;
}

// What a change took out and put in, for a screen reader that listens;
// a text memory cannot hold a copy of is not told.
QString toldText(const TextFragment *fragment)
{
    if (!fragment)
        return QString();
    try {
        return fragment->toString();
    } catch (const std::bad_alloc &) {
        return QString();
    }
}

} // namespace

void announceChanges(TextBox *box)
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(textBoxFactory);
    QObject::connect(&box->model(), &EditModel::changed, box, [box](const TextChange &change) {
        // Only when a screen reader listens is anything copied out to tell it.
        if (!QAccessible::isActive())
            return;
        if (change.removed > 0) {
            QAccessibleTextRemoveEvent event(box, told(change.position), toldText(change.removedText));
            QAccessible::updateAccessibility(&event);
        }
        if (change.added > 0) {
            QAccessibleTextInsertEvent event(box, told(change.position), toldText(change.addedText));
            QAccessible::updateAccessibility(&event);
        }
        if (change.after.cursor != change.before.cursor) {
            QAccessibleTextCursorEvent event(box, told(change.after.cursor));
            QAccessible::updateAccessibility(&event);
        }
        if (change.after.start() != change.before.start() || change.after.end() != change.before.end()) {
            QAccessibleTextSelectionEvent event(box, told(change.after.start()), told(change.after.end()));
            QAccessible::updateAccessibility(&event);
        }
    });
}

} // namespace quorvin
