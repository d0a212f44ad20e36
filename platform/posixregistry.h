#pragma once

#include "platform/registry.h"

namespace quorvin {

// There is no registry outside Windows: no key can be opened, so every lookup
// of the system information program fails and the user gets the message.
class PosixRegistry : public Registry {
public:
    Result openKey(Key root, const std::u16string &subKey, std::uint32_t access, Key &key) override;
    Result queryValue(Key key, const std::u16string &valueName, std::uint32_t &type, std::uint8_t *data,
                      std::uint32_t &size) override;
    Result closeKey(Key key) override;
};

} // namespace quorvin
