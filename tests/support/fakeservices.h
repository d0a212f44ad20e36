#pragma once

#include "tests/support/fakes.h"
#include "tests/support/memoryregistry.h"

namespace quorvin::testing {

// Every outside service at once, for the window tests: all record what the
// window asked of them, the registry starts empty and no desktop tool is found.
struct FakeServices {
    RecordingMessages messages;
    RecordingShell shell;
    RecordingPrograms programs;
    FakeFiles files;
    MemoryRegistry registry;
    FakeSysInfoTools sysInfoTools;

    Services services() { return {messages, shell, programs, files, registry, sysInfoTools}; }
};

} // namespace quorvin::testing
