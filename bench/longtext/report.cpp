/*
 * Reads the lines many measuring processes printed and writes a plain-text report. Lines become
 * Records of a kind with key=value fields, and Run holds them along with the set of text sizes and
 * answers medians over processes for any kind and match. Each section prints its table and returns
 * a Curve, the worst ratio at each size with the case behind it. report gathers these Curves for
 * the two kinds of box into Figures and turns them into Goals. It ends with a curve table and a
 * summary that judge each goal on the non-bare box alone.
 */
#include "longtext/report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace bench {
namespace {

using Fields = std::map<std::string, std::string>;

struct Record {
    std::string kind;
    Fields fields;

    // A missing key reads as an empty string, so matching on it succeeds only against an empty
    // value.
    std::string operator[](const std::string &key) const
    {
        const auto found = fields.find(key);
        return found == fields.end() ? std::string() : found->second;
    }
    double number(const std::string &key) const
    {
        const std::string text = (*this)[key];
        // A missing or empty value gives NaN; text that is not a number reads as 0.
        return text.empty() ? NAN : std::strtod(text.c_str(), nullptr);
    }
    // A record without n gives 0, which Run leaves out of the sizes.
    long long n() const { return std::atoll((*this)["n"].c_str()); }
};

std::vector<Record> parse(std::istream &in)
{
    std::vector<Record> records;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Record record;
        if (!(words >> record.kind))
            continue;
        for (std::string word; words >> word;) {
            const auto equals = word.find('=');
            if (equals != std::string::npos)
                record.fields[word.substr(0, equals)] = word.substr(equals + 1);
        }
        // Blank lines and lines with no key=value word are dropped, and a key given twice keeps
        // its last value.
        if (!record.fields.empty())
            records.push_back(std::move(record));
    }
    return records;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return NAN;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

std::string format(const char *pattern, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// 10^k for a power of ten, else the number.
std::string sizeName(long long n)
{
    int power = 0;
    long long rest = n;
    // 1000000 strips six zeros down to 1 and gives 10^6; 2000 is left with 2 and stays 2000; 1 and
    // 0 have no power and print as plain numbers.
    while (rest >= 10 && rest % 10 == 0) {
        rest /= 10;
        ++power;
    }
    return rest == 1 && power > 0 ? "10^" + std::to_string(power) : std::to_string(n);
}

std::string ms(double value)
{
    if (std::isnan(value))
        return "-";
    // 0.05 gives 0.050 ms, 5 gives 5.00 ms, 250 gives 250.0 ms and 1500 gives 1500 ms.
    return format(value < 0.1 ? "%.3f ms" : value < 10 ? "%.2f ms" : value < 1000 ? "%.1f ms" : "%.0f ms", value);
}

std::string times(double ratio)
{
    if (std::isnan(ratio))
        return "-";
    // 2.5 gives 2.50x, 42 gives 42.0x and 150 gives 150x.
    return format(ratio < 10 ? "%.2fx" : ratio < 100 ? "%.1fx" : "%.0fx", ratio);
}

std::string pad(const std::string &text, size_t width)
{
    // Widths count characters, and the only non-ASCII output is none.
    return text.size() >= width ? text + " " : text + std::string(width - text.size(), ' ');
}

// The worst of a ratio over many cases, with the case it came from.
struct Worst {
    double ratio = NAN;
    std::string where;
    bool missing = false; // a case that should have been measured gave no answer
    std::string missingWhere;

    void see(double value, const std::string &at)
    {
        // NaN values are ignored, and on a tie the first case seen stays.
        if (!std::isnan(value) && (std::isnan(ratio) || value > ratio)) {
            ratio = value;
            where = at;
        }
    }
    void miss(const std::string &at)
    {
        // The first missing case seen is the one named.
        if (!missing)
            missingWhere = at;
        missing = true;
    }
    void take(const Worst &other)
    {
        // Merges another Worst: its ratio competes through see, and its miss, if it has one,
        // carries over.
        see(other.ratio, other.where);
        if (other.missing)
            miss(other.missingWhere);
    }
    // A case that gave no answer leaves the worst of the others a floor.
    std::string cell() const
    {
        if (missing)
            return std::isnan(ratio) ? "no answer" : ">" + times(ratio);
        return times(ratio);
    }
};

// Everything one run measured, by what it was measured in.
class Run {
public:
    explicit Run(std::vector<Record> records) : m_records(std::move(records))
    {
        for (const Record &record : m_records)
            if (record.n() > 0 && record["box"] != "composer")
                m_sizes.insert(record.n());
    }

    const std::set<long long> &sizes() const { return m_sizes; }
    // The smallest size, which step ratios are taken against. It is 0 only when there are no
    // sizes, and report stops before any section in that case.
    long long base() const { return m_sizes.empty() ? 0 : *m_sizes.begin(); }

    std::vector<const Record *> find(const std::string &kind, const Fields &match) const
    {
        std::vector<const Record *> found;
        for (const Record &record : m_records) {
            if (record.kind != kind)
                continue;
            bool all = true;
            // Every key of match must equal the record's value, so an empty match takes every
            // record of the kind.
            for (const auto &[key, value] : match)
                all = all && record[key] == value;
            if (all)
                found.push_back(&record);
        }
        return found;
    }

    // The median over processes of a figure.
    double figure(const std::string &kind, const Fields &match, const std::string &key = "ms") const
    {
        std::vector<double> values;
        for (const Record *record : find(kind, match))
            if (!std::isnan(record->number(key)))
                values.push_back(record->number(key));
        return median(values);
    }

    bool unanswered(const Fields &match) const { return !find("noanswer", match).empty(); }

    // The values a key takes among records of a kind.
    std::set<std::string> values(const std::string &kind, const std::string &key, const Fields &match = {}) const
    {
        std::set<std::string> found;
        for (const Record *record : find(kind, match))
            found.insert((*record)[key]);
        return found;
    }

private:
    std::vector<Record> m_records;
    std::set<long long> m_sizes;
};

// Fields in the order the window shows them, scripts in the order they are
// run; anything else after them.
std::vector<std::string> ordered(const std::set<std::string> &found, const std::vector<std::string> &order)
{
    std::vector<std::string> result;
    // With the field order, found {tags, txtTitle, zz} gives txtTitle, tags, then zz; unknown
    // names follow in the set's sorted order.
    for (const std::string &name : order)
        if (found.count(name))
            result.push_back(name);
    for (const std::string &name : found)
        if (std::find(order.begin(), order.end(), name) == order.end())
            result.push_back(name);
    return result;
}

std::vector<std::string> fieldOrder(const std::set<std::string> &found)
{
    return ordered(found, {"txtTitle", "txtKeyWords", "txtDescription", "txtAuthor", "tags"});
}

std::vector<std::string> scriptOrder(const std::set<std::string> &found)
{
    return ordered(found, {"latin", "word", "rtl", "mixed"});
}

Fields with(Fields fields, long long n)
{
    // Overwrites any n already in fields.
    fields["n"] = std::to_string(n);
    return fields;
}

void heading(std::ostream &out, const std::string &title)
{
    out << "\n== " << title << '\n';
}

void sizeColumns(std::ostream &out, const Run &run, const std::string &first, size_t width, size_t cell)
{
    out << pad(first, width);
    for (long long n : run.sizes())
        out << pad(sizeName(n), cell);
    out << '\n';
}

constexpr size_t nameWidth = 30;
constexpr size_t cellWidth = 19;

// ---- floors

void floors(std::ostream &out, const Run &run)
{
    heading(out, "Floors: median CPU time of the main thread");
    sizeColumns(out, run, "", nameWidth, cellWidth);
    for (const std::string &script : scriptOrder(run.values("copy", "script"))) {
        out << pad("copy, " + script, nameWidth);
        for (long long n : run.sizes())
            out << pad(ms(run.figure("copy", with({{"script", script}}, n))), cellWidth);
        out << '\n';
    }
    for (const std::string &script : scriptOrder(run.values("compose", "script"))) {
        out << pad("compose, " + script, nameWidth);
        for (long long n : run.sizes())
            out << pad(ms(run.figure("compose", with({{"script", script}}, n))), cellWidth);
        out << '\n';
    }
}

// ---- paste

constexpr long long goalFrom = 1000000;

Worst pasteCell(const Run &run, const Fields &at, long long n, std::string *cell)
{
    const Fields match = with(at, n);
    Worst worst;
    const std::string where = at.at("field") + " " + at.at("script") + " " + sizeName(n);
    const double paste = run.figure("paste", match);
    const double copy = run.figure("copy", match);
    const double length = run.figure("paste", match, "length");
    // With no paste figure, the cell reads "no answer" when a process reported none, "skipped"
    // when one recorded a skip, and is empty otherwise. Only a no-answer counts against the goal.
    if (std::isnan(paste)) {
        const bool none = run.unanswered(match);
        *cell = none ? "no answer" : run.find("skip", match).empty() ? "" : "skipped";
        if (none)
            worst.miss(where);
        return worst;
    }
    // The length read back through accessibility must equal n, so a short paste or an unknown
    // length of -1 is a miss rather than a ratio.
    if (length != static_cast<double>(n)) {
        *cell = "NOT WHOLE";
        worst.miss(where + " (not whole)");
        return worst;
    }
    worst.see(paste / copy, where);
    *cell = ms(paste) + " " + times(paste / copy);
    return worst;
}

// Worst ratio per size, for one kind of box.
using Curve = std::map<long long, Worst>;

Curve pastes(std::ostream &out, const Run &run, const std::string &box)
{
    Curve curve;
    const std::vector<std::string> fields = fieldOrder(run.values("copy", "field", {{"box", box}}));
    // A box with no copy records prints nothing and returns an empty curve.
    if (fields.empty())
        return curve;
    heading(
        out,
        box == "quorvin"
            ? "Paste with Ctrl+V until painted and answering: CPU ms, and x copy (goal <= 3x from 10^6)"
            : "Bare Qt boxes, the same paste (a line edit for single-line fields, a plain text box for multi-line)");
    sizeColumns(out, run, "", nameWidth, cellWidth);
    for (const std::string &field : fields) {
        for (const std::string &script : scriptOrder(run.values("copy", "script", {{"box", box}, {"field", field}}))) {
            out << pad(field + " " + script, nameWidth);
            for (long long n : run.sizes()) {
                std::string cell;
                // Each size's Worst gathers every field and script of this box.
                curve[n].take(pasteCell(run, {{"box", box}, {"field", field}, {"script", script}}, n, &cell));
                out << pad(cell, cellWidth);
            }
            out << '\n';
        }
    }
    bool busy = false;
    for (const Record *record : run.find("background", {{"box", box}})) {
        // Background work under 20 ms that fell quiet gets no line; anything longer, or still busy
        // when the steps began, is listed.
        if (record->number("ms") < 20 && (*record)["quiet"] == "yes")
            continue;
        if (!busy)
            out << "Work the program went on with after a paste (CPU ms until quiet):\n";
        busy = true;
        out << "  " << (*record)["field"] << ' ' << (*record)["script"] << ' ' << sizeName(record->n()) << ": "
            << ms(record->number("ms")) << ((*record)["quiet"] == "yes" ? "" : ", still busy when the steps began")
            << '\n';
    }
    return curve;
}

// ---- steps

// The steps' kinds, as the goals group them. A screen reader's questions are
// named "textAt.word" and so on.
bool isFirstKey(const std::string &step)
{
    return step == "first-key";
}

bool isReaderQuestion(const std::string &step)
{
    return step.find('.') != std::string::npos || step == "characterRect";
}

bool isKeyOrMouse(const std::string &step)
{
    // Covers every step except the first key and the reader questions, so an unknown step name
    // lands here.
    return !isFirstKey(step) && !isReaderQuestion(step);
}

bool isTagEnd(const std::string &step)
{
    return step == "End" || step == "End-first" || step == "Ctrl+End";
}

bool isOtherTagStep(const std::string &step)
{
    return !isTagEnd(step);
}

struct StepCurves {
    std::map<std::string, Curve> byStep; // worst over fields, scripts and places
    Curve missing;                       // where a process stopped before its steps were done
    int samples = 0;
    int busy = 0; // samples begun while the program had not fallen quiet
};

// Every step's median at each size against the same step at the smallest
// size, in the same field with the same text at the same place.
StepCurves steps(const Run &run, const std::string &box, bool tagWindow)
{
    StepCurves curves;
    const long long base = run.base();
    const Fields kind = tagWindow ? Fields{{"box", box}, {"field", "tags"}} : Fields{{"box", box}};
    std::map<std::string, std::map<long long, std::vector<double>>> samples;
    std::map<std::string, std::map<long long, int>> busy;
    for (const Record *record : run.find("step", kind)) {
        if (!tagWindow && (*record)["field"] == "tags")
            continue;
        const std::string key =
            (*record)["step"] + "|" + (*record)["field"] + "|" + (*record)["script"] + "|" + (*record)["at"];
        samples[key][record->n()].push_back(record->number("ms"));
        const std::string taken = (*record)["samples"];
        // samples holds a comma-separated list: "1.2,1.3,1.1" counts 3, and an empty value counts
        // 0.
        curves.samples += static_cast<int>(std::count(taken.begin(), taken.end(), ',')) + (taken.empty() ? 0 : 1);
        if (!std::isnan(record->number("busy"))) {
            busy[key][record->n()] += static_cast<int>(record->number("busy"));
            curves.busy += static_cast<int>(record->number("busy"));
        }
    }
    for (const auto &[key, bySize] : samples) {
        std::istringstream parts(key);
        std::string step, field, script, at;
        std::getline(parts, step, '|');
        std::getline(parts, field, '|');
        std::getline(parts, script, '|');
        std::getline(parts, at, '|');
        const auto baseline = bySize.find(base);
        // A series with nothing at the base size has no reference, so it yields no ratio at all.
        if (baseline == bySize.end())
            continue;
        // Base median 2 ms and a median of 5 ms at 10^6 give a ratio of 2.5; at the base size
        // itself the ratio is 1.
        const double reference = median(baseline->second);
        for (const auto &[n, values] : bySize) {
            const double value = median(values);
            const int busyAtN = busy[key][n];
            const std::string where = step + ", " + (tagWindow ? "" : field + " ") + script + " " + at + " " +
                                      sizeName(n) + ": " + ms(reference) + " -> " + ms(value) +
                                      (busyAtN > 0 ? " (" + std::to_string(busyAtN) + " begun busy)" : "");
            curves.byStep[step][n].see(value / reference, where);
        }
    }
    // A process that gave no answer left its steps unmeasured.
    for (const Record *record : run.find("noanswer", kind)) {
        if (!tagWindow && (*record)["field"] == "tags")
            continue;
        // Only no-answers whose what begins with "steps" are counted here.
        if ((*record)["what"].rfind("steps", 0) != 0)
            continue;
        curves.missing[record->n()].miss((*record)["field"] + " " + (*record)["script"] + " " + sizeName(record->n()) +
                                         ", stopped during the steps");
    }
    return curves;
}

void stepTable(std::ostream &out, const Run &run, const StepCurves &curves, const std::string &title)
{
    if (curves.byStep.empty())
        return;
    heading(out, title);
    sizeColumns(out, run, "step", nameWidth, 11);
    // The largest size; each row ends with its worst case there.
    const long long top = *run.sizes().rbegin();
    for (const auto &[step, curve] : curves.byStep) {
        out << pad(step, nameWidth);
        for (long long n : run.sizes()) {
            const auto found = curve.find(n);
            out << pad(found == curve.end() ? "-" : found->second.cell(), 11);
        }
        const auto largest = curve.find(top);
        if (largest != curve.end())
            out << "  " << largest->second.where;
        out << '\n';
    }
    // Printed only when some sample began busy; the count of samples is the total over all steps.
    if (curves.busy > 0)
        out << curves.busy << " of " << curves.samples
            << " samples began with the program still busy after a second's wait; they hold some of its background "
               "work\n";
}

// ---- Build Tags and memory

struct BuildCurves {
    Curve time;
    Curve peak;
    Curve settled;
};

BuildCurves builds(std::ostream &out, const Run &run, const std::string &box)
{
    BuildCurves curves;
    const std::vector<std::string> scripts = scriptOrder(run.values("build", "script", {{"box", box}}));
    if (scripts.empty())
        return curves;
    heading(out, box == "quorvin"
                     ? "Build Tags until the tag window has painted: CPU ms, x compose (goal <= 3x from 10^6); "
                       "memory peak and settled, x what must stay (goals 1.3x, 1.1x)"
                     : "Bare: the composer, then Qt's plain text box given the block, as the tag window's box");
    sizeColumns(out, run, "", nameWidth, 27);
    for (const std::string &script : scripts) {
        out << pad(script, nameWidth);
        std::string memoryLine = pad("  memory, peak / settled", nameWidth);
        for (long long n : run.sizes()) {
            const Fields match = with({{"box", box}, {"script", script}, {"field", "tags"}}, n);
            const std::string where = script + " " + sizeName(n);
            const double build = run.figure("build", match);
            const double compose = run.figure("compose", with({{"script", script}}, n));
            // A missing build marks time, peak and settled as misses together, but only when a
            // process reported no answer.
            if (std::isnan(build)) {
                const bool none = run.unanswered(match);
                if (none) {
                    curves.time[n].miss(where);
                    curves.peak[n].miss(where);
                    curves.settled[n].miss(where);
                }
                out << pad(none ? "no answer" : run.find("skip", match).empty() ? "-" : "skipped", 27);
                memoryLine += pad("", 27);
                continue;
            }
            curves.time[n].see(build / compose, where);
            out << pad(ms(build) + " " + times(build / compose), 27);
            // What must stay: the idle program, and two bytes a unit of the
            // four fields, the composer's lines and the block.
            const double units = run.figure("build", match, "fields") +
                                 run.figure("compose", with({{"script", script}}, n), "lines") +
                                 run.figure("compose", with({{"script", script}}, n), "block");
            // The value is in KiB, since the MiB shown divides it by 1024. Idle 50000 plus 3000000
            // units gives 50000 + 5859 = 55859, shown as "of 55 MiB", and a peak of 70000 is then
            // 1.25x.
            const double must = run.figure("build", match, "idle") + units * 2 / 1024;
            const double peak = run.figure("build", match, "peak") / must;
            const double settled = run.figure("build", match, "settled") / must;
            curves.peak[n].see(peak, where);
            curves.settled[n].see(settled, where);
            memoryLine += pad(times(peak) + " / " + times(settled) + format(" of %.0f MiB", must / 1024), 27);
        }
        out << '\n' << memoryLine << '\n';
    }
    return curves;
}

// ---- the longest event

Curve longestEvents(std::ostream &out, const Run &run, const std::string &box)
{
    Curve curve;
    for (const Record *record : run.find("event", {{"box", box}})) {
        const std::string where = (*record)["field"] + " " + (*record)["script"] + " " + sizeName(record->n()) +
                                  " during " + (*record)["during"] + format(" (wall %.0f ms)", record->number("wall"));
        // Here the Worst's ratio holds CPU milliseconds, not a ratio, and the largest event at
        // each size wins.
        curve[record->n()].see(record->number("ms"), where);
    }
    if (curve.empty())
        return curve;
    heading(out, box == "quorvin" ? "Longest event while keys, clicks and the wheel are at work: CPU ms (goal <= 50)"
                                  : "Bare Qt boxes, the longest event");
    for (long long n : run.sizes()) {
        const auto found = curve.find(n);
        if (found != curve.end())
            out << pad(sizeName(n), 8) << pad(ms(found->second.ratio), 12) << found->second.where << '\n';
    }
    return curve;
}

// ---- the curve and the summary

struct Goal {
    std::string name;
    Curve quorvin;
    Curve bare;
    // A ratio for x goals, or milliseconds when unit is ms.
    double limit;
    long long from; // the goal applies from this size on
    std::string unit = "x";
};

std::string limitText(const Goal &goal)
{
    // A limit of 3 gives "<= 3.0x", and 50 with unit ms gives "<= 50 ms".
    return goal.unit == "ms" ? format("<= %.0f ms", goal.limit) : format("<= %.1fx", goal.limit);
}

std::string cellOf(const Goal &goal, const Curve &curve, long long n)
{
    const auto found = curve.find(n);
    if (found == curve.end())
        return "-";
    if (goal.unit != "ms")
        return found->second.cell();
    const std::string value = format("%.1f", found->second.ratio);
    // ms goals show one decimal. A miss shows ">" before the worst seen, or "no answer" when
    // nothing was measured.
    return !found->second.missing ? value : std::isnan(found->second.ratio) ? "no answer" : ">" + value;
}

// "holds" when every size the goal applies to was measured and is within
// the limit.
std::string verdict(const Goal &goal, Worst *worst)
{
    bool measured = false;
    bool within = true;
    for (const auto &[n, cell] : goal.quorvin) {
        // Sizes below from neither count as measured nor feed the worst.
        if (n < goal.from)
            continue;
        measured = true;
        worst->take(cell);
        // A miss or a NaN at any size the goal applies to fails it, even when the other sizes are
        // within the limit.
        within = within && !cell.missing && !std::isnan(cell.ratio) && cell.ratio <= goal.limit;
    }
    return !measured ? "not measured" : within ? "holds" : "MISSED";
}

void curveTable(std::ostream &out, const Run &run, const std::vector<Goal> &goals)
{
    heading(out, "The curve: the worst over fields and scripts at each N (bare: Qt's own boxes)");
    out << pad("goal", 40);
    for (long long n : run.sizes())
        out << pad(sizeName(n), 11);
    out << pad("goal", 12) << "verdict\n";
    for (const Goal &goal : goals) {
        out << pad(goal.name, 40);
        for (long long n : run.sizes())
            out << pad(cellOf(goal, goal.quorvin, n), 11);
        Worst worst;
        // The star marks a goal that starts above the smallest size.
        out << pad(limitText(goal) + (goal.from > run.base() ? " *" : ""), 12) << verdict(goal, &worst) << '\n';
        // The bare row is printed for comparison only when the bare box has figures, and it is
        // never judged.
        if (!goal.bare.empty()) {
            out << pad("  bare Qt boxes", 40);
            for (long long n : run.sizes())
                out << pad(cellOf(goal, goal.bare, n), 11);
            out << '\n';
        }
    }
    out << "* from 10^6 on; below it the ratio is shown, but fixed costs rule it\n";
}

void summary(std::ostream &out, const std::vector<Goal> &goals)
{
    heading(out, "Summary: each goal's worst case over N, fields and scripts");
    for (const Goal &goal : goals) {
        Worst worst;
        const std::string held = verdict(goal, &worst);
        // Any miss reports "no answer" and names the first missing case, even when other sizes
        // gave ratios.
        const std::string value = worst.missing       ? "no answer"
                                  : goal.unit == "ms" ? ms(worst.ratio)
                                                      : times(worst.ratio);
        out << pad(goal.name, 40) << pad(value, 11) << pad(limitText(goal), 12) << pad(held, 14)
            << (worst.missing ? worst.missingWhere : worst.where) << '\n';
    }
}

void skipped(std::ostream &out, const Run &run)
{
    const std::vector<const Record *> skips = run.find("skip", {});
    const std::vector<const Record *> none = run.find("noanswer", {});
    if (skips.empty() && none.empty())
        return;
    heading(out, "Not measured");
    // Skips for one reason at one size are counted, not listed one by one.
    std::map<std::string, std::vector<std::string>> reasons;
    for (const Record *record : skips) {
        std::string why = (*record)["why"];
        // record() turned blanks into dashes; this turns them back for reading.
        std::replace(why.begin(), why.end(), '-', ' ');
        // Two skips with the same box, size, what and why print as one line that lists both field
        // and script pairs.
        reasons[(*record)["box"] + " " + sizeName(record->n()) + ": " + (*record)["what"] + " skipped, " + why]
            .push_back((*record)["field"] + " " + (*record)["script"]);
    }
    for (const auto &[reason, cases] : reasons) {
        out << "  " << reason << " (";
        for (size_t i = 0; i < cases.size(); ++i)
            out << (i ? ", " : "") << cases[i];
        out << ")\n";
    }
    for (const Record *record : none)
        out << "  " << (*record)["box"] << ' ' << (*record)["field"] << ' ' << (*record)["script"] << ' '
            << sizeName(record->n()) << ": no answer (" << (*record)["what"] << ")" << '\n';
}

// What one kind of box was measured to do, size by size.
struct Figures {
    Curve paste;
    StepCurves fieldSteps;
    BuildCurves build;
    StepCurves tagSteps;
    Curve events;
};

Curve only(const StepCurves &curves, bool (*pick)(const std::string &))
{
    // Starts from the processes that stopped during their steps, so every step goal of that window
    // misses at those sizes.
    Curve curve = curves.missing;
    for (const auto &[step, byN] : curves.byStep)
        if (pick(step))
            for (const auto &[n, worst] : byN)
                curve[n].take(worst);
    return curve;
}

} // namespace

int report(std::istream &records, std::ostream &out)
{
    const Run run(parse(records));
    // With no positive sizes, only this line is printed and the status is 1.
    if (run.sizes().empty()) {
        out << "No figures were measured.\n";
        return 1;
    }
    floors(out, run);
    // Each section for Quorvin's boxes, then for Qt's beside them.
    const std::vector<std::string> boxes = {"quorvin", "bare"};
    std::map<std::string, Figures> figures;
    for (const std::string &box : boxes)
        figures[box].paste = pastes(out, run, box);
    for (const std::string &box : boxes) {
        figures[box].fieldSteps = steps(run, box, false);
        stepTable(out, run, figures[box].fieldSteps,
                  box == "bare" ? "Bare Qt boxes, the same steps"
                                : "Steps in the fields: median at N / the same step at " + sizeName(run.base()) +
                                      " (worst over fields, scripts, places; goal <= 2x); the worst case at the "
                                      "largest N");
    }
    for (const std::string &box : boxes)
        figures[box].build = builds(out, run, box);
    // Tag-window steps are gathered for both boxes, but only the non-bare box gets a table; the
    // bare figures feed the goals' comparison rows.
    for (const std::string &box : boxes)
        figures[box].tagSteps = steps(run, box, true);
    stepTable(out, run, figures["quorvin"].tagSteps,
              "Steps in the tag window, on the keywords line: median at N / the same at " + sizeName(run.base()) +
                  " (goal <= 2x)");
    for (const std::string &box : boxes)
        figures[box].events = longestEvents(out, run, box);
    skipped(out, run);

    const Figures &quorvin = figures["quorvin"];
    const Figures &bare = figures["bare"];
    // Paste and Build Tags are judged from 10^6 on. Every other goal is judged from the smallest
    // size, since its figure is either a ratio to the base size or an absolute limit.
    const std::vector<Goal> goals = {
        {"Paste / copy", quorvin.paste, bare.paste, 3, goalFrom},
        {"First key after a paste / at base N", only(quorvin.fieldSteps, isFirstKey), only(bare.fieldSteps, isFirstKey),
         2, 0},
        {"Keys, clicks, wheel / at base N", only(quorvin.fieldSteps, isKeyOrMouse), only(bare.fieldSteps, isKeyOrMouse),
         2, 0},
        {"Screen-reader queries / at base N", only(quorvin.fieldSteps, isReaderQuestion),
         only(bare.fieldSteps, isReaderQuestion), 2, 0},
        {"Build Tags / compose", quorvin.build.time, bare.build.time, 3, goalFrom},
        {"Tag window End, Ctrl+End / at base N", only(quorvin.tagSteps, isTagEnd), only(bare.tagSteps, isTagEnd), 2, 0},
        {"Tag window, other steps / at base N", only(quorvin.tagSteps, isOtherTagStep),
         only(bare.tagSteps, isOtherTagStep), 2, 0},
        {"Memory peak / must stay", quorvin.build.peak, bare.build.peak, 1.3, 0},
        {"Memory settled / must stay", quorvin.build.settled, bare.build.settled, 1.1, 0},
        {"Longest event (CPU ms)", quorvin.events, bare.events, 50, 0, "ms"},
    };
    curveTable(out, run, goals);
    summary(out, goals);
    return 0;
}

} // namespace bench
