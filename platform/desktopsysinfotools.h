#pragma once

#include "platform/services.h"

#include <optional>

namespace quorvin {

// Finds the system information tool of a Linux desktop on PATH: KDE Info
// Center, GNOME Settings' About page or HardInfo. The running desktop's own
// tool (by XDG_CURRENT_DESKTOP) comes first; then those that work under any
// desktop, in a fixed order.
class DesktopSysInfoTools final : public SysInfoToolFinder {
public:
    // PATH and XDG_CURRENT_DESKTOP are read each time it is asked.
    std::optional<ProgramCall> findTool() override;
};

} // namespace quorvin
