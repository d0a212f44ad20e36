#include "platform/windowsshell.h"

#include "tests/platform/winetesting.h"
#include "platform/windowstext.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace quorvin::testing {
namespace {

TEST(WindowsShell, ProgramFolderHoldsTheRunningExecutable)
{
    const std::u16string folder = WindowsShell::programFolder();
    ASSERT_FALSE(folder.empty());
    // A trailing backslash would be doubled when "\\name" is appended, as below.
    EXPECT_NE(folder.back(), u'\\');
    const DWORD attributes =
        GetFileAttributesW(wideText(folder + u"\\test_windowsshell.exe"));
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(WindowsShell, OpensWithTheProgramFolderAsWorkingFolder)
{
    // Moved away from the program folder, so only an explicit working folder lands there.
    ScratchFolder scratch(u"quorvin shell");
    ASSERT_TRUE(SetCurrentDirectoryW(wideText(scratch.path())));
    const std::u16string opened = scratch.at(u"opened.exe");
    placeStandIn(opened);

    WindowsShell shell;
    shell.openAddress(opened, 0);

    const std::optional<StandInRun> run = waitForRun(opened);
    ASSERT_TRUE(run.has_value());
    EXPECT_TRUE(sameWindowsPath(run->currentFolder, WindowsShell::programFolder()))
        << std::string(run->currentFolder.begin(), run->currentFolder.end());
    EXPECT_EQ(run->showWindow, static_cast<unsigned long>(SW_SHOWNORMAL));

    // Leaves the scratch folder before its destructor runs, so the folder is not current while it
    // is removed.
    SetCurrentDirectoryW(wideText(WindowsShell::programFolder()));
}

} // namespace
} // namespace quorvin::testing
