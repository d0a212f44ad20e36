/*
 * Writes one figure per line to standard output, flushed at once: the kind, then the context's
 * box, field, script and n, then the given fields as key=value words. number formats values with
 * more decimals when they are small.
 */
#include "longtext/records.h"

#include <cstdio>

namespace bench {

void record(const char *kind, const Context &context, const Fields &fields)
{
    QString line = QString::fromLatin1(kind);
    const Fields identity = {{QStringLiteral("box"), context.box},
                             {QStringLiteral("field"), context.field},
                             {QStringLiteral("script"), context.script},
                             {QStringLiteral("n"), QString::number(context.n)}};
    // Words are parted by blanks, so a value never holds one.
    for (const Fields *part : {&identity, &fields})
        for (const auto &[key, value] : *part)
            line +=
                QLatin1Char(' ') + key + QLatin1Char('=') + QString(value).replace(QLatin1Char(' '), QLatin1Char('-'));
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString number(double value)
{
    // 3.14159 gives 3.1416 and 123.456 gives 123.46.
    return QString::number(value, 'f', value < 10 ? 4 : 2);
}

} // namespace bench
