/*
 * Builds a table of registry values, each with whether a key and value exist, the value's type and
 * raw bytes, whether GetKeyValue must read it and the text it must yield. bytesOf turns UTF-16
 * text into the bytes of its char16_t units in memory order. keyValueCases assembles the rows, and
 * PrintTo makes a failing row show only its name.
 */
#pragma once

#include "platform/registry.h"

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace quorvin::testing {

// Registry values and what GetKeyValue must make of them. The same rows run
// against the in-memory registry and, under Wine, against a real one.
struct KeyValueCase {
    enum class Stored { Value, NoKey, NoValue };

    std::string name;
    Stored stored;
    std::uint32_t type;
    std::vector<std::uint8_t> data;
    // Whether the read must succeed; text is empty both for rows that fail and for rows read but
    // unusable, such as the expandable string and binary rows.
    bool read;
    std::u16string text;
};

// Failures name the row instead of dumping its bytes.
inline void PrintTo(const KeyValueCase &row, std::ostream *out)
{
    *out << row.name;
}

inline std::vector<std::uint8_t> bytesOf(const std::u16string &text, bool withZero)
{
    // For u"abc" this is (3 + 1) * 2 = 8 bytes with the zero and 6 without; copying the zero is
    // possible because c_str always ends in one.
    std::vector<std::uint8_t> bytes((text.size() + (withZero ? 1 : 0)) * sizeof(char16_t));
    std::memcpy(bytes.data(), text.c_str(), bytes.size());
    return bytes;
}

inline std::vector<KeyValueCase> keyValueCases()
{
    using Stored = KeyValueCase::Stored;
    constexpr std::uint32_t typeExpandString = 2; // REG_EXPAND_SZ
    constexpr std::uint32_t typeBinary = 3;       // REG_BINARY
    const std::u16string path = u"C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe";
    // Taken together, the rows expect a limit of 1024 units: 1023 characters plus their zero are
    // read, 1024 characters without a zero are read, and 1024 with a zero are not.
    const std::u16string fullBuffer(1023, u'x');
    const std::u16string oneTooLong(1024, u'y');
    // A string of odd size loses its last lone byte. Numbers of any length come back as hex, last
    // byte first and two digits per byte, so {0x0A, 0x00} gives &h000A.
    return {
        {"String", Stored::Value, Registry::TypeString, bytesOf(path, true), true, path},
        {"StringWithoutZero", Stored::Value, Registry::TypeString, bytesOf(u"abc", false), true, u"abc"},
        {"StringOfOddSize", Stored::Value, Registry::TypeString, {'a', 0, 'b', 0, 'c'}, true, u"abc"},
        {"EmptyStringOfSizeZero", Stored::Value, Registry::TypeString, {}, true, u""},
        {"StringFillingTheBuffer", Stored::Value, Registry::TypeString, bytesOf(fullBuffer, true), true, fullBuffer},
        {"BufferFullWithoutZero", Stored::Value, Registry::TypeString, bytesOf(oneTooLong, false), true, oneTooLong},
        {"StringOneCharacterTooLong", Stored::Value, Registry::TypeString, bytesOf(oneTooLong, true), false, u""},
        {"NumberLastByteFirst", Stored::Value, Registry::TypeNumber, {0x04, 0x03, 0x02, 0xF1}, true,
         u"&hF1020304"},
        {"NumberOfTwoBytes", Stored::Value, Registry::TypeNumber, {0x0A, 0x00}, true, u"&h000A"},
        {"NumberOfNineBytes", Stored::Value, Registry::TypeNumber, {0x0A, 1, 2, 3, 4, 5, 6, 7, 0xFF}, true,
         u"&hFF070605040302010A"},
        // Read, but nothing this program can use.
        {"ExpandableString", Stored::Value, typeExpandString, bytesOf(u"%windir%\\msinfo32.exe", true), true, u""},
        {"Binary", Stored::Value, typeBinary, {0x41, 0x00, 0x42, 0x00}, true, u""},
        {"MissingKey", Stored::NoKey, 0, {}, false, u""},
        {"MissingValue", Stored::NoValue, 0, {}, false, u""},
    };
}

} // namespace quorvin::testing
