#include "platform/posixprogramstarter.h"

#include "tests/platform/posixtesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvin::testing {
namespace {

std::u16string wide(const std::string &text)
{
    return std::filesystem::path(text).u16string();
}

// Let go means: not our child, so no zombie is left; in a session of its
// own, so a Ctrl+C or a hang-up of the terminal Quorvin was started from does
// not end the program too; and holding none of our files, the connection to
// the display among them.
TEST(PosixProgramStarter, StartsTheExactPathWithEachArgumentAsGivenAndLetsItGo)
{
    // Through a shell, the blank would part the name and start ".../Quorvin"
    // instead, and the arguments would be split and expanded.
    ScratchFolder scratch;
    const std::string tool = scratch.at("Quorvin Tools/tool");
    const std::string decoy = scratch.at("Quorvin");
    placeStandIn(tool);
    placeStandIn(decoy);
    const std::vector<std::string> arguments{"info-overview", "two words", "$HOME", "*", "a'b\"c;d", "", "é\nü"};
    std::vector<std::u16string> given;
    for (const std::string &argument : arguments)
        given.push_back(wide(argument));

    // Not closed on exec, as a file a library opened may not be: one at the
    // first number after the standard files, where the display connection
    // or an open file of Quorvin's sits, and one far above it.
    const int first = fcntl(STDERR_FILENO, F_DUPFD, 3);
    const int ours = fcntl(STDERR_FILENO, F_DUPFD, 50);
    ASSERT_GE(first, 3);
    ASSERT_GE(ours, 50);

    PosixProgramStarter starter;
    const bool started = starter.startProgram(wide(tool), given);
    close(first);
    close(ours);
    ASSERT_TRUE(started);

    const std::optional<StandInRun> run = waitForRun(tool);
    ASSERT_TRUE(run.has_value());
    EXPECT_EQ(run->arguments, arguments);
    EXPECT_NE(run->parent, static_cast<long>(getpid()));
    EXPECT_NE(run->session, static_cast<long>(getsid(0)));
    const auto holds = [&](int file) {
        return std::find(run->openFiles.begin(), run->openFiles.end(), file) != run->openFiles.end();
    };
    EXPECT_TRUE(holds(STDERR_FILENO)) << "the standard files stay";
    EXPECT_FALSE(holds(ours));
    for (const int file : run->openFiles)
        EXPECT_LE(file, STDERR_FILENO) << "it holds our open file " << file;
    EXPECT_FALSE(hasRun(decoy));
    // Nothing of it is left for us to wait for: no child, so no zombie.
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(PosixProgramStarter, FailsWhenNothingCanRun)
{
    ScratchFolder scratch;
    placeStandIn(scratch.at("not executable"), false);
    placeStandIn(scratch.at("tool"));
    const struct {
        const char *name;
        std::u16string path;
        std::vector<std::u16string> arguments;
    } rows[] = {
        {"missing", wide(scratch.at("missing")), {}},
        {"folder", wide(scratch.path()), {}},
        {"not executable", wide(scratch.at("not executable")), {}},
        {"empty path", u"", {}},
        {"unpaired surrogate", wide(scratch.at("tool")) + u"\xD800", {}},
        // exec would cut it short and pass another argument than the one asked for.
        {"argument holding a zero", wide(scratch.at("tool")), {std::u16string(u"a\0b", 3)}},
    };
    PosixProgramStarter starter;
    for (const auto &row : rows)
        EXPECT_FALSE(starter.startProgram(row.path, row.arguments)) << row.name;
    EXPECT_FALSE(hasRun(scratch.at("tool")));
}

} // namespace
} // namespace quorvin::testing
