#pragma once

#include "platform/services.h"

namespace quorvin {

// Starts a program by its exact path with no shell in between, detached, so
// Quorvin neither waits for it nor keeps it as a child.
class PosixProgramStarter : public ProgramStarter {
public:
    bool startProgram(const std::u16string &path, const std::vector<std::u16string> &arguments) override;
};

} // namespace quorvin
