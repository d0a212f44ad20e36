/*
 * With the POSIX registry and the desktop fake left as built, StartSysInfo shows the unavailable
 * message once and starts no program.
 */
#include "platform/posixregistry.h"

#include "platform/sysinfo.h"

#include "tests/support/fakes.h"

#include <gtest/gtest.h>

namespace quorvin {
namespace {

TEST(PosixRegistry, WithoutADesktopToolSystemInformationIsUnavailable)
{
    PosixRegistry registry;
    testing::RecordingMessages messages;
    testing::RecordingShell shell;
    testing::RecordingPrograms programs;
    testing::FakeFiles files;
    testing::FakeSysInfoTools desktop;

    StartSysInfo({messages, shell, programs, files, registry, desktop});

    EXPECT_EQ(messages.shown, std::vector<std::u16string>{u"System Information Is Unavailable At This Time"});
    EXPECT_TRUE(programs.started.empty());
}

} // namespace
} // namespace quorvin
