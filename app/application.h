#pragma once

namespace quorvin {

// Name, version, icon and font of the program, shared by every window.
void applyIdentity();

// Windows that are still loaded when the event loop ends (after File > Exit)
// are destroyed without being asked.
void unloadAllWindows();

// False when a desktop program here could not show a window at all, so the
// program can say so instead of failing in the platform plugin.
bool displayAvailable();

} // namespace quorvin
