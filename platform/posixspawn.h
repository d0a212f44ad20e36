#pragma once

#include <string>
#include <vector>

namespace quorvin {

// Starts the program at exactly `program` with `arguments` after its name, no
// shell in between, detached: in a session of its own and not our child, so
// nothing waits for it and no zombie is left when it ends. An empty
// `workingFolder` keeps ours. False when it could not be started: no process,
// no such folder, or the program would not run.
bool startDetached(const std::string &program, const std::vector<std::string> &arguments,
                   const std::string &workingFolder = {});

} // namespace quorvin
