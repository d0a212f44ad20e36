// The fuzzer's seeds, run through the fuzzer's own checks in every ordinary
// test run: a check that fails aborts, and so fails the test.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

TEST(FuzzCorpus, EverySeedReadsBackAsTyped)
{
    std::size_t seeds = 0;
    for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(QUORVIN_FUZZ_CORPUS)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        SCOPED_TRACE(entry.path().filename().string());
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
        ++seeds;
    }
    EXPECT_GE(seeds, 7u) << "seeds in " << QUORVIN_FUZZ_CORPUS;
}

} // namespace
