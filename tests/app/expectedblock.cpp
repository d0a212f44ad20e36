// expectedblock FIELDS BLOCK: writes to BLOCK the tag block the composer makes
// of the four fields in FIELDS, so that the end-to-end test can hold what the
// tag window put on the clipboard against it. FIELDS holds title, keywords,
// description and author in UTF-8, parted by NUL characters; BLOCK gets UTF-8.
// Built for Windows and run under Wine, it converts text as the program does.
#include "compose/modrating.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::u16string fromUtf8(const std::string &text)
{
    if (text.empty())
        return {};
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    if (length <= 0)
        throw std::runtime_error("the fields are not UTF-8");
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        reinterpret_cast<wchar_t *>(wide.data()), length);
    return wide;
}

std::string toUtf8(const std::u16string &text)
{
    if (text.empty())
        return {};
    const auto *wide = reinterpret_cast<const wchar_t *>(text.data());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: expectedblock FIELDS BLOCK\n", stderr);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> parts(1);
    for (char c : bytes) {
        if (c == '\0')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    if (parts.size() != 4) {
        std::fprintf(stderr, "%s holds %zu fields, not 4\n", argv[1], parts.size());
        return 1;
    }

    quorvin::modRating composer;
    composer.StoreFieldTags({fromUtf8(parts[0]), fromUtf8(parts[1]), fromUtf8(parts[2]), fromUtf8(parts[3])});
    const std::string block = toUtf8(composer.AssembleTagBlock());

    std::ofstream out(argv[2], std::ios::binary);
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return out.good() ? 0 : 1;
}
