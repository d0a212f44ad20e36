#include "platform/desktopsysinfotools.h"

#include "platform/pathsearch.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <vector>

namespace quorvin {

namespace {

struct Tool {
    std::string_view program;
    std::vector<std::u16string> arguments;
    // The desktops it belongs to, as XDG_CURRENT_DESKTOP names them.
    std::vector<std::string_view> desktops;
};

const std::vector<Tool> &tools()
{
    static const std::vector<Tool> known{
        {"kinfocenter", {}, {"KDE"}},
        {"gnome-control-center", {u"info-overview"}, {"GNOME"}},
        {"hardinfo", {}, {}},
    };
    return known;
}

// Where the desktop has no tool of its own: HardInfo belongs to no desktop,
// so it goes before a tool that brings another desktop's look along. GNOME
// Settings is not among them, as it exits at once under any other desktop.
constexpr std::string_view fallbackOrder[] = {"hardinfo", "kinfocenter"};

// Sessions spell the same desktop differently ("GNOME", "gnome"); GNOME
// Settings ignores the case of the letters when it checks, and so do we.
bool sameName(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

std::vector<const Tool *> candidates(std::string_view desktops)
{
    std::vector<const Tool *> order;
    const auto add = [&](const Tool &tool) {
        if (std::find(order.begin(), order.end(), &tool) == order.end())
            order.push_back(&tool);
    };
    std::size_t start = 0;
    while (start <= desktops.size()) {
        std::size_t end = desktops.find(':', start);
        if (end == std::string_view::npos)
            end = desktops.size();
        const std::string_view desktop = desktops.substr(start, end - start);
        start = end + 1;
        for (const Tool &tool : tools())
            for (std::string_view own : tool.desktops)
                if (sameName(own, desktop))
                    add(tool);
    }
    for (std::string_view program : fallbackOrder)
        for (const Tool &tool : tools())
            if (tool.program == program)
                add(tool);
    return order;
}

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::optional<ProgramCall> DesktopSysInfoTools::findTool()
{
    const std::string searchPath = searchPathOfEnvironment();
    const std::string desktops = environment("XDG_CURRENT_DESKTOP");
    for (const Tool *tool : candidates(desktops)) {
        const std::optional<std::string> found = findOnPath(tool->program, searchPath);
        if (!found)
            continue;
        try {
            return ProgramCall{std::filesystem::path(*found).u16string(), tool->arguments};
        } catch (const std::exception &) {
            // A folder whose name is no UTF-8 cannot be handed on; look further.
        }
    }
    return std::nullopt;
}

} // namespace quorvin
