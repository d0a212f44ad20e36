#include "longtext/texts.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <cstring>

namespace bench {
namespace {

constexpr std::array<const char16_t *, 16> latinWords = {
    u"sailing", u"boats",  u"of",     u"the",  u"north", u"coast", u"harbour", u"lighthouse",
    u"tide",    u"charts", u"anchor", u"keel", u"and",   u"gulls", u"over",    u"stone",
};
constexpr std::array<const char16_t *, 8> hebrewWords = {
    u"שלום", u"עולם", u"ספר", u"בית", u"ים", u"חוף", u"סירה", u"מגדלור",
};
constexpr std::array<const char16_t *, 8> arabicWords = {
    u"سلام", u"عالم", u"كتاب", u"بيت", u"بحر", u"شاطئ", u"قارب", u"منارة",
};

// A fixed sequence, so the text is the same in every process.
class Dice {
public:
    unsigned roll(unsigned sides)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<unsigned>(m_state >> 33) % sides;
    }

private:
    std::uint64_t m_state = 20;
};

QString word(Script script, Dice &dice)
{
    switch (script) {
    case Script::Latin:
        return QString::fromUtf16(latinWords[dice.roll(latinWords.size())]);
    case Script::Rtl:
        return dice.roll(2) ? QString::fromUtf16(hebrewWords[dice.roll(hebrewWords.size())])
                            : QString::fromUtf16(arabicWords[dice.roll(arabicWords.size())]);
    case Script::Mixed:
        switch (dice.roll(3)) {
        case 0:
            return QString::fromUtf16(latinWords[dice.roll(latinWords.size())]);
        case 1:
            return QString::fromUtf16(hebrewWords[dice.roll(hebrewWords.size())]);
        default:
            return QString::number(dice.roll(100000));
        }
    case Script::Word:
        break;
    }
    return {};
}

// Sentences of 6 to 20 words, some parted by commas, the way a description
// or a list of keywords reads; a screen reader's words and sentences then
// have edges to find.
QString sentences(Script script, qsizetype length)
{
    Dice dice;
    QString text;
    text.reserve(length + 64);
    const QString comma = script == Script::Rtl ? QStringLiteral("، ") : QStringLiteral(", ");
    while (text.size() < length) {
        const unsigned words = 6 + dice.roll(15);
        for (unsigned i = 0; i < words; ++i) {
            text += word(script, dice);
            text += i + 1 == words ? QStringLiteral(". ") : dice.roll(4) == 0 ? comma : QStringLiteral(" ");
        }
    }
    return text;
}

// The alphabet over and over, so the glyphs vary as in a real word.
QString oneWord(qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(static_cast<char16_t>(u'a' + i % 26));
    return text;
}

// A tile of text repeated: a text of 10^8 characters is made in a moment,
// and a tile of this size still holds thousands of sentences.
constexpr qsizetype tileLength = 1 << 18;

} // namespace

const char *scriptName(Script script)
{
    switch (script) {
    case Script::Latin:
        return "latin";
    case Script::Word:
        return "word";
    case Script::Rtl:
        return "rtl";
    case Script::Mixed:
        return "mixed";
    }
    return "?";
}

std::optional<Script> scriptNamed(const QString &name)
{
    for (Script script : allScripts)
        if (name == QLatin1String(scriptName(script)))
            return script;
    return std::nullopt;
}

QString makeText(Script script, qsizetype length)
{
    if (script == Script::Word)
        return oneWord(length);
    const QString tile = sentences(script, qMin(length, tileLength));
    QString text(length, Qt::Uninitialized);
    for (qsizetype at = 0; at < length; at += tile.size()) {
        const qsizetype part = qMin(tile.size(), length - at);
        std::memcpy(text.data() + at, tile.constData(), part * sizeof(QChar));
    }
    return text;
}

} // namespace bench
