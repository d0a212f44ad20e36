#include "platform/posixregistry.h"

#include "platform/sysinfo.h"

#include "tests/support/fakes.h"

#include <gtest/gtest.h>

namespace quorvin {
namespace {

TEST(PosixRegistry, NoKeyOpensWhateverIsAsked)
{
    PosixRegistry registry;
    for (const std::u16string path : {u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", u"SOFTWARE", u""}) {
        Registry::Key key = 0;
        EXPECT_EQ(registry.openKey(Registry::LocalMachine, path, Registry::KeyRead, key), Registry::NotFound);
        EXPECT_EQ(key, 0u);
    }
}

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
