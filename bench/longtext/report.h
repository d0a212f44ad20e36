#pragma once

#include <iosfwd>

namespace bench {

// Reads the records of a whole run and prints the tables: each goal's ratio
// against its floor for every N, and which goals hold.
int report(std::istream &records, std::ostream &out);

} // namespace bench
