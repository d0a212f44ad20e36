#include "platform/windowsregistry.h"

#include "platform/windowstext.h"

#include <windows.h>

namespace quorvin {

namespace {

// Roots arrive as their 32-bit values (0x80000002 for HKEY_LOCAL_MACHINE), but
// a 64-bit HKEY holds them sign-extended; an opened key's handle passes as is.
HKEY toHkey(Registry::Key key)
{
    if (key >= 0x80000000u && key <= 0xFFFFFFFFu)
        return reinterpret_cast<HKEY>(static_cast<LONG_PTR>(static_cast<LONG>(static_cast<DWORD>(key))));
    return reinterpret_cast<HKEY>(key);
}

} // namespace

Registry::Result WindowsRegistry::openKey(Key root, const std::u16string &subKey, std::uint32_t access, Key &key)
{
    HKEY opened = nullptr;
    const LONG result = RegOpenKeyExW(toHkey(root), wideText(subKey), 0, access, &opened);
    if (result == ERROR_SUCCESS)
        key = reinterpret_cast<Key>(opened);
    return result;
}

Registry::Result WindowsRegistry::queryValue(Key key, const std::u16string &valueName, std::uint32_t &type,
                                             std::uint8_t *data, std::uint32_t &size)
{
    DWORD valueType = 0;
    DWORD valueSize = size;
    const LONG result = RegQueryValueExW(toHkey(key), wideText(valueName), nullptr, &valueType, data, &valueSize);
    type = valueType;
    size = valueSize;
    return result;
}

Registry::Result WindowsRegistry::closeKey(Key key)
{
    return RegCloseKey(toHkey(key));
}

} // namespace quorvin
