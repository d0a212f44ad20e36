#include "platform/windowsprogramstarter.h"

#include "tests/platform/winetesting.h"
#include "platform/windowstext.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <vector>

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
    ASSERT_TRUE(starter.startProgram(tool, {}));

    const std::optional<StandInRun> run = waitForRun(tool);
    ASSERT_TRUE(run.has_value());
    // With no arguments, the line is the quoted path and nothing more.
    EXPECT_EQ(run->commandLine, u"\"" + tool + u"\"");
    EXPECT_NE(run->startupFlags & STARTF_USESHOWWINDOW, 0u);
    EXPECT_EQ(run->showWindow, static_cast<unsigned long>(SW_SHOWNORMAL));
    EXPECT_FALSE(hasRun(decoy));
}

// What the started program reads back from its command line, by the rules
// the C runtime and CommandLineToArgvW share.
std::vector<std::u16string> readBack(const std::u16string &commandLine)
{
    int count = 0;
    // CommandLineToArgvW gives one block holding the array and its strings, so the single
    // LocalFree below releases all of it.
    wchar_t **arguments = CommandLineToArgvW(wideText(commandLine), &count);
    std::vector<std::u16string> read;
    for (int i = 0; i < count; ++i)
        read.emplace_back(reinterpret_cast<const char16_t *>(arguments[i]));
    LocalFree(arguments);
    return read;
}

TEST(WindowsProgramStarter, EachArgumentArrivesAsGiven)
{
    ScratchFolder scratch(u"quorvin starter arguments");
    CreateDirectoryW(wideText(scratch.at(u"Quorvin Tools")), nullptr);
    const std::u16string tool = scratch.at(u"Quorvin Tools\\tool.exe");
    placeStandIn(tool);
    // The words probe quoting: blanks, an empty word, embedded quotes, trailing backslashes that
    // could escape a closing quote, backslashes before a quote, a UNC prefix, a tab, an unexpanded
    // %PATH% and characters outside the basic plane.
    const std::vector<std::u16string> arguments{
        u"info-overview", u"two words", u"", u"say \"hi\"", u"C:\\folder\\", u"C:\\Quorvin Tools\\",
        u"a\\\\\"b", u"\\\\server\\share", u"tab\there", u"%PATH%", u"é日🚀"};

    WindowsProgramStarter starter;
    ASSERT_TRUE(starter.startProgram(tool, arguments));

    const std::optional<StandInRun> run = waitForRun(tool);
    ASSERT_TRUE(run.has_value());
    // The first word read back is the program path, followed by the arguments in order.
    std::vector<std::u16string> expected{tool};
    expected.insert(expected.end(), arguments.begin(), arguments.end());
    EXPECT_EQ(readBack(run->commandLine), expected);
}

TEST(WindowsProgramStarter, FailsWhenNoProgramIsThereOrTheCallCannotBeWritten)
{
    ScratchFolder scratch(u"quorvin starter failing");
    const std::u16string tool = scratch.at(u"tool.exe");
    placeStandIn(tool);
    const struct {
        const char *name;
        std::u16string path;
        std::vector<std::u16string> arguments;
    } rows[] = {
        {"missing", scratch.at(u"missing.exe"), {}},
        {"folder", scratch.path(), {}},
        {"empty path", u"", {}},
        // Windows would read the line only up to the zero and start the tool with "a".
        {"argument holding a zero", tool, {std::u16string(u"a\0b", 3)}},
    };
    WindowsProgramStarter starter;
    for (const auto &row : rows)
        EXPECT_FALSE(starter.startProgram(row.path, row.arguments)) << row.name;
    // The tool exists, so only the zero-holding row could have started it; no record shows that
    // row was refused outright.
    EXPECT_FALSE(hasRun(tool));
}

} // namespace
} // namespace quorvin::testing
