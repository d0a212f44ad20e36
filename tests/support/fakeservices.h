#pragma once

#include "tests/support/fakes.h"
#include "platform/memoryregistry.h"

namespace quorvin::testing {

// Every outside service at once, for the window tests: all record what the
// window asked of them, and the registry starts empty.
struct FakeServices {
    RecordingMessages messages;
    RecordingShell shell;
    RecordingPrograms programs;
    FakeFiles files;
    MemoryRegistry registry;

    Services services() { return {messages, shell, programs, files, registry}; }
};

} // namespace quorvin::testing
