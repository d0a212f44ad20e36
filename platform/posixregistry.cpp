#include "platform/posixregistry.h"

namespace quorvin {

Registry::Result PosixRegistry::openKey(Key, const std::u16string &, std::uint32_t, Key &)
{
    return NotFound;
}

// No key is ever open, so any handle handed back here is not one of ours.
Registry::Result PosixRegistry::queryValue(Key, const std::u16string &, std::uint32_t &, std::uint8_t *,
                                           std::uint32_t &)
{
    return InvalidHandle;
}

Registry::Result PosixRegistry::closeKey(Key)
{
    return InvalidHandle;
}

} // namespace quorvin
