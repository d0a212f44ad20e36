#include "platform/sysinfo.h"

#include "tests/support/fakes.h"
#include "tests/support/keyvaluecases.h"
#include "platform/memoryregistry.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace quorvin::testing {
namespace {

constexpr Registry::Key root = Registry::LocalMachine;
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

    std::u16string text = u"left over from before";
    EXPECT_EQ(GetKeyValue(registry, root, key, u"Value", text), row.read);
    EXPECT_EQ(text, row.text);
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
    EXPECT_EQ(registry.accessMasks[0], Registry::KeyRead);
}

struct SysInfoCase {
    std::string name;
    // A string is stored as REG_SZ; nullopt leaves the value out.
    std::optional<std::u16string> pathValue;
    std::optional<std::u16string> folderValue;
    std::vector<std::u16string> files;
    bool startSucceeds;
    std::vector<std::u16string> started;
    bool message;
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
        registry.setString(root, u"SOFTWARE\\Microsoft\\Shared Tools\\MSInfo", u"PATH", *row.pathValue);
    if (row.folderValue)
        registry.setString(root, u"Software\\Microsoft\\Shared Tools Location", u"MSINFO", *row.folderValue);
    RecordingMessages messages;
    RecordingShell shell;
    RecordingPrograms programs;
    programs.succeeds = row.startSucceeds;
    FakeFiles files;
    files.existing = row.files;

    StartSysInfo({messages, shell, programs, files, registry});

    EXPECT_EQ(programs.started, row.started);
    EXPECT_EQ(messages.shown, row.message ? std::vector{unavailable} : std::vector<std::u16string>{});
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(registry.openCount(), 0u);
}

const std::u16string tool = u"C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe";
const std::u16string folder = u"C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo";
const std::u16string folderTool = folder + u"\\MSINFO32.EXE";

INSTANTIATE_TEST_SUITE_P(
    Registry, StartSysInfoTable,
    ::testing::Values(
        SysInfoCase{"PathStartsTheExactProgram", tool, folder, {folderTool}, true, {tool}, false},
        // The folder entry would work, but a PATH that names something is final.
        SysInfoCase{"PathNamingAMissingProgram", tool, folder, {folderTool}, false, {tool}, true},
        SysInfoCase{"EmptyPath", u"", folder, {folderTool}, false, {u""}, true},
        SysInfoCase{"FolderEntryWithTheTool", std::nullopt, folder, {folderTool}, true, {folderTool}, false},
        SysInfoCase{"FolderEntryWithoutTheTool", std::nullopt, folder, {folder}, true, {}, true},
        SysInfoCase{"FolderEntryWhoseToolFailsToStart", std::nullopt, folder, {folderTool}, false, {folderTool},
                    true},
        SysInfoCase{"NothingInTheRegistry", std::nullopt, std::nullopt, {folderTool}, true, {}, true}),
    [](const auto &paramInfo) { return paramInfo.param.name; });

TEST(StartSysInfo, PathOfAnotherTypeFallsBackToTheFolderEntry)
{
    MemoryRegistry registry;
    registry.setValue(root, pathKey, u"PATH", 3, {0x43, 0x00, 0x3A, 0x00});
    registry.setString(root, folderKey, u"MSINFO", folder);
    RecordingMessages messages;
    RecordingShell shell;
    RecordingPrograms programs;
    FakeFiles files;
    files.existing = {folderTool};

    StartSysInfo({messages, shell, programs, files, registry});

    EXPECT_EQ(programs.started, std::vector{folderTool});
    EXPECT_EQ(files.asked, std::vector{folderTool});
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(registry.openedPaths, (std::vector{pathKey, folderKey}));
}

class ThrowingPrograms : public ProgramStarter {
public:
    bool startProgram(const std::u16string &) override { throw std::runtime_error("no process"); }
};

TEST(StartSysInfo, AnExceptionEndsInTheOneMessage)
{
    MemoryRegistry registry;
    registry.setString(root, pathKey, u"PATH", tool);
    RecordingMessages messages;
    RecordingShell shell;
    ThrowingPrograms programs;
    FakeFiles files;

    StartSysInfo({messages, shell, programs, files, registry});

    EXPECT_EQ(messages.shown, std::vector{unavailable});
    EXPECT_EQ(registry.openCount(), 0u);
}

} // namespace
} // namespace quorvin::testing
