/*
 * Gathers one object for each outside service the program uses, choosing the Windows classes or
 * the POSIX and desktop ones at compile time. services() bundles them into one Services value, so
 * the PlatformServices must stay alive while anything built from that value is in use.
 */
#pragma once

#include "platform/filesystemprobe.h"
#include "platform/services.h"
#include "widgets/qtservices.h"

#ifdef _WIN32
#include "platform/sysinfo.h"
#include "platform/windowsprogramstarter.h"
#include "platform/windowsregistry.h"
#include "platform/windowsshell.h"
#else
#include "platform/desktopsysinfotools.h"
#include "platform/posixprogramstarter.h"
#include "platform/posixregistry.h"
#include "platform/xdgopenshell.h"
#endif

namespace quorvin {

// The real outside services for the platform the program runs on, owned for
// the whole run.
class PlatformServices {
public:
    // Each call bundles the same six members; the object holds no other state.
    Services services() { return {m_messages, m_shell, m_programs, m_files, m_registry, m_sysInfoTools}; }

private:
    BoxMessages m_messages;
    FilesystemProbe m_files;
#ifdef _WIN32
    WindowsShell m_shell;
    WindowsProgramStarter m_programs;
    WindowsRegistry m_registry;
    NoSysInfoTools m_sysInfoTools;
#else
    XdgOpenShell m_shell;
    PosixProgramStarter m_programs;
    PosixRegistry m_registry;
    DesktopSysInfoTools m_sysInfoTools;
#endif
};

} // namespace quorvin
