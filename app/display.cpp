#include "app/display.h"

namespace quorvin {

const std::string *chosenPlatform(const std::vector<std::string> &arguments)
{
    // Read as QGuiApplication reads it: the word after "-platform" is its
    // value whatever it looks like, and a "-platform" with nothing after it
    // chooses nothing. Qt reads "--platform" as "-platform", and
    // "-platform=name" not at all.
    const std::string *chosen = nullptr;
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-platform" || arguments[i] == "--platform")
            chosen = &arguments[++i];
    }
    return chosen;
}

std::vector<std::string> platformArguments(const std::vector<std::string> &arguments)
{
    const std::string *chosen = chosenPlatform(arguments);
    if (!chosen)
        return {};

    std::string names;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = chosen->find(';', start);
        const std::string entry = chosen->substr(start, end == std::string::npos ? std::string::npos : end - start);
        names += entry.substr(0, entry.find(':'));
        if (end == std::string::npos)
            break;
        names += ';';
        start = end + 1;
    }
    return {"-platform", names};
}

DisplayChoice chooseDisplay(const std::vector<std::string> &arguments,
                            const std::function<std::string(const char *)> &variable)
{
    if (chosenPlatform(arguments) || !variable("QT_QPA_PLATFORM").empty())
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
