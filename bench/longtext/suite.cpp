/*
 * Measures a box's user and screen-reader steps and prints each as a "step" record. Every step
 * goes through measure, which waits for the program to fall idle, counts a busy start if it never
 * does, then times the action with timeStep and files the milliseconds under its (place, step)
 * pair in m_samples. atPlace and textEnds repeat their steps in rounds until the repetition count
 * or the CPU budget runs out, then print every step of the place. readerQuestions times the
 * accessibility queries directly with cpuMs and keeps sampling them under a separate budget.
 */
#include "longtext/suite.h"

#include "longtext/drive.h"

#include <QAccessible>
#include <QWidget>

#include <algorithm>
#include <numeric>

namespace bench {
namespace {

// A place's repetitions stop early once its steps have taken this much CPU
// (after one round at least), so a box that takes seconds a step still
// finishes within the run's time.
constexpr double placeBudgetMs = 4000;
// Total CPU after which one screen-reader question stops being sampled, once it has at least one
// sample.
constexpr double questionBudgetMs = 1500;

// A pause this long means the program has nothing left to do; a program
// still busy after the cap is measured busy, and the step says so.
constexpr double idleBeforeStepMs = 5;
// Longest wait for that pause; settle returns with quiet false if the cap passes first.
constexpr double idleCapMs = 1000;

struct Question {
    const char *name;
    QAccessible::TextBoundaryType boundary;
};

// Five boundaries times the three askings below make fifteen question steps, named like
// "textAt.word".
constexpr Question boundaries[] = {
    {"char", QAccessible::CharBoundary},           {"word", QAccessible::WordBoundary},
    {"sentence", QAccessible::SentenceBoundary},   {"line", QAccessible::LineBoundary},
    {"paragraph", QAccessible::ParagraphBoundary},
};

using Ask = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;

// Pairs a step name with the accessibility query it calls through a member pointer.
struct Asking {
    const char *name;
    Ask ask;
};

constexpr Asking askings[] = {
    {"textAt", &QAccessibleTextInterface::textAtOffset},
    {"textBefore", &QAccessibleTextInterface::textBeforeOffset},
    {"textAfter", &QAccessibleTextInterface::textAfterOffset},
};

// Sum of all samples, 0.0 for an empty list, checked against the question budget.
double total(const std::vector<double> &values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

} // namespace

Suite::Suite(const Context &context, QWidget *box, int repetitions)
    : m_context(context), m_box(box), m_repetitions(repetitions)
{
}

void Suite::measure(const QString &place, const QString &step, const std::function<void()> &action)
{
    // Work the program does in the background between steps (laying out
    // lines ahead, say) would land in whichever step it falls into: each
    // step waits for a pause first. The longest event still sees that work.
    app()->setDoing(place + QStringLiteral("/before-") + step);
    // A busy start is counted but the sample is still taken and kept.
    if (!settle(idleBeforeStepMs, idleCapMs).quiet)
        ++m_busy[{place, step}];
    app()->setDoing(place + QLatin1Char('/') + step);
    m_samples[{place, step}].push_back(timeStep(action).ms);
}

// Later calls with the same pair add to its samples, and each call prints all of them again.
void Suite::once(const QString &place, const QString &step, const std::function<void()> &action)
{
    measure(place, step, action);
    print(place, step);
}

void Suite::atPlace(const Place &place)
{
    QWidget *box = m_box;
    const QString &at = place.name;
    // Two points apart, so two clicks never make a double click.
    const QPoint left(mouseTarget(box)->width() / 3, mouseTarget(box)->height() / 2);
    const QPoint right(2 * mouseTarget(box)->width() / 3, mouseTarget(box)->height() / 2);
    // The budget is checked before each round after the first: with rounds of 3000 ms CPU, round
    // two starts at 3000 < 4000 and round three does not start at 6000, so two rounds are taken.
    const double start = cpuMs();
    for (int round = 0; round < m_repetitions; ++round) {
        if (round > 0 && cpuMs() - start > placeBudgetMs)
            break;
        app()->setDoing(at + QStringLiteral("/going-there"));
        // Going there is timed but its time is not kept; it puts the caret back at the place,
        // since typing, End and Home have moved it.
        timeStep(place.go);
        measure(at, QStringLiteral("type"), [box] { typeCharacter(box, QLatin1Char('x')); });
        measure(at, QStringLiteral("Backspace"), [box] { key(box, Qt::Key_Backspace); });
        measure(at, QStringLiteral("End"), [box] { key(box, Qt::Key_End); });
        measure(at, QStringLiteral("Home"), [box] { key(box, Qt::Key_Home); });
        app()->setDoing(at + QStringLiteral("/going-there"));
        timeStep(place.go);
        measure(at, QStringLiteral("PgDn"), [box] { key(box, Qt::Key_PageDown); });
        measure(at, QStringLiteral("PgUp"), [box] { key(box, Qt::Key_PageUp); });
        measure(at, QStringLiteral("click"), [box, left] { click(box, left); });
        measure(at, QStringLiteral("wheel"), [box] { wheel(box, 1); });
        // The second click and wheel file under the same step names as the first, so each round
        // adds two samples to each of them.
        measure(at, QStringLiteral("click"), [box, right] { click(box, right); });
        measure(at, QStringLiteral("wheel"), [box] { wheel(box, -1); });
    }
    // Printed before the questions are asked, so only the user steps are printed here.
    printAll(at);
    app()->setDoing(at + QStringLiteral("/going-there"));
    // Puts the caret back at the place before the questions about its offset.
    timeStep(place.go);
    readerQuestions(place);
}

void Suite::readerQuestions(const Place &place)
{
    QAccessibleTextInterface *text = textOf(m_box);
    if (!text) {
        record("skip", m_context,
               {{QStringLiteral("what"), QStringLiteral("screen-reader")},
                {QStringLiteral("why"), QStringLiteral("no-text-interface")}});
        return;
    }
    const int offset = place.offset;
    const auto sample = [&](const QString &step, const std::function<void()> &question) {
        std::vector<double> &samples = m_samples[{place.name, step}];
        // Questions take microseconds, where one stray cache miss shows: more
        // samples steady their median.
        while (static_cast<int>(samples.size()) < 3 * m_repetitions &&
               (samples.empty() || total(samples) < questionBudgetMs)) {
            // No settle here: the question runs back to back, timed by CPU alone.
            const double start = cpuMs();
            question();
            samples.push_back(cpuMs() - start);
        }
        print(place.name, step);
    };
    for (const Asking &asking : askings) {
        for (const Question &question : boundaries) {
            sample(QStringLiteral("%1.%2").arg(QLatin1String(asking.name), QLatin1String(question.name)), [&] {
                int start = 0;
                int end = 0;
                // The answer and the boundaries are thrown away; only the time of the call is
                // kept.
                const QString answer = (text->*asking.ask)(offset, question.boundary, &start, &end);
                Q_UNUSED(answer);
            });
        }
    }
    sample(QStringLiteral("characterRect"), [&] {
        const QRect rect = text->characterRect(offset);
        Q_UNUSED(rect);
    });
}

void Suite::textEnds()
{
    QWidget *box = m_box;
    const QString at = QStringLiteral("text");
    const double start = cpuMs();
    // Each round ends on Ctrl+Home, so the caret is back at the start after the loop.
    for (int round = 0; round < m_repetitions; ++round) {
        if (round > 0 && cpuMs() - start > placeBudgetMs)
            break;
        measure(at, QStringLiteral("Ctrl+End"), [box] { key(box, Qt::Key_End, Qt::ControlModifier); });
        measure(at, QStringLiteral("Ctrl+Home"), [box] { key(box, Qt::Key_Home, Qt::ControlModifier); });
    }
    printAll(at);
}

void Suite::print(const QString &place, const QString &step)
{
    // Read through operator[], so a pair never measured gets an empty entry here, and in m_busy
    // below.
    const std::vector<double> &samples = m_samples[{place, step}];
    QStringList all;
    for (double sample : samples)
        all << number(sample);
    record("step", m_context,
           {{QStringLiteral("at"), place},
            {QStringLiteral("step"), step},
            {QStringLiteral("ms"), number(median(samples))},
            {QStringLiteral("samples"), all.join(QLatin1Char(','))},
            {QStringLiteral("busy"), QString::number(m_busy[{place, step}])}});
}

void Suite::printAll(const QString &place)
{
    // The map is ordered by the pair, so a place's steps print in order of step name.
    for (const auto &[key, samples] : m_samples)
        if (key.first == place)
            print(place, key.second);
}

void recordLongestEvent(const Context &context)
{
    // The longest event's CPU and wall time, with the setDoing label that was current during it.
    const BenchApplication::Longest &longest = app()->longest();
    record("event", context,
           {{QStringLiteral("ms"), number(longest.cpuMs)},
            {QStringLiteral("wall"), number(longest.wallMs)},
            {QStringLiteral("during"), longest.during}});
}

} // namespace bench
