#pragma once

#include "longtext/texts.h"

#include <QString>

namespace bench {

// How often each repeated step is taken (medians of these).
struct Repetitions {
    int steps = 5;
    int floors = 5;
};

// One field, fresh: its text pasted with Ctrl+V, the first key after it,
// then every step of the suite (unless `pasteOnly`). `bare` gives Qt's own
// box of the field's kind, size and face in its place.
int fieldRun(bool bare, const QString &field, Script script, qint64 n, bool pasteOnly, Repetitions repetitions);

// Build Tags with the script's text of `n` characters in each field: until
// the tag window has painted, the memory at its peak and once settled, then
// the steps in the tag window (unless `buildOnly`). `bare` gives Qt's plain
// text box the block instead, as the tag window's box.
int buildRun(bool bare, Script script, qint64 n, bool buildOnly, Repetitions repetitions);

// The compose floor: the composer alone building the block of the same four
// texts into fresh buffers.
int composeRun(Script script, qint64 n, Repetitions repetitions);

} // namespace bench
