// Stands in for the system information tool and for anything the shell opens:
// it records how it was started in "<its own path>.ran" and ends. Built with
// STANDIN_EXIT_STATUS, it ends with that status once it has recorded its run.
#include <windows.h>

#include <string>

#ifndef STANDIN_EXIT_STATUS
#define STANDIN_EXIT_STATUS 0
#endif

int main()
{
    std::wstring self(32768, L'\0');
    self.resize(GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));

    std::wstring folder(32768, L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    GetStartupInfoW(&startup);

    const std::wstring record = std::wstring(GetCommandLineW()) + L'\n' + folder + L'\n' +
                                std::to_wstring(startup.dwFlags) + L'\n' + std::to_wstring(startup.wShowWindow);

    // Written aside and then renamed, so a reader never sees half a record.
    const std::wstring partial = self + L".part";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const auto size = static_cast<DWORD>(record.size() * sizeof(wchar_t));
    const bool complete = WriteFile(file, record.data(), size, &written, nullptr) && written == size;
    CloseHandle(file);
    if (!complete)
        return 1;
    return MoveFileExW(partial.c_str(), (self + L".ran").c_str(), MOVEFILE_REPLACE_EXISTING) ? STANDIN_EXIT_STATUS : 1;
}
