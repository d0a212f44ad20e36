#include "widgets/textbox/layoutcut.h"

#include "widgets/textbox/textstore.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace quorvin {
namespace {

// A cut between words is looked for as far as a few words, and so is one
// between letters; any cut at all as far as some thousands of characters,
// so that a long run of the other direction is laid out whole.
constexpr qsizetype cutReach = 256;
constexpr qsizetype farCutReach = 16384;
// How far the text is read to either side for a cut: the reach, and the
// stretch the search for a character's start may look at.
constexpr qsizetype readReach = farCutReach + cutReach + 256;
// How far around a cut no character of the other direction may stand for
// any two characters that do not join to do.
constexpr qsizetype quietReach = 64;

// An index never splits a character made of two UTF-16 units.
qsizetype pastSurrogate(QStringView text, qsizetype offset)
{
    if (offset > 0 && offset < text.size() && text[offset - 1].isHighSurrogate() && text[offset].isLowSurrogate())
        ++offset;
    return offset;
}

char32_t characterAt(QStringView text, qsizetype offset)
{
    const QChar unit = text[offset];
    if (unit.isHighSurrogate() && offset + 1 < text.size() && text[offset + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[offset + 1]);
    return unit.unicode();
}

// The character that ends at `offset`.
char32_t characterBefore(QStringView text, qsizetype offset)
{
    const QChar unit = text[offset - 1];
    if (unit.isLowSurrogate() && offset >= 2 && text[offset - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[offset - 2], unit);
    return unit.unicode();
}

// The first place at or after `offset` (at or before it, going back) where
// a character on the screen begins, so a cut never parts a letter from its
// accents.
qsizetype graphemeStart(QStringView text, qsizetype offset, bool forward)
{
    if (offset <= 0 || offset >= text.size())
        return offset;
    const qsizetype from = qMax<qsizetype>(0, offset - (forward ? 16 : 240));
    const qsizetype to = qMin(text.size(), offset + (forward ? 240 : 16));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.constData() + from, to - from);
    finder.setPosition(offset - from);
    if (finder.isAtBoundary())
        return offset;
    const qsizetype next = forward ? finder.toNextBoundary() : finder.toPreviousBoundary();
    // A cluster longer than the window is cut where the window ends, as the
    // end of the text would cut it.
    if (next < 0)
        return forward ? pastSurrogate(text, to) : qMax<qsizetype>(0, pastSurrogate(text, from));
    return from + next;
}

bool runsIn(char32_t character, Qt::LayoutDirection direction)
{
    const QChar::Direction own = QChar::direction(character);
    return direction == Qt::RightToLeft ? own == QChar::DirR || own == QChar::DirAL : own == QChar::DirL;
}

// Whether a character turns, or may turn, what stands near it the other way
// in a paragraph running left to right: a right-to-left letter, an Arabic
// number, or a mark that opens an embedding, override or isolate.
bool turnsRound(char16_t unit)
{
    // Nothing below Hebrew does; this is what keeps the test cheap.
    if (unit < 0x0590)
        return false;
    if (QChar::isSurrogate(unit))
        return true;
    switch (QChar::direction(char32_t(unit))) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirPDF:
    case QChar::DirRLI:
    case QChar::DirLRI:
    case QChar::DirFSI:
    case QChar::DirPDI:
    case QChar::DirNSM:
        return true;
    default:
        return false;
    }
}

// How cleanly the text can be cut at `at` (see layoutCut).
enum class Cut { No, BetweenLetters, BetweenWords };

Cut cutAt(QStringView text, qsizetype at, Qt::LayoutDirection direction)
{
    if (at <= 0 || at >= text.size() || text[at].isLowSurrogate())
        return Cut::No;
    const char32_t character = characterAt(text, at);
    if (!runsIn(character, direction))
        return Cut::No;
    const char32_t before = characterBefore(text, at);
    if (QChar::isSpace(before))
        return Cut::BetweenWords;
    if (runsIn(before, direction) && QChar::joiningType(before) == QChar::Joining_None
        && QChar::joiningType(character) == QChar::Joining_None)
        return Cut::BetweenLetters;
    return Cut::No;
}

// A text running left to right with nothing near the offset that could
// turn round is cut at the first blank or punctuation within a few words,
// else at the next character: a line of entities or digits has no letter
// of its own direction to cut before.
qsizetype quietCut(QStringView text, qsizetype offset, Qt::LayoutDirection direction, bool forward)
{
    if (direction != Qt::LeftToRight)
        return -1;
    const qsizetype near = forward ? qMin(text.size(), offset + cutReach) : qMax<qsizetype>(0, offset - cutReach);
    const qsizetype from = qMax<qsizetype>(0, qMin(offset, near) - quietReach);
    const qsizetype to = qMin(text.size(), qMax(offset, near) + quietReach);
    for (qsizetype i = from; i < to; ++i)
        if (turnsRound(text[i].unicode()))
            return -1;
    const qsizetype step = forward ? 1 : -1;
    for (qsizetype at = offset; at != near; at += step) {
        if (at <= 0 || at >= text.size())
            break;
        const char16_t before = text[at - 1].unicode();
        if (before < 0x80 && !QChar::isLetterOrNumber(before) && !QChar::isSpace(text[at].unicode()))
            return at;
    }
    return graphemeStart(text, offset, forward);
}

} // namespace

void layOutOneLine(QTextLayout &layout, Qt::LayoutDirection direction)
{
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // A blank at the end of a line takes room like any other character, so
    // the cursor after it stands where it is drawn.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

std::unique_ptr<QTextLayout> oneLineLayout(QStringView text, const QFont &font, Qt::LayoutDirection direction)
{
    auto layout = std::make_unique<QTextLayout>(text.toString(), font);
    layOutOneLine(*layout, direction);
    return layout;
}

qreal naturalWidth(QStringView text, const QFont &font, Qt::LayoutDirection direction)
{
    return oneLineLayout(text, font, direction)->lineAt(0).naturalTextWidth();
}

qsizetype layoutCut(QStringView text, qsizetype offset, Qt::LayoutDirection direction, bool forward)
{
    const qsizetype length = text.size();
    if (offset <= 0 || offset >= length)
        return qBound<qsizetype>(0, offset, length);
    const qsizetype step = forward ? 1 : -1;
    const qsizetype nearEnd = forward ? qMin(length, offset + cutReach) : qMax<qsizetype>(0, offset - cutReach);
    const qsizetype farEnd = forward ? qMin(length, offset + farCutReach) : qMax<qsizetype>(0, offset - farCutReach);
    qsizetype betweenLetters = -1;
    for (qsizetype at = offset; at != farEnd; at += step) {
        if (at == nearEnd) {
            if (betweenLetters >= 0)
                return betweenLetters;
            const qsizetype quiet = quietCut(text, offset, direction, forward);
            if (quiet >= 0)
                return quiet;
        }
        const Cut cut = cutAt(text, at, direction);
        if (cut == Cut::No)
            continue;
        // Past the first few words, the first cut of either kind will do.
        const bool pastTheFirstWords = forward ? at >= nearEnd : at <= nearEnd;
        if (cut == Cut::BetweenWords || pastTheFirstWords)
            return at;
        if (betweenLetters < 0)
            betweenLetters = at;
    }
    if (betweenLetters >= 0)
        return betweenLetters;
    // The text's own end cuts nothing.
    if (farEnd == 0 || farEnd == length)
        return farEnd;
    return graphemeStart(text, offset, forward);
}

qsizetype layoutCut(const TextStore &text, qsizetype position, qsizetype start, qsizetype end,
                    Qt::LayoutDirection direction, bool forward)
{
    // Nearly always a cut is found within a few words: a short stretch is
    // read first, and all the search can reach only when that found none
    // well inside it.
    constexpr qsizetype shortReach = 4 * cutReach;
    for (const qsizetype reach : {shortReach, readReach}) {
        const qsizetype from = qMax(start, position - reach);
        const qsizetype to = qMin(end, position + reach);
        const QString window = text.text(from, to);
        const qsizetype cut = from + layoutCut(window, position - from, direction, forward);
        const bool whole = from == start && to == end;
        if (reach == shortReach && !whole && qAbs(cut - position) > shortReach - cutReach)
            continue;
        // The window's own edges are no cuts unless they are the paragraph's.
        if ((cut == from && from > start) || (cut == to && to < end))
            return position;
        return cut;
    }
    return position;
}

std::vector<qsizetype> breakLines(const QString &text, const QFont &font, qreal width)
{
    std::vector<qsizetype> opportunities;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    for (qsizetype at = finder.toNextBoundary(); at >= 0; at = finder.toNextBoundary())
        opportunities.push_back(at);

    // An unbroken run longer than this cannot fit on a line; such a line is
    // broken anywhere at once, as Qt would after trying the whole run.
    const qsizetype giant = qMax<qsizetype>(64, static_cast<qsizetype>(std::ceil(width)));
    QTextLayout layout(text, font);
    QTextOption option;
    layout.setTextOption(option);
    std::vector<qsizetype> starts;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        const qsizetype start = line.textStart();
        const auto next = std::upper_bound(opportunities.begin(), opportunities.end(), start);
        const qsizetype run = (next == opportunities.end() ? text.size() : *next) - start;
        option.setWrapMode(run > giant ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        line.setLineWidth(width);
        starts.push_back(start);
    }
    layout.endLayout();
    return starts;
}

} // namespace quorvin
