#include "tests/platform/winetesting.h"

#include "platform/windowsshell.h"
#include "platform/windowstext.h"

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quorvin::testing {

namespace {

std::u16string recordOf(const std::u16string &path)
{
    // The record sits beside the program under its name plus ".ran", so callers pass only the
    // program path.
    return path + u".ran";
}

} // namespace

ScratchFolder::ScratchFolder(const std::u16string &name)
{
    std::u16string temp(MAX_PATH + 1, u'\0');
    // GetTempPathW returns the length written without the zero, or zero on failure, which leaves
    // the string empty.
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), reinterpret_cast<wchar_t *>(temp.data())));
    if (temp.empty())
        throw std::runtime_error("no temporary folder");
    // Dropped so the separator added next is not doubled.
    if (temp.back() == u'\\')
        temp.pop_back();
    m_path = temp + u"\\" + name;
    // Clears leftovers of an earlier run, so an old record cannot make hasRun true early.
    std::filesystem::remove_all(std::filesystem::path(m_path));
    std::filesystem::create_directories(std::filesystem::path(m_path));
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(std::filesystem::path(m_path), ignored);
}

void placeStandIn(const std::u16string &path)
{
    const std::u16string standIn = WindowsShell::programFolder() + u"\\sysinfo_standin.exe";
    // FALSE lets the copy overwrite a file already there.
    if (!CopyFileW(wideText(standIn), wideText(path), FALSE))
        throw std::runtime_error("cannot copy the stand-in program");
}

std::optional<StandInRun> waitForRun(const std::u16string &path, std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::ifstream file;
    for (;;) {
        // Under Wine the renamed record can be seen a moment before it can be
        // opened, while the stand-in's rename still holds it.
        if (hasRun(path)) {
            file.open(std::filesystem::path(recordOf(path)), std::ios::binary);
            if (file.is_open())
                break;
        }
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // Two bytes make one UTF-16 unit; an odd last byte is dropped, so 9 bytes give 4 units.
    std::u16string text(bytes.size() / 2, u'\0');
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(text.size() * 2),
              reinterpret_cast<char *>(text.data()));

    // Starts with one line, so three newlines give the four required, as in "a\nb\n1\n2"; a
    // trailing newline makes five.
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == u'\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    if (lines.size() != 4)
        throw std::runtime_error("the stand-in's record is malformed");
    const auto number = [](const std::u16string &digits) {
        return std::stoul(std::string(digits.begin(), digits.end()));
    };
    return StandInRun{lines[0], lines[1], number(lines[2]), number(lines[3])};
}

bool hasRun(const std::u16string &path)
{
    return GetFileAttributesW(wideText(recordOf(path))) != INVALID_FILE_ATTRIBUTES;
}

bool sameWindowsPath(const std::u16string &a, const std::u16string &b)
{
    // TRUE ignores case, as Windows paths do; explicit lengths make terminators unnecessary.
    return CompareStringOrdinal(wideText(a), static_cast<int>(a.size()), wideText(b), static_cast<int>(b.size()),
                                TRUE) == CSTR_EQUAL;
}

} // namespace quorvin::testing
