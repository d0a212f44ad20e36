#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quorvin::testing {

// A fresh folder of the test's own under the temporary folder, removed with
// everything in it when the test ends. Its name holds a blank.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::string &path() const { return m_path; }
    // `name` inside the folder, as an absolute path.
    std::string at(const std::string &name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Writes a stand-in program to `path` (folders are made as needed): a script
// that records how it was started in "<path>.ran" and ends. Without
// `executable` it is an ordinary file that cannot run.
void placeStandIn(const std::string &path, bool executable = true);

// How a stand-in was started, as it recorded it.
struct StandInRun {
    std::string workingFolder;
    long parent;
    long session;
    // The numbers of the open files it was started with.
    std::vector<int> openFiles;
    std::vector<std::string> arguments;
};

// A started program runs on its own; give it until `patience` runs out.
std::optional<StandInRun> waitForRun(const std::string &path,
                                     std::chrono::milliseconds patience = std::chrono::seconds(20));
bool hasRun(const std::string &path);

// The environment variable `name` is `value` until this goes out of scope.
class ScopedVariable {
public:
    ScopedVariable(const char *name, const std::string &value);
    ~ScopedVariable();
    ScopedVariable(const ScopedVariable &) = delete;
    ScopedVariable &operator=(const ScopedVariable &) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_previous;
};

// While it lives, a program that a starter lets go (so that it is no longer
// the starter's child) becomes a child of the test program instead, as of a
// session's service manager; so a test can wait for every one of them to end.
class AdoptedPrograms {
public:
    AdoptedPrograms();
    ~AdoptedPrograms();
    AdoptedPrograms(const AdoptedPrograms &) = delete;
    AdoptedPrograms &operator=(const AdoptedPrograms &) = delete;

    // Returns once every program started and let go since has ended.
    void awaitAllEnded() const;
};

// Works in `folder` until it goes out of scope.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string &folder);
    ~WorkingFolder();
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

private:
    std::string m_previous;
};

} // namespace quorvin::testing
