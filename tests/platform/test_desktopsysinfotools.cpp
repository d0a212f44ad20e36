#include "platform/desktopsysinfotools.h"

#include "platform/filesystemprobe.h"
#include "platform/posixprogramstarter.h"
#include "platform/posixregistry.h"
#include "platform/sysinfo.h"
#include "tests/platform/posixtesting.h"
#include "tests/support/fakes.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvin::testing {
namespace {

// Files are placed in a scratch folder, where the test also works; "@" in
// the search path stands for that folder.
struct Placed {
    // A path relative to the scratch folder, such as "a/hardinfo"; when a row gives only the path,
    // the kind is Program.
    std::string at;
    enum Kind { Program, NotExecutable, Folder } kind = Program;
};

struct DesktopCase {
    std::string name;
    // The value for XDG_CURRENT_DESKTOP, a colon-separated list such as "ubuntu:gnome".
    std::string desktops;
    std::vector<Placed> placed;
    std::string searchPath;
    // The placed program that must run, "" for the message.
    std::string runs;
    std::vector<std::string> arguments;
};

// Lets gtest print only the row's name for a failing case.
void PrintTo(const DesktopCase &row, std::ostream *out)
{
    *out << row.name;
}

// Each '@' is replaced by the whole folder and every other character is copied, so "@/a:@/b" with
// folder "/tmp/x y" gives "/tmp/x y/a:/tmp/x y/b".
std::string expand(const std::string &searchPath, const std::string &folder)
{
    std::string expanded;
    for (const char c : searchPath)
        expanded += c == '@' ? folder : std::string(1, c);
    return expanded;
}

class SysInfoOnLinux : public ::testing::TestWithParam<DesktopCase> {};

// The whole road of About > System Info on Linux: no registry, the tool looked
// up on a private PATH, and really started.
TEST_P(SysInfoOnLinux, StartsTheDesktopsToolOrSaysItIsUnavailable)
{
    const DesktopCase &row = GetParam();
    ScratchFolder scratch;
    // With the scratch folder as the working folder, relative PATH entries such as "a" or "."
    // would really reach placed files. The RelativeEntriesIgnored row depends on this.
    const WorkingFolder inScratch(scratch.path());
    for (const Placed &placed : row.placed) {
        if (placed.kind == Placed::Folder)
            std::filesystem::create_directories(scratch.at(placed.at));
        else
            placeStandIn(scratch.at(placed.at), placed.kind == Placed::Program);
    }

    RecordingMessages messages;
    RecordingShell shell;
    PosixProgramStarter programs;
    FilesystemProbe files;
    PosixRegistry registry;
    // PATH is replaced outright, so only the entries the row names are searched; the old value is
    // restored when the test ends.
    const ScopedVariable path("PATH", expand(row.searchPath, scratch.path()));
    const ScopedVariable desktops("XDG_CURRENT_DESKTOP", row.desktops);
    DesktopSysInfoTools tools;
    // The POSIX registry names no tool, so the choice rests on DesktopSysInfoTools.
    StartSysInfo({messages, shell, programs, files, registry, tools});

    if (row.runs.empty()) {
        EXPECT_EQ(messages.shown, std::vector<std::u16string>{u"System Information Is Unavailable At This Time"});
    } else {
        EXPECT_TRUE(messages.shown.empty());
        // The started program runs on its own, so this polls for its record until the default
        // patience runs out.
        const std::optional<StandInRun> run = waitForRun(scratch.at(row.runs));
        ASSERT_TRUE(run.has_value()) << row.runs << " did not run";
        EXPECT_EQ(run->arguments, row.arguments);
    }
    // At most one program is ever started, and it has finished by now.
    for (const Placed &placed : row.placed)
        EXPECT_EQ(hasRun(scratch.at(placed.at)), placed.at == row.runs) << placed.at;
}

// The one argument that is passed, and only when gnome-control-center is chosen.
const std::vector<std::string> aboutPage{"info-overview"};

// The rows fix these rules. The preferred tool outranks PATH order. KDE prefers kinfocenter.
// GNOME, whether written "GNOME" or "gnome", prefers gnome-control-center with aboutPage, which is
// used under no other desktop. Anything else takes hardinfo before kinfocenter. The first listed
// desktop decides. Within one tool, the first PATH folder wins, and relative entries,
// non-executable files and folders are skipped.
INSTANTIATE_TEST_SUITE_P(
    Tools, SysInfoOnLinux,
    ::testing::Values(
        DesktopCase{"HardInfo", "", {{"a/hardinfo"}}, "@/a", "a/hardinfo", {}},
        DesktopCase{"InfoCenter", "", {{"a/kinfocenter"}}, "@/a", "a/kinfocenter", {}},
        DesktopCase{"GnomeAboutPageUnderGnome", "GNOME", {{"a/gnome-control-center"}}, "@/a",
                    "a/gnome-control-center", aboutPage},
        // GNOME Settings would exit at once, so the user gets the message instead of nothing.
        DesktopCase{"GnomeSettingsOnlyUnderGnome", "XFCE", {{"a/gnome-control-center"}}, "@/a", "", {}},
        DesktopCase{"KdePrefersInfoCenter", "KDE", {{"a/hardinfo"}, {"b/kinfocenter"}, {"b/gnome-control-center"}},
                    "@/a:@/b", "b/kinfocenter", {}},
        DesktopCase{"GnomePrefersItsAboutPage", "ubuntu:gnome",
                    {{"a/hardinfo"}, {"a/kinfocenter"}, {"b/gnome-control-center"}}, "@/a:@/b",
                    "b/gnome-control-center", aboutPage},
        DesktopCase{"FirstListedDesktopWins", "KDE:GNOME", {{"a/gnome-control-center"}, {"b/kinfocenter"}},
                    "@/a:@/b", "b/kinfocenter", {}},
        DesktopCase{"OtherDesktopsTakeHardInfoFirst", "XFCE", {{"a/kinfocenter"}, {"b/hardinfo"}}, "@/a:@/b",
                    "b/hardinfo", {}},
        DesktopCase{"PreferredToolMissingFallsBack", "KDE", {{"a/gnome-control-center"}, {"b/hardinfo"}},
                    "@/a:@/b", "b/hardinfo", {}},
        DesktopCase{"FirstFolderOnThePathWins", "", {{"a/hardinfo"}, {"b/hardinfo"}}, "@/a:@/b", "a/hardinfo", {}},
        DesktopCase{"NoneInstalled", "KDE", {{"a/xdg-open"}}, "@/a:/nonexistent", "", {}},
        // The empty entry and "." would mean the working folder, and "a" a folder below it.
        DesktopCase{"RelativeEntriesIgnored", "", {{"hardinfo"}, {"a/hardinfo"}}, ":.:a:", "", {}},
        DesktopCase{"RelativeEntrySkippedForALaterOne", "", {{"a/hardinfo"}, {"b/hardinfo"}}, "a:@/b",
                    "b/hardinfo", {}},
        DesktopCase{"NonExecutableFileSkipped", "", {{"a/hardinfo", Placed::NotExecutable}, {"b/hardinfo"}},
                    "@/a:@/b", "b/hardinfo", {}},
        DesktopCase{"NonExecutableFileOnly", "", {{"a/hardinfo", Placed::NotExecutable}}, "@/a", "", {}},
        DesktopCase{"FolderOfTheToolsNameSkipped", "", {{"a/hardinfo", Placed::Folder}, {"b/kinfocenter"}},
                    "@/a:@/b", "b/kinfocenter", {}}),
    [](const auto &paramInfo) { return paramInfo.param.name; });

TEST(DesktopSysInfoTools, ReadsTheDesktopEachTimeItIsAsked)
{
    ScratchFolder scratch;
    placeStandIn(scratch.at("a/hardinfo"));
    placeStandIn(scratch.at("b/gnome-control-center"));
    const ScopedVariable path("PATH", scratch.at("a") + ":" + scratch.at("b"));
    // Held in an optional so that emplace can swap it: the old variable is destroyed, and
    // XDG_CURRENT_DESKTOP restored, before KDE is set.
    std::optional<ScopedVariable> desktop(std::in_place, "XDG_CURRENT_DESKTOP", "GNOME");

    DesktopSysInfoTools tools;
    const std::optional<ProgramCall> underGnome = tools.findTool();
    desktop.emplace("XDG_CURRENT_DESKTOP", "KDE");
    // Under KDE, with no kinfocenter and gnome-control-center not offered, hardinfo in "a" is
    // chosen.
    const std::optional<ProgramCall> underKde = tools.findTool();

    // The tool is reported by its absolute path, and only the GNOME choice carries arguments.
    EXPECT_EQ(underGnome,
              (ProgramCall{std::filesystem::path(scratch.at("b/gnome-control-center")).u16string(), {u"info-overview"}}));
    EXPECT_EQ(underKde, (ProgramCall{std::filesystem::path(scratch.at("a/hardinfo")).u16string(), {}}));
}

} // namespace
} // namespace quorvin::testing
