#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvin {

// The exact path of the program `name` in the first folder of `searchPath`
// (folders parted by ':', as in PATH) that holds it as an executable normal
// file. Only absolute folders are searched: an empty or relative entry would
// let the current folder decide what runs.
std::optional<std::string> findOnPath(std::string_view name, std::string_view searchPath);

// PATH as the program was started with it; "" when it is not set, so that
// nothing is found rather than some folder chosen here.
std::string searchPathOfEnvironment();

} // namespace quorvin
