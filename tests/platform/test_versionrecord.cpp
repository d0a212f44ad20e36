#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

// The version record compiled into this very executable, read back the way
// Explorer reads it.
class VersionRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        wchar_t self[MAX_PATH * 4] = {};
        ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH * 4), 0u);
        DWORD ignored = 0;
        const DWORD size = GetFileVersionInfoSizeW(self, &ignored);
        ASSERT_NE(size, 0u);
        m_record.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(self, 0, size, m_record.data()));
    }

    std::wstring text(const std::wstring &name)
    {
        void *value = nullptr;
        UINT length = 0;
        const std::wstring path = L"\\StringFileInfo\\040904B0\\" + name;
        if (!VerQueryValueW(m_record.data(), path.c_str(), &value, &length) || length == 0)
            return L"(missing)";
        // The length counts the terminating zero.
        return std::wstring(static_cast<const wchar_t *>(value), length - 1);
    }

    std::vector<std::byte> m_record;
};

TEST_F(VersionRecord, FixedVersionsAre1001)
{
    void *value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(m_record.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
}

TEST_F(VersionRecord, TranslationIsUsEnglishUnicode)
{
    void *value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(m_record.data(), L"\\VarFileInfo\\Translation", &value, &length));
    ASSERT_EQ(length, 2 * sizeof(WORD));
    const auto *words = static_cast<const WORD *>(value);
    EXPECT_EQ(words[0], 0x0409);
    EXPECT_EQ(words[1], 1200);
}

TEST_F(VersionRecord, StringsAreExactlyAsPublished)
{
    const std::pair<const wchar_t *, const wchar_t *> expected[] = {
        {L"CompanyName", L"Orrinvale"},
        {L"ProductName", L"Quorvin 1.0.1"},
        {L"FileVersion", L"1.00.0001"},
        {L"ProductVersion", L"1.00.0001"},
        {L"InternalName", L"Quorvin 1.0.1"},
        {L"OriginalFilename", L"Quorvin 1.0.1.exe"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(text(name), value) << std::string(name, name + wcslen(name));
}

} // namespace
