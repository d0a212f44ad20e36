#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace quorvin::testing {

// A folder of the test's own under Windows' temporary folder, removed with
// everything in it when the test ends. The name may hold blanks.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::u16string &name);
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::u16string &path() const { return m_path; }
    // `name` inside the folder, as a full Windows path.
    std::u16string at(const std::u16string &name) const { return m_path + u"\\" + name; }

private:
    std::u16string m_path;
};

// Copies the stand-in program to `path` (a full name, e.g. ...\MSINFO32.EXE).
void placeStandIn(const std::u16string &path);

// How the stand-in at a path was started, as it recorded it.
struct StandInRun {
    std::u16string commandLine;
    std::u16string currentFolder;
    unsigned long startupFlags;
    unsigned long showWindow;
};

// A started program runs on its own; give it until `patience` runs out.
std::optional<StandInRun> waitForRun(const std::u16string &path,
                                     std::chrono::milliseconds patience = std::chrono::seconds(30));
bool hasRun(const std::u16string &path);

bool sameWindowsPath(const std::u16string &a, const std::u16string &b);

} // namespace quorvin::testing
