// How the text boxes answer very long text; bench/textboxes runs it and
// explains the figures. Each measurement runs in a process of its own, so no
// state of one is left over for the next:
//
//   bench_textboxes field quorvin|bare FIELD SCRIPT N [only]
//   bench_textboxes build quorvin|bare SCRIPT N [only]
//   bench_textboxes compose SCRIPT N
//   bench_textboxes report < records
//
// The first three print records, one line a figure; "report" reads them all
// and prints the tables and which goals hold. "only" stops after the paste
// and the first key, or after Build Tags, without the other steps.
#include "app/application.h"
#include "longtext/drive.h"
#include "longtext/report.h"
#include "longtext/runs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: bench_textboxes field quorvin|bare FIELD SCRIPT N [only]\n"
                         "       bench_textboxes build quorvin|bare SCRIPT N [only]\n"
                         "       bench_textboxes compose SCRIPT N\n"
                         "       bench_textboxes report < records\n"
                         "SCRIPT is latin, word, rtl or mixed\n");
    return 2;
}

bench::Repetitions repetitionsFromEnvironment()
{
    bench::Repetitions repetitions;
    if (const int steps = qEnvironmentVariableIntValue("QUORVIN_BENCH_REPEAT"); steps > 0)
        repetitions.steps = repetitions.floors = steps;
    return repetitions;
}

int measure(const QStringList &arguments)
{
    const QString mode = arguments.value(1);
    const bool bare = arguments.value(2) == QLatin1String("bare");
    const auto script = bench::scriptNamed(arguments.value(mode == QLatin1String("compose") ? 2
                                                           : mode == QLatin1String("build") ? 3
                                                                                            : 4));
    if (!script)
        return usage();
    const bench::Repetitions repetitions = repetitionsFromEnvironment();
    const bool only = arguments.last() == QLatin1String("only");
    const qsizetype count = arguments.size() - (only ? 1 : 0);
    if (mode == QLatin1String("field") && count == 6)
        return bench::fieldRun(bare, arguments[3], *script, arguments[5].toLongLong(), only, repetitions);
    if (mode == QLatin1String("build") && count == 5)
        return bench::buildRun(bare, *script, arguments[4].toLongLong(), only, repetitions);
    if (mode == QLatin1String("compose") && arguments.size() == 4)
        return bench::composeRun(*script, arguments[3].toLongLong(), repetitions);
    return usage();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc == 2 && std::strcmp(argv[1], "report") == 0)
        return bench::report(std::cin, std::cout);
    // As the program runs.
    quorvin::returnFreedMemory();
    bench::BenchApplication application(argc, argv);
    quorvin::applyIdentity();
    const int result = measure(QApplication::arguments());
    std::fflush(stdout);
    // Tearing down windows that hold 10^8 characters takes longer than the
    // measurement did, and measures nothing.
    std::_Exit(result);
}
