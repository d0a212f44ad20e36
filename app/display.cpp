#include "app/display.h"

#include <algorithm>

namespace quorvin {

DisplayChoice chooseDisplay(const std::vector<std::string> &arguments,
                            const std::function<std::string(const char *)> &variable)
{
    // Qt reads "--platform" as "-platform", and "-platform=name" not at all.
    const bool platformChosen =
        std::any_of(arguments.begin(), arguments.end(),
                    [](const std::string &argument) { return argument == "-platform" || argument == "--platform"; });
    if (platformChosen || !variable("QT_QPA_PLATFORM").empty())
        return {};

#if defined(__unix__) && !defined(__APPLE__)
    const bool wayland = !variable("WAYLAND_DISPLAY").empty();
    const bool x11 = !variable("DISPLAY").empty();
    if (wayland) {
        // Wayland first; a desktop that also runs XWayland is still reached
        // through X11 when Qt's Wayland plugin is not installed.
        return {true, {"-platform", x11 ? "wayland;xcb" : "wayland"}, {}};
    }
    if (!x11)
        return {false, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"};
#endif
    return {};
}

std::string noWindowSentence(const std::string &reason)
{
    return "quorvin cannot show its window: " + reason +
           "; start it from a desktop session, or on a virtual screen with xvfb-run.";
}

} // namespace quorvin
