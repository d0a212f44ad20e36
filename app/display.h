#pragma once

#include <functional>
#include <string>
#include <vector>

namespace quorvin {

// What the program settles before Qt starts: whether a window could be shown
// at all, and on which platforms to try.
struct DisplayChoice {
    // False when there is plainly nothing to show a window on.
    bool canTry = true;
    // Added to the command line Qt sees: the platforms to try, in order.
    std::vector<std::string> arguments;
    // Why no window can be shown, when canTry is false.
    std::string reason;
};

// What of the user's command line Qt is handed. Quorvin takes no command
// line, but Qt reads one of its own: files (-stylesheet, -qwindowicon,
// -platformpluginpath, the offscreen platform's configfile=), and switches
// that change the program (-reverse, -style, -qwindowgeometry,
// -qwindowtitle, -session, -display, plugin options such as windows:reverse).
// All of it is dropped but the one choice the start-up rule honours, which
// platform to show the window on: "-platform" (or "--platform") and the
// names after it, each cut at its first ":", so "wayland;xcb" stays and
// "windows:reverse" becomes "windows". As in Qt, the last one counts.
std::vector<std::string> platformArguments(const std::vector<std::string> &arguments);

// The names of the platform chosen in `arguments`, as Qt would read them;
// null when none is chosen.
const std::string *chosenPlatform(const std::vector<std::string> &arguments);

// Reads the environment through `variable`, which gives "" for an unset name.
// A platform the user chose (-platform, QT_QPA_PLATFORM) is honoured as it is.
DisplayChoice chooseDisplay(const std::vector<std::string> &arguments,
                            const std::function<std::string(const char *)> &variable);

// The one sentence the program prints when it cannot show its window.
std::string noWindowSentence(const std::string &reason);

} // namespace quorvin
