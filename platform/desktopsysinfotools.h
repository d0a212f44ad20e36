#pragma once

#include "platform/services.h"

#include <optional>
#include <string>

namespace quorvin {

// Finds the system information tool of a Linux desktop on PATH: KDE Info
// Center, GNOME Settings' About page or HardInfo. The running desktop's own
// tool (by XDG_CURRENT_DESKTOP) comes first; then those that work under any
// desktop, in a fixed order.
class DesktopSysInfoTools final : public SysInfoToolFinder {
public:
    // Reads PATH and XDG_CURRENT_DESKTOP each time it is asked.
    DesktopSysInfoTools() = default;
    // Searches `searchPath` for the desktops listed in `desktops` (names
    // parted by ':', as XDG_CURRENT_DESKTOP lists them), whatever the
    // environment says.
    DesktopSysInfoTools(std::string searchPath, std::string desktops);

    std::optional<ProgramCall> findTool() override;

private:
    std::optional<std::string> m_searchPath;
    std::optional<std::string> m_desktops;
};

} // namespace quorvin
