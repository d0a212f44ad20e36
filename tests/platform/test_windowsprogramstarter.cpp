#include "platform/windowsprogramstarter.h"

#include "tests/platform/winetesting.h"
#include "platform/windowstext.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace quorvin::testing {
namespace {

TEST(WindowsProgramStarter, StartsTheExactPathQuotedInANormalWindow)
{
    // Unquoted, "...\Quorvin Tools\tool.exe" would start "...\Quorvin.exe" first.
    ScratchFolder scratch(u"quorvin starter");
    CreateDirectoryW(wideText(scratch.at(u"Quorvin Tools")), nullptr);
    const std::u16string tool = scratch.at(u"Quorvin Tools\\tool.exe");
    const std::u16string decoy = scratch.at(u"Quorvin.exe");
    placeStandIn(tool);
    placeStandIn(decoy);

    WindowsProgramStarter starter;
    ASSERT_TRUE(starter.startProgram(tool));

    const std::optional<StandInRun> run = waitForRun(tool);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->commandLine, u"\"" + tool + u"\"");
    EXPECT_NE(run->startupFlags & STARTF_USESHOWWINDOW, 0u);
    EXPECT_EQ(run->showWindow, static_cast<unsigned long>(SW_SHOWNORMAL));
    EXPECT_FALSE(hasRun(decoy));
}

TEST(WindowsProgramStarter, FailsWhenNoProgramIsThere)
{
    ScratchFolder scratch(u"quorvin starter failing");
    WindowsProgramStarter starter;
    for (const std::u16string &path : {scratch.at(u"missing.exe"), scratch.path(), std::u16string()})
        EXPECT_FALSE(starter.startProgram(path)) << std::string(path.begin(), path.end());
}

} // namespace
} // namespace quorvin::testing
