#include "tests/platform/posixtesting.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvin::testing {

namespace {

std::string recordOf(const std::string &path)
{
    return path + ".ran";
}

// Every item ends in a zero, so arguments may hold blanks and line breaks.
// Written aside and then renamed, so a reader never sees half a record. Its
// tools come from the system's folders whatever PATH a test set. The open
// files are those it was started with: listed first, by a child, into a
// file, so no pipe of the shell's is open yet, and without the script, which
// the shell holds open to read it. The session is the sixth field of /proc's
// stat line; "cut" reads its own, whose name holds no ')' or blank, and
// shares the stand-in's session.
constexpr char standInScript[] =
    "#!/bin/sh\n"
    "PATH=/usr/bin:/bin\n"
    "(cd /proc/$$/fd && for file in *; do [ \"$(readlink \"$file\")\" = \"$0\" ] || printf '%s ' \"$file\"; done) "
    "> \"$0.files\"\n"
    "session=$(cut -d ')' -f 2 /proc/self/stat | cut -d ' ' -f 5)\n"
    "printf '%s\\0' \"$(pwd -P)\" \"$PPID\" \"$session\" \"$(cat \"$0.files\")\" \"$@\" > \"$0.part\" && "
    "rm \"$0.files\" && mv \"$0.part\" \"$0.ran\"\n";

} // namespace

ScratchFolder::ScratchFolder()
{
    const char *temp = std::getenv("TMPDIR");
    std::string pattern = std::string(temp != nullptr && *temp == '/' ? temp : "/tmp") + "/quorvin test XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    // Compared with what the stand-ins report, which has links resolved.
    m_path = std::filesystem::canonical(pattern).string();
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void placeStandIn(const std::string &path, bool executable)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file << standInScript;
        if (!file)
            throw std::runtime_error("cannot write the stand-in " + path);
    }
    using std::filesystem::perms;
    std::filesystem::permissions(path, executable ? perms::owner_all | perms::group_read | perms::group_exec |
                                                        perms::others_read | perms::others_exec
                                                  : perms::owner_read | perms::owner_write | perms::group_read |
                                                        perms::others_read);
}

bool hasRun(const std::string &path)
{
    return std::filesystem::exists(recordOf(path));
}

std::optional<StandInRun> waitForRun(const std::string &path, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!hasRun(path)) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream file(recordOf(path), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
        items.push_back(bytes.substr(start, end - start));
    if (items.size() < 4 || start != bytes.size())
        throw std::runtime_error("the stand-in's record is malformed");
    StandInRun run{items[0], std::stol(items[1]), std::stol(items[2]), {}, {items.begin() + 4, items.end()}};
    std::istringstream files(items[3]);
    for (int number; files >> number;)
        run.openFiles.push_back(number);
    return run;
}

ScopedVariable::ScopedVariable(const char *name, const std::string &value)
    : m_name(name)
{
    if (const char *previous = std::getenv(name))
        m_previous = previous;
    setenv(name, value.c_str(), 1);
}

ScopedVariable::~ScopedVariable()
{
    if (m_previous)
        setenv(m_name.c_str(), m_previous->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

AdoptedPrograms::AdoptedPrograms()
{
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        throw std::runtime_error("cannot adopt the programs started from here");
}

AdoptedPrograms::~AdoptedPrograms()
{
    prctl(PR_SET_CHILD_SUBREAPER, 0);
}

void AdoptedPrograms::awaitAllEnded() const
{
    // Ends with ECHILD once no child is left.
    for (int status = 0;;)
        if (waitpid(-1, &status, 0) < 0 && errno != EINTR)
            return;
}

WorkingFolder::WorkingFolder(const std::string &folder)
    : m_previous(std::filesystem::current_path().string())
{
    std::filesystem::current_path(folder);
}

WorkingFolder::~WorkingFolder()
{
    std::error_code ignored;
    std::filesystem::current_path(m_previous, ignored);
}

} // namespace quorvin::testing
