#pragma once

#include "filesystemprobe.h"
#include "qtservices.h"
#include "services.h"

#ifdef _WIN32
#include "windowsprogramstarter.h"
#include "windowsregistry.h"
#include "windowsshell.h"
#else
#include "posixregistry.h"
#endif

namespace quorvin {

// The real outside services for the platform the program runs on, owned for
// the whole run.
class PlatformServices {
public:
    Services services() { return {m_messages, m_shell, m_programs, m_files, m_registry}; }

private:
    BoxMessages m_messages;
    FilesystemProbe m_files;
#ifdef _WIN32
    WindowsShell m_shell;
    WindowsProgramStarter m_programs;
    WindowsRegistry m_registry;
#else
    DesktopShell m_shell;
    DetachedPrograms m_programs;
    PosixRegistry m_registry;
#endif
};

// Name, version, icon and font of the program, shared by every window.
void applyIdentity();

// Windows that are still loaded when the event loop ends (after File > Exit)
// are destroyed without being asked.
void unloadAllWindows();

// False when a desktop program here could not show a window at all, so the
// program can say so instead of failing in the platform plugin.
bool displayAvailable();

} // namespace quorvin
