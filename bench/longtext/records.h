#pragma once

// What a measuring process prints: one line a figure, a kind and then
// key=value words, so the report can put together what many processes
// measured. A process that is stopped part way has printed what it finished.

#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

namespace bench {

// Who was measured: the kind of box, the field, the text and its length.
struct Context {
    QString box;
    QString field;
    QString script;
    qint64 n = 0;
};

using Fields = std::vector<std::pair<QString, QString>>;

void record(const char *kind, const Context &context, const Fields &fields);

QString number(double value);

} // namespace bench
