#include "widgets/textbox/textboxaccessible.h"

#include "widgets/textbox/textbox.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace quorvin {
namespace {

using Span = TextBox::Span;

// A character, a word or a sentence is looked for in a stretch of the text
// around the offset asked about, widened while what holds the offset runs
// into its edge. A word or sentence longer than the widest stretch is told
// in part: a screen reader's question costs the same in a text of a million
// characters as in a short one.
constexpr int firstReach = 64;
constexpr int widestReach = 16384;

// The boundaries of `type` in text[from, to), both ends included, counted
// from `from`.
std::vector<int> boundaries(const QString &text, QTextBoundaryFinder::BoundaryType type, int from, int to)
{
    QTextBoundaryFinder finder(type, text.constData() + from, to - from);
    std::vector<int> found{0};
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary())
        found.push_back(static_cast<int>(at));
    return found;
}

// The item of `type` that holds the character at `offset`.
Span itemAt(const QString &text, QTextBoundaryFinder::BoundaryType type, int offset)
{
    const auto length = static_cast<int>(text.size());
    for (int reach = firstReach;; reach *= 4) {
        int from = qMax(0, offset - reach);
        int to = qMin(length, offset + reach);
        // A character outside the Basic Multilingual Plane is never cut in two.
        if (from > 0 && text.at(from).isLowSurrogate())
            --from;
        if (to < length && text.at(to - 1).isHighSurrogate())
            ++to;
        const std::vector<int> found = boundaries(text, type, from, to);
        const auto after = std::upper_bound(found.begin(), found.end(), offset - from);
        const int start = from + *(after - 1);
        const int end = after == found.end() ? to : from + *after;
        const bool cut = (start == from && from > 0) || (end == to && to < length);
        if (!cut || reach >= widestReach)
            return {start, end};
    }
}

bool isBlank(const QString &text, int offset)
{
    return text.at(offset).isSpace();
}

// The word that the blanks and line breaks before `position` follow, found
// no further back than `floor`; where there is none, nothing at `position`.
Span wordBehindBlanks(const QString &text, int position, int floor)
{
    const int limit = qMax(floor, position - widestReach);
    int end = position;
    while (end > limit && isBlank(text, end - 1))
        --end;
    if (end > floor && !isBlank(text, end - 1))
        return itemAt(text, QTextBoundaryFinder::Word, end - 1);
    return {position, position};
}

// The word at an offset. On a blank, a line break or the end of the text it
// is the word the blanks there follow in the same paragraph, as in Qt's
// plain text box: the caret after the last word of a line reads that word.
Span wordAt(const QString &text, Span paragraph, int offset)
{
    if (offset < text.size() && !isBlank(text, offset))
        return itemAt(text, QTextBoundaryFinder::Word, offset);
    return wordBehindBlanks(text, offset, paragraph.start);
}

// The word before or after one, over blanks and line breaks.
Span wordBefore(const QString &text, Span word)
{
    return wordBehindBlanks(text, word.start, 0);
}

Span wordAfter(const QString &text, Span word)
{
    const auto length = static_cast<int>(text.size());
    const int limit = qMin(length, word.end + widestReach);
    int start = word.end;
    while (start < limit && isBlank(text, start))
        ++start;
    if (start < length && !isBlank(text, start))
        return itemAt(text, QTextBoundaryFinder::Word, start);
    return {word.end, word.end};
}

// What Qt's text boxes tell of a font, with its family's special characters
// escaped as they do.
QString fontAttributes(const QFont &font)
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
    attributes += QStringLiteral("text-position:baseline;text-align:left;");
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
        state.multiLine = !box()->isSingleLine();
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
            *startOffset = box()->selectionStart();
            *endOffset = box()->selectionEnd();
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

    int cursorPosition() const override { return box()->cursorPosition(); }

    void setCursorPosition(int position) override { box()->setCursorPosition(position); }

    QString text(int startOffset, int endOffset) const override
    {
        return box()->text().mid(startOffset, endOffset - startOffset);
    }

    int characterCount() const override { return static_cast<int>(box()->text().size()); }

    QRect characterRect(int offset) const override
    {
        const QRect rect = box()->characterRect(offset);
        return QRect(box()->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }

    int offsetAtPoint(const QPoint &point) const override
    {
        return box()->positionAt(box()->viewport()->mapFromGlobal(point));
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
        const int length = characterCount();
        offset = qMax(0, qMin(normalized(offset), length - 1));
        const Span paragraph = box()->paragraphAt(offset);
        const bool lineBreak = offset == paragraph.end && paragraph.end < length;
        *startOffset = lineBreak ? paragraph.end : paragraph.start;
        *endOffset = lineBreak ? paragraph.end + 1 : paragraph.end;
        return fontAttributes(box()->font());
    }

    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                             int *endOffset) const override
    {
        const QString text = box()->text();
        const Span at = itemAt(text, boundary, normalized(offset));
        Span before{0, 0};
        if (boundary == QAccessible::WordBoundary)
            before = wordBefore(text, at);
        else if (boundary != QAccessible::NoBoundary && at.start > 0)
            before = itemAt(text, boundary, at.start - 1);
        return answer(text, before, startOffset, endOffset);
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                         int *endOffset) const override
    {
        const QString text = box()->text();
        return answer(text, itemAt(text, boundary, normalized(offset)), startOffset, endOffset);
    }

    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int *startOffset,
                            int *endOffset) const override
    {
        const QString text = box()->text();
        const auto length = static_cast<int>(text.size());
        const Span at = itemAt(text, boundary, normalized(offset));
        Span after{length, length};
        if (boundary == QAccessible::WordBoundary)
            after = wordAfter(text, at);
        else if (boundary != QAccessible::NoBoundary && at.end < length)
            after = itemAt(text, boundary, at.end);
        return answer(text, after, startOffset, endOffset);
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

    // Offsets as the text interfaces take them: -2 for the cursor, -1 for
    // the end of the text; any other outside the text is brought inside.
    int normalized(int offset) const
    {
        if (offset == -2)
            return cursorPosition();
        const int length = characterCount();
        return offset == -1 ? length : qBound(0, offset, length);
    }

    // The item of a kind that holds the character at `offset`; at the end
    // of the text the last one, but for a character, of which there is none.
    Span itemAt(const QString &text, QAccessible::TextBoundaryType boundary, int offset) const
    {
        const auto length = static_cast<int>(text.size());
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
            return box()->lineAt(offset);
        case QAccessible::ParagraphBoundary: {
            const Span paragraph = box()->paragraphAt(offset);
            return {paragraph.start, paragraph.end < length ? paragraph.end + 1 : length};
        }
        case QAccessible::NoBoundary:
            break;
        }
        return {0, length};
    }

    static QString answer(const QString &text, Span span, int *startOffset, int *endOffset)
    {
        *startOffset = span.start;
        *endOffset = span.end;
        return text.mid(span.start, span.end - span.start);
    }
};

QAccessibleInterface *textBoxFactory(const QString &, QObject *object)
{
    if (auto *box = qobject_cast<TextBox *>(object))
        return new TextBoxAccessible(box);
    return nullptr;
}

} // namespace

void installTextBoxAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(textBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace quorvin
