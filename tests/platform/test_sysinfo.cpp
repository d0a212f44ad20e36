/*
 * Tests GetKeyValue and StartSysInfo against an in-memory registry, which counts open keys and
 * records access masks, and against fakes that record messages, shell opens and started programs.
 * Every test checks that each key it opened was closed again. The StartSysInfo rows fix the order
 * of the search. A stored PATH value is final and is started without checking that its file
 * exists. Next comes a folder entry, which is final too, but whose tool is started only if the
 * probe finds it. Only when the registry holds neither is the desktop asked for its tool.
 */
#include "platform/sysinfo.h"

#include "tests/support/fakes.h"
#include "tests/support/keyvaluecases.h"
#include "tests/support/memoryregistry.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace quorvin::testing {
namespace {

constexpr Registry::Key root = Registry::LocalMachine;
// The table stores these keys in other letter cases, so the rows that start a tool rely on key
// lookup ignoring case.
const std::u16string pathKey = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const std::u16string folderKey = u"SOFTWARE\\Microsoft\\Shared Tools Location";
const std::u16string unavailable = u"System Information Is Unavailable At This Time";

class GetKeyValueTable : public ::testing::TestWithParam<KeyValueCase> {};

TEST_P(GetKeyValueTable, ReadsWhatItCanAndClosesTheKey)
{
    const KeyValueCase &row = GetParam();
    const std::u16string key = u"SOFTWARE\\Quorvin Tests";
    MemoryRegistry registry;
    if (row.stored == KeyValueCase::Stored::NoValue)
        registry.addKey(root, key);
    if (row.stored == KeyValueCase::Stored::Value)
        registry.setValue(root, key, u"Value", row.type, row.data);

    // The text starts out non-empty, so each row shows whether a read leaves it, clears it or
    // overwrites it.
    std::u16string text = u"left over from before";
    EXPECT_EQ(GetKeyValue(registry, root, key, u"Value", text), row.read);
    EXPECT_EQ(text, row.text);
    // Zero open keys means every key that was opened was closed, on the failing paths too.
    EXPECT_EQ(registry.openCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Values, GetKeyValueTable, ::testing::ValuesIn(keyValueCases()),
                         [](const auto &paramInfo) { return paramInfo.param.name; });

TEST(GetKeyValue, OpensForReadingOnlySoAReadOnlyKeyStillReads)
{
    MemoryRegistry registry;
    registry.setString(root, pathKey, u"PATH", u"C:\\msinfo32.exe");
    registry.refuseWriteAccess(root, pathKey);

    std::u16string text;
    EXPECT_TRUE(GetKeyValue(registry, root, pathKey, u"PATH", text));
    EXPECT_EQ(text, u"C:\\msinfo32.exe");
    ASSERT_EQ(registry.accessMasks.size(), 1u);
    // Exactly one open, asking for reading only, so refusing write access does not stop the read.
    EXPECT_EQ(registry.accessMasks[0], Registry::KeyRead);
}

// A registry value as stored: its type and its bytes.
struct Stored {
    std::uint32_t type;
    std::vector<std::uint8_t> data;
};

// A string-typed value built from the text.
Stored text(const std::u16string &value)
{
    return {Registry::TypeString, bytesOf(value, true)};
}

struct SysInfoCase {
    std::string name;
    // nullopt leaves the value out.
    std::optional<Stored> pathValue;
    std::optional<Stored> folderValue;
    // Files on the disk; every one of them is a program that would start.
    std::vector<std::u16string> files;
    // What the desktop offers where the registry names nothing.
    std::optional<ProgramCall> desktopTool;
    // The calls the starter received, in order, each with its arguments.
    std::vector<ProgramCall> started;
    // Whether the unavailable message is expected; it is shown at most once.
    bool message;
    // Whether findTool is expected to be called, which is once at most.
    bool desktopAsked;
};

void PrintTo(const SysInfoCase &row, std::ostream *out)
{
    *out << row.name;
}

class StartSysInfoTable : public ::testing::TestWithParam<SysInfoCase> {};

TEST_P(StartSysInfoTable, StartsTheToolOrSaysItIsUnavailable)
{
    const SysInfoCase &row = GetParam();
    MemoryRegistry registry;
    // The keys are spelled as a fresh Windows spells them, not as they are asked for.
    if (row.pathValue)
        registry.setValue(root, u"SOFTWARE\\Microsoft\\Shared Tools\\MSInfo", u"PATH", row.pathValue->type,
                          row.pathValue->data);
    if (row.folderValue)
        registry.setValue(root, u"Software\\Microsoft\\Shared Tools Location", u"MSINFO", row.folderValue->type,
                          row.folderValue->data);
    RecordingMessages messages;
    RecordingShell shell;
    RecordingPrograms programs;
    // The same list serves as installed and existing, so a listed path both probes as present and
    // starts, and any other path fails to start.
    programs.installed = row.files;
    FakeFiles files;
    files.existing = row.files;
    FakeSysInfoTools desktop;
    desktop.tool = row.desktopTool;

    StartSysInfo({messages, shell, programs, files, registry, desktop});

    std::vector<ProgramCall> started;
    // Pairs each started path with the arguments recorded at the same index.
    for (std::size_t i = 0; i < programs.started.size(); ++i)
        started.push_back({programs.started[i], programs.startedArguments[i]});
    EXPECT_EQ(started, row.started);
    EXPECT_EQ(messages.shown, row.message ? std::vector{unavailable} : std::vector<std::u16string>{});
    EXPECT_EQ(desktop.asked, row.desktopAsked ? 1 : 0);
    // No row reaches for the shell.
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(registry.openCount(), 0u);
}

const std::u16string tool = u"C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe";
const std::u16string folder = u"C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo";
// The path a folder entry of `folder` leads to.
const std::u16string folderTool = folder + u"\\MSINFO32.EXE";

const ProgramCall gnomeAbout{u"/usr/bin/gnome-control-center", {u"info-overview"}};

// The desktop's tool is offered in every row, and installed where it should start.
INSTANTIATE_TEST_SUITE_P(
    Registry, StartSysInfoTable,
    ::testing::Values(
        SysInfoCase{"PathStartsTheExactProgram", text(tool), text(folder), {tool, folderTool, gnomeAbout.path},
                    gnomeAbout, {{tool, {}}}, false, false},
        // The folder entry and the desktop's tool would work, but a PATH that names something is final.
        SysInfoCase{"PathNamingAMissingProgram", text(tool), text(folder), {folderTool, gnomeAbout.path},
                    gnomeAbout, {{tool, {}}}, true, false},
        SysInfoCase{"EmptyPath", text(u""), text(folder), {folderTool}, gnomeAbout, {{u"", {}}}, true, false},
        // A PATH of another type was read all the same: it names no program.
        SysInfoCase{"PathOfAnotherType", Stored{3, {0x43, 0x00, 0x3A, 0x00}}, text(folder), {folderTool}, gnomeAbout,
                    {{u"", {}}}, true, false},
        SysInfoCase{"PathAsNumber", Stored{Registry::TypeNumber, {1, 0, 0, 0}}, text(folder), {folderTool},
                    gnomeAbout, {{u"&h00000001", {}}}, true, false},
        SysInfoCase{"FolderEntryWithTheTool", std::nullopt, text(folder), {folderTool}, gnomeAbout,
                    {{folderTool, {}}}, false, false},
        // A folder entry is the registry's answer too, even one that leads nowhere.
        SysInfoCase{"FolderEntryWithoutTheTool", std::nullopt, text(folder), {folder, gnomeAbout.path}, gnomeAbout,
                    {}, true, false},
        SysInfoCase{"EmptyFolderEntry", std::nullopt, text(u""), {u"\\MSINFO32.EXE", gnomeAbout.path}, gnomeAbout,
                    {}, true, false},
        SysInfoCase{"FolderEntryOfAnotherType", std::nullopt, Stored{3, {0x43, 0x00}}, {u"\\MSINFO32.EXE"},
                    gnomeAbout, {}, true, false},
        SysInfoCase{"NothingInTheRegistryStartsTheDesktopTool", std::nullopt, std::nullopt,
                    {folderTool, gnomeAbout.path}, gnomeAbout, {gnomeAbout}, false, true},
        SysInfoCase{"DesktopToolThatFailsToStart", std::nullopt, std::nullopt, {folderTool}, gnomeAbout,
                    {gnomeAbout}, true, true},
        SysInfoCase{"NoToolAnywhere", std::nullopt, std::nullopt, {folderTool}, std::nullopt, {}, true, true}),
    [](const auto &paramInfo) { return paramInfo.param.name; });

// Every start throws, to test the path where StartSysInfo must catch the exception.
class ThrowingPrograms : public ProgramStarter {
public:
    bool startProgram(const std::u16string &, const std::vector<std::u16string> &) override
    {
        throw std::runtime_error("no process");
    }
};

TEST(StartSysInfo, AnExceptionEndsInTheOneMessage)
{
    MemoryRegistry registry;
    // A PATH is stored so that the starter is reached.
    registry.setString(root, pathKey, u"PATH", tool);
    RecordingMessages messages;
    RecordingShell shell;
    ThrowingPrograms programs;
    FakeFiles files;
    FakeSysInfoTools desktop;

    StartSysInfo({messages, shell, programs, files, registry, desktop});

    EXPECT_EQ(messages.shown, std::vector{unavailable});
    // The keys are closed even though the start ended in an exception.
    EXPECT_EQ(registry.openCount(), 0u);
}

} // namespace
} // namespace quorvin::testing
