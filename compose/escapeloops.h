#pragma once

// Inside the composer only (and its tests): the interchangeable loops that
// escape a text. Each processor runs the fastest loop it can; the tests hold
// every loop that this build and this processor can run to the same output.
#include "compose/markup.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quorvin::escape {

// Room a loop wants free beyond what plain text would take: a loop stores
// whole vectors and eight-unit pieces past the last unit that counts, and it
// stops to let the output grow before an escape could reach past the end.
inline constexpr std::size_t slack = 64;

struct Progress {
    const char16_t *in;
    char16_t *out;
};

// Escapes from `in` towards `inEnd`, writing at `out`. It stops early, with
// what it has done, once the room left before `outEnd` falls below the input
// left plus `slack`; the caller then grows the output and calls it again.
using Loop = Progress (*)(const char16_t *in, const char16_t *inEnd, char16_t *out, char16_t *outEnd,
                          MarkupContext context);

struct Path {
    const char *name;
    Loop loop;
};

// Every loop this build holds that this processor can run, the portable one
// first and the fastest last. The composer runs only the last (fastestLoop);
// the whole list is for the tests, which hold each loop to the same output.
std::vector<Path> availablePaths();

Loop fastestLoop();

// Makes `line` at least `size` units long, keeping its first `keep` units.
// Where it needs more memory it takes a quarter more than before at least,
// so that growing again and again stays linear in time, and no more than
// asked beyond that, so that a line's memory stays close to its length.
void growTo(std::u16string &line, std::size_t keep, std::size_t size);

// Writes `text`, escaped by `loop`, into `line` from position `at`, over
// whatever stands there, and grows `line` as needed. Returns the position
// after the last unit written; what stands from there on is scratch.
std::size_t writeEscaped(Loop loop, std::u16string &line, std::size_t at, std::u16string_view text,
                         MarkupContext context);

} // namespace quorvin::escape
