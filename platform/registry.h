#pragma once

#include <cstdint>
#include <string>

namespace quorvin {

// The few registry operations the About window needs, with the Windows
// registry's own handles, masks, types and result codes, so that the Windows
// implementation is a thin pass-through and the others behave alike.
class Registry {
public:
    using Key = std::uintptr_t;
    using Result = std::int32_t;

    static constexpr Key LocalMachine = 0x80000002u; // HKEY_LOCAL_MACHINE
    static constexpr std::uint32_t KeyRead = 0x20019u; // KEY_READ
    static constexpr std::uint32_t TypeString = 1;     // REG_SZ
    static constexpr std::uint32_t TypeNumber = 4;     // REG_DWORD
    static constexpr Result Success = 0;               // ERROR_SUCCESS
    static constexpr Result NotFound = 2;              // ERROR_FILE_NOT_FOUND
    static constexpr Result InvalidHandle = 6;         // ERROR_INVALID_HANDLE

    virtual ~Registry() = default;

    // Opens `subKey` under `root` asking for `access`; on Success `key` is open.
    virtual Result openKey(Key root, const std::u16string &subKey, std::uint32_t access, Key &key) = 0;

    // Reads `valueName` into `data`, which holds `size` bytes. On return `type`
    // is the value's type and `size` its size in bytes; a value larger than the
    // buffer fails (ERROR_MORE_DATA on Windows), with `size` the size it needs.
    virtual Result queryValue(Key key, const std::u16string &valueName, std::uint32_t &type, std::uint8_t *data,
                              std::uint32_t &size) = 0;

    virtual Result closeKey(Key key) = 0;
};

} // namespace quorvin
