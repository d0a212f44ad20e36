#pragma once

#include <QString>

#include <optional>

namespace bench {

// The kinds of text pasted into the fields. Each is one paragraph with no
// line break, the hardest shape for a text box: nothing cuts it short.
enum class Script {
    Latin, // words, commas and sentences
    Word,  // one word with no blank in it
    Rtl,   // Hebrew and Arabic words, right to left
    Mixed, // Latin and Hebrew words with numbers: a run of direction changes
};

constexpr Script allScripts[] = {Script::Latin, Script::Word, Script::Rtl, Script::Mixed};

const char *scriptName(Script script);
std::optional<Script> scriptNamed(const QString &name);

// `length` UTF-16 units of the script's text, the same on every call, so
// every process of a run pastes and composes the same characters.
QString makeText(Script script, qsizetype length);

} // namespace bench
