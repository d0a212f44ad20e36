#pragma once

namespace quorvin {

// Name, version, icon and font of the program, shared by every window.
void applyIdentity();

// Windows that are still loaded when the event loop ends (after File > Exit)
// are destroyed without being asked.
void unloadAllWindows();

} // namespace quorvin
