/*
 * Checks XdgOpenShell. programFolder must hold this test executable. openAddress must find
 * xdg-open through PATH, pass the address as one untouched argument and start it in the program
 * folder. Decoys mark every place where a wrong lookup would land.
 */
#include "platform/xdgopenshell.h"

#include "tests/platform/posixtesting.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace quorvin::testing {
namespace {

TEST(XdgOpenShell, ProgramFolderHoldsTheRunningExecutable)
{
    const std::string folder = XdgOpenShell::programFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/test_xdgopenshell"));
}

TEST(XdgOpenShell, StartsXdgOpenFromThePathWithTheAddressInTheProgramFolder)
{
    // Moved away from the program folder, so only an explicit working folder
    // lands there; the relative and the empty entry would find the decoys here.
    ScratchFolder scratch;
    const WorkingFolder inScratch(scratch.path());
    placeStandIn(scratch.at("xdg-open"));
    placeStandIn(scratch.at("relative/xdg-open"));
    // Though first comes before second in PATH, this copy, placed with false, is expected never to
    // run.
    placeStandIn(scratch.at("first/xdg-open"), false);
    const std::string opener = scratch.at("second/xdg-open");
    placeStandIn(opener);
    placeStandIn(scratch.at("third/xdg-open"));
    // The empty and relative entries would resolve against the current folder, which holds decoys,
    // so the search must pass them over and reach second.
    const ScopedVariable path("PATH", ":relative:" + scratch.at("first") + ":" + scratch.at("second") + ":" +
                                          scratch.at("third"));

    XdgOpenShell shell;
    // Blanks, quotes, &, $ and ; would be split or expanded by any shell, yet the argument must
    // arrive byte for byte.
    shell.openAddress(u"http://www.orrinvale.example/a b?c='d'&e=$HOME;f", 0x2a);

    const std::optional<StandInRun> run = waitForRun(opener);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->arguments, std::vector<std::string>{"http://www.orrinvale.example/a b?c='d'&e=$HOME;f"});
    EXPECT_EQ(run->workingFolder, std::filesystem::canonical(XdgOpenShell::programFolder()).string());
    for (const char *decoy : {"xdg-open", "relative/xdg-open", "first/xdg-open", "third/xdg-open"})
        EXPECT_FALSE(hasRun(scratch.at(decoy))) << decoy;
}

TEST(XdgOpenShell, WithoutAnOpenerNothingIsStarted)
{
    ScratchFolder scratch;
    const WorkingFolder inScratch(scratch.path());
    placeStandIn(scratch.at("xdg-open"));
    placeStandIn(scratch.at("bin/xdg-open"), false);

    // Every entry here leads either to a decoy or to nothing, so no opener may be found.
    const ScopedVariable path("PATH", ":.:" + scratch.at("bin") + ":" + scratch.at("missing"));
    const AdoptedPrograms adopted;

    XdgOpenShell shell;
    shell.openAddress(u"mailto:info@orrinvale.example", 0);

    // A stand-in that was started has written its record by the time it ends.
    adopted.awaitAllEnded();
    EXPECT_FALSE(hasRun(scratch.at("xdg-open")));
    EXPECT_FALSE(hasRun(scratch.at("bin/xdg-open")));
}

} // namespace
} // namespace quorvin::testing
