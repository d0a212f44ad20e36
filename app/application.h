#pragma once

namespace quorvin {

// Name, version, icon and font of the program, shared by every window.
void applyIdentity();

// Memory given back to the system once freed, however long the texts that
// come and go (a Build Tags makes copies of all four fields for a moment).
void returnFreedMemory();

// Windows that are still loaded when the event loop ends (after File > Exit)
// are destroyed without being asked.
void unloadAllWindows();

} // namespace quorvin
