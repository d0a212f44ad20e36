// peresources FILE: prints what Windows itself reads out of an exe's
// resources, for the checks of quorvin.exe and its installer to compare:
//   manifest <the application manifest, as embedded>
//   fixed <major.minor.build.revision of the version record's fixed part>
//   <Name>=<text> for each text of the version record's first translation
// Read through Windows' own calls, so under Wine it is what Explorer, the
// loader and Task Manager would see.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const wchar_t *text, int length)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

bool printManifest(const wchar_t *file)
{
    HMODULE module = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!module)
        return false;
    // Resource 1 of type RT_MANIFEST: the one the loader reads for an exe.
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    bool printed = false;
    if (found) {
        const DWORD size = SizeofResource(module, found);
        const void *data = LockResource(LoadResource(module, found));
        if (data) {
            std::printf("manifest ");
            std::fwrite(data, 1, size, stdout);
            std::printf("\n");
            printed = true;
        }
    }
    FreeLibrary(module);
    return printed;
}

bool printVersionRecord(const wchar_t *file)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0)
        return false;
    std::vector<char> record(size);
    if (!GetFileVersionInfoW(file, 0, size, record.data()))
        return false;
    void *value = nullptr;
    UINT length = 0;
    if (VerQueryValueW(record.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO)) {
        const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(value);
        std::printf("fixed %u.%u.%u.%u\n", unsigned(HIWORD(fixed->dwFileVersionMS)),
                    unsigned(LOWORD(fixed->dwFileVersionMS)), unsigned(HIWORD(fixed->dwFileVersionLS)),
                    unsigned(LOWORD(fixed->dwFileVersionLS)));
    }
    if (!VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return false;
    const auto *translation = static_cast<const WORD *>(value);
    wchar_t block[64];
    swprintf(block, 64, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    for (const wchar_t *name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName",
                                L"LegalCopyright", L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        const std::wstring path = std::wstring(block) + name;
        if (VerQueryValueW(record.data(), path.c_str(), &value, &length) && length > 0) {
            // The length counts the terminating zero.
            std::printf("%s=%s\n", utf8(name, -1).c_str(),
                        utf8(static_cast<const wchar_t *>(value), int(length) - 1).c_str());
        }
    }
    return true;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: peresources FILE\n");
        return 2;
    }
    const bool manifest = printManifest(argv[1]);
    const bool record = printVersionRecord(argv[1]);
    if (!manifest)
        std::fprintf(stderr, "no manifest in %s\n", utf8(argv[1], -1).c_str());
    if (!record)
        std::fprintf(stderr, "no version record in %s\n", utf8(argv[1], -1).c_str());
    return manifest || record ? 0 : 1;
}
