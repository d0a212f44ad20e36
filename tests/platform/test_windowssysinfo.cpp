#include "platform/sysinfo.h"

#include "tests/support/fakes.h"
#include "platform/filesystemprobe.h"
#include "platform/windowsprogramstarter.h"
#include "platform/windowsregistry.h"
#include "tests/platform/winetesting.h"
#include "platform/windowstext.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <stdexcept>
#include <vector>

namespace quorvin::testing {
namespace {

// Sets a string value at one of the real locations and takes it away again,
// with its key when the key was not there before.
class MachineValue {
public:
    MachineValue(std::u16string key, const std::u16string &name, const std::u16string &text)
        : m_key(std::move(key))
        , m_name(name)
    {
        HKEY handle = nullptr;
        DWORD disposition = 0;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, wideText(m_key), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                            &disposition) != ERROR_SUCCESS)
            throw std::runtime_error("cannot create the key");
        m_createdKey = disposition == REG_CREATED_NEW_KEY;
        RegSetValueExW(handle, wideText(m_name), 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
        RegCloseKey(handle);
    }
    ~MachineValue()
    {
        if (m_createdKey)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, wideText(m_key));
        else
            RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, wideText(m_key), wideText(m_name));
    }
    MachineValue(const MachineValue &) = delete;
    MachineValue &operator=(const MachineValue &) = delete;

private:
    std::u16string m_key;
    std::u16string m_name;
    bool m_createdKey = false;
};

// Real starts, recorded on the way through, so that a start that was never
// tried can be told from one that is still on its way.
class WatchedStarter : public ProgramStarter {
public:
    bool startProgram(const std::u16string &path, const std::vector<std::u16string> &arguments) override
    {
        started.push_back(path);
        return real.startProgram(path, arguments);
    }
    WindowsProgramStarter real;
    std::vector<std::u16string> started;
};

// Names are relative to a "Quorvin Tools" folder whose name holds a blank;
// `runs` says whether the last program tried must really run.
struct MachineCase {
    std::string name;
    std::optional<std::u16string> pathValue;
    std::optional<std::u16string> folderValue;
    bool toolInFolder;
    std::vector<std::u16string> tried;
    bool runs;
};

void PrintTo(const MachineCase &row, std::ostream *out)
{
    *out << row.name;
}

class StartSysInfoOnWine : public ::testing::TestWithParam<MachineCase> {};

TEST_P(StartSysInfoOnWine, StartsTheToolOrSaysItIsUnavailable)
{
    const MachineCase &row = GetParam();
    ScratchFolder scratch(u"quorvin sysinfo " + std::u16string(row.name.begin(), row.name.end()));
    const std::u16string tools = scratch.at(u"Quorvin Tools");
    ASSERT_TRUE(CreateDirectoryW(wideText(tools), nullptr));
    // What an unquoted command line would start instead of anything in "Quorvin Tools".
    const std::u16string decoy = scratch.at(u"Quorvin.exe");
    placeStandIn(decoy);
    if (row.toolInFolder)
        placeStandIn(tools + u"\\MSINFO32.EXE");

    std::optional<MachineValue> path;
    std::optional<MachineValue> folder;
    if (row.pathValue)
        path.emplace(u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", u"PATH", tools + *row.pathValue);
    if (row.folderValue)
        folder.emplace(u"SOFTWARE\\Microsoft\\Shared Tools Location", u"MSINFO", tools + *row.folderValue);

    WindowsRegistry registry;
    WatchedStarter programs;
    FilesystemProbe files;
    RecordingMessages messages;
    RecordingShell shell;
    NoSysInfoTools desktop;
    StartSysInfo({messages, shell, programs, files, registry, desktop});

    std::vector<std::u16string> tried;
    for (const std::u16string &name : row.tried)
        tried.push_back(tools + name);
    EXPECT_EQ(programs.started, tried);
    if (row.runs) {
        EXPECT_TRUE(messages.shown.empty());
        EXPECT_TRUE(waitForRun(tried.back()).has_value());
    } else {
        EXPECT_EQ(messages.shown, std::vector<std::u16string>{u"System Information Is Unavailable At This Time"});
    }
    EXPECT_FALSE(hasRun(decoy));
}

INSTANTIATE_TEST_SUITE_P(
    Machine, StartSysInfoOnWine,
    ::testing::Values(
        // The folder entry would work, but a PATH that names something is final.
        MachineCase{"PathNamingAMissingProgram", u"\\missing.exe", u"", true, {u"\\missing.exe"}, false},
        MachineCase{"PathWithBlanks", u"\\MSINFO32.EXE", std::nullopt, true, {u"\\MSINFO32.EXE"}, true},
        MachineCase{"FolderWithoutTheTool", std::nullopt, u"", false, {}, false},
        MachineCase{"FolderHoldingTheTool", std::nullopt, u"", true, {u"\\MSINFO32.EXE"}, true},
        MachineCase{"FolderEndingInABackslash", std::nullopt, u"\\", true, {u"\\\\MSINFO32.EXE"}, true}),
    [](const auto &paramInfo) { return paramInfo.param.name; });

} // namespace
} // namespace quorvin::testing
