#pragma once

#include "longtext/records.h"

#include <QString>

#include <functional>
#include <map>
#include <vector>

class QWidget;

namespace bench {

// A place in the text where the steps are tried: how the caret gets there,
// and the offset a screen reader asks about.
struct Place {
    QString name;
    std::function<void()> go;
    int offset = 0;
};

// The steps a user and a screen reader take in a box that holds a long
// text, each repeated and printed as a "step" record with its median.
class Suite {
public:
    Suite(const Context &context, QWidget *box, int repetitions);

    // One step, measured once, as the first of its kind (a key right after
    // a paste, the first End on a long line).
    void once(const QString &place, const QString &step, const std::function<void()> &action);

    // Typing, deleting, the line and page keys, clicks and the wheel at the
    // place, then every screen-reader question about its offset.
    void atPlace(const Place &place);

    // Ctrl+End and Ctrl+Home, back and forth.
    void textEnds();

private:
    void measure(const QString &place, const QString &step, const std::function<void()> &action);
    void readerQuestions(const Place &place);
    void print(const QString &place, const QString &step);
    void printAll(const QString &place);

    Context m_context;
    QWidget *m_box;
    int m_repetitions;
    std::map<std::pair<QString, QString>, std::vector<double>> m_samples;
    // How many of a step's samples began while the program was still busy.
    std::map<std::pair<QString, QString>, int> m_busy;
};

// Prints the longest event since the application last forgot it, and what
// was being done.
void recordLongestEvent(const Context &context);

} // namespace bench
