#include "platform/windowsregistry.h"

#include "tests/support/keyvaluecases.h"
#include "platform/sysinfo.h"
#include "platform/windowstext.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace quorvin::testing {
namespace {

const std::u16string testsKey = u"SOFTWARE\\Quorvin Tests";

// Each row gets a key of its own under HKLM (Wine runs as administrator), and
// the whole tree goes again afterwards.
class WindowsRegistryTable : public ::testing::TestWithParam<KeyValueCase> {
protected:
    void SetUp() override
    {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, wideText(testsKey));
        const KeyValueCase &row = GetParam();
        m_key = testsKey + u"\\" + std::u16string(row.name.begin(), row.name.end());
        if (row.stored == KeyValueCase::Stored::NoKey)
            return;

        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, wideText(m_key), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        if (row.stored == KeyValueCase::Stored::Value) {
            // Wine adds a missing terminating zero when one happens to follow
            // the data in memory; a character after it keeps the data as given.
            std::vector<std::uint8_t> data = row.data;
            data.insert(data.end(), {'Z', 0, 'Z', 0});
            EXPECT_EQ(RegSetValueExW(key, L"Value", 0, row.type, data.data(), static_cast<DWORD>(row.data.size())),
                      ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, wideText(testsKey)); }

    std::u16string m_key;
};

TEST_P(WindowsRegistryTable, ReadsWhatItCan)
{
    const KeyValueCase &row = GetParam();
    WindowsRegistry registry;
    std::u16string text = u"left over from before";
    EXPECT_EQ(GetKeyValue(registry, Registry::LocalMachine, m_key, u"Value", text), row.read);
    EXPECT_EQ(text, row.text);
}

INSTANTIATE_TEST_SUITE_P(Values, WindowsRegistryTable, ::testing::ValuesIn(keyValueCases()),
                         [](const auto &paramInfo) { return paramInfo.param.name; });

// The in-memory registry of the other tests answers a value too large for the
// buffer the same way; this is where that is checked against a real registry.
TEST(WindowsRegistry, ATooLargeValueGivesTheSizeItNeeds)
{
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, wideText(testsKey), 0, nullptr, 0, KEY_WRITE, nullptr, &created,
                              nullptr),
              ERROR_SUCCESS);
    const wchar_t text[] = L"twelve chars";
    RegSetValueExW(created, L"Value", 0, REG_SZ, reinterpret_cast<const BYTE *>(text), sizeof text);
    RegCloseKey(created);

    WindowsRegistry registry;
    Registry::Key key = 0;
    ASSERT_EQ(registry.openKey(Registry::LocalMachine, testsKey, Registry::KeyRead, key), Registry::Success);
    std::uint8_t buffer[8] = {};
    std::uint32_t type = 0;
    std::uint32_t size = sizeof buffer;
    EXPECT_EQ(registry.queryValue(key, u"Value", type, buffer, size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);
    EXPECT_EQ(type, Registry::TypeString);
    EXPECT_EQ(registry.closeKey(key), Registry::Success);
    EXPECT_EQ(registry.closeKey(key), Registry::InvalidHandle);

    RegDeleteTreeW(HKEY_LOCAL_MACHINE, wideText(testsKey));
}

} // namespace
} // namespace quorvin::testing
