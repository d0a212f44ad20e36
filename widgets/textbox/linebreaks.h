#pragma once

#include <QString>


namespace quorvin {

// What a pasted or typed text becomes in a box. A line break is any of CR LF
// (one break, not two), CR, LF, VT, FF, NEL (U+0085), LS (U+2028) and PS
// (U+2029): the characters Unicode says always end a line.
enum class LineRule {
    // A single-line box holds one line, so each line break becomes one blank:
    // a title copied from a page that wrapped it comes back whole, and the box
    // shows exactly the text the block will carry.
    OneLine,
    // A multi-line box parts its lines with LF, whatever break came in.
    Lines,
};

bool isLineBreak(char16_t unit);

// The first line break in [begin, end), or end; an LF counts unless `lfKept`.
const char16_t *firstLineBreak(const char16_t *begin, const char16_t *end, bool lfKept);

// The text as the box keeps it. Returns the same string, unshared and
// uncopied, when it holds no line break to change.
QString applyLineRule(QString text, LineRule rule);

} // namespace quorvin
