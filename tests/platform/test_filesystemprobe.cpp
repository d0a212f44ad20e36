/*
 * Checks FilesystemProbe::isNormalFile against real entries in a folder under the system temporary
 * folder, which the fixture makes before each test and removes after it.
 */
#include "platform/filesystemprobe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quorvin {
namespace {

namespace fs = std::filesystem;

// A folder of its own per run, removed afterwards, with one file and one folder in it.
class FilesystemProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name keeps each test's folder apart, and remove_all first clears what an
        // earlier run may have left.
        m_root = fs::temp_directory_path() / (std::string("quorvin probe ") + test->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "MSInfo");
        std::ofstream(m_root / "MSINFO32.EXE") << "stand-in";
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::u16string at(const char *name) const { return (m_root / name).u16string(); }

    fs::path m_root;
};

TEST_F(FilesystemProbeTest, OnlyAnExistingNormalFileCounts)
{
    FilesystemProbe probe;
    EXPECT_TRUE(probe.isNormalFile(at("MSINFO32.EXE")));
    EXPECT_FALSE(probe.isNormalFile(at("MSInfo")));
    EXPECT_FALSE(probe.isNormalFile(at("missing.exe")));
    // A path that goes through a file as if it were a folder answers false.
    EXPECT_FALSE(probe.isNormalFile(at("MSINFO32.EXE/inside")));
    EXPECT_FALSE(probe.isNormalFile(u""));
}

TEST_F(FilesystemProbeTest, ANameThatIsNoValidTextIsNoFile)
{
    FilesystemProbe probe;
    // The trailing unpaired surrogate makes the name no valid text, so it is no file even though
    // the part before it exists.
    EXPECT_FALSE(probe.isNormalFile(at("MSINFO32.EXE") + u'\xD800'));
}

} // namespace
} // namespace quorvin
