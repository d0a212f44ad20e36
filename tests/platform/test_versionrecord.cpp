#include "platform/identity.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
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

// The record's numbers are major.minor.0.revision.
TEST_F(VersionRecord, FixedVersionsFollowTheProjectVersion)
{
    void *value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(m_record.data(), L"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    const DWORD high = DWORD(quorvin::identity::versionMajor) << 16 | DWORD(quorvin::identity::versionMinor);
    const DWORD low = DWORD(quorvin::identity::versionRevision);
    EXPECT_EQ(fixed->dwFileVersionMS, high);
    EXPECT_EQ(fixed->dwFileVersionLS, low);
    EXPECT_EQ(fixed->dwProductVersionMS, high);
    EXPECT_EQ(fixed->dwProductVersionLS, low);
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

// The texts name the program by its title; the version text has the minor
// number in two digits and the revision in four, as "1.00.0001" for 1.0.1.
TEST_F(VersionRecord, StringsAreExactlyAsPublished)
{
    const std::wstring title(reinterpret_cast<const wchar_t *>(quorvin::identity::title));
    wchar_t version[32];
    std::swprintf(version, 32, L"%d.%02d.%04d", quorvin::identity::versionMajor, quorvin::identity::versionMinor,
                  quorvin::identity::versionRevision);
    const std::pair<const wchar_t *, std::wstring> expected[] = {
        {L"CompanyName", L"Orrinvale"},
        // What Task Manager and Explorer show as the program's name.
        {L"FileDescription", L"Quorvin"},
        // LICENSE's copyright line.
        {L"LegalCopyright", L"Copyright (c) 2026 Orrinvale"},
        {L"ProductName", title},
        {L"FileVersion", version},
        {L"ProductVersion", version},
        {L"InternalName", title},
        {L"OriginalFilename", title + L".exe"},
    };
    for (const auto &[name, value] : expected)
        EXPECT_EQ(text(name), value) << std::string(name, name + wcslen(name));
}

} // namespace
