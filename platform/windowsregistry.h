#pragma once

#include "platform/registry.h"

namespace quorvin {

// The Windows registry through advapi32's wide functions, results passed on unchanged.
class WindowsRegistry : public Registry {
public:
    Result openKey(Key root, const std::u16string &subKey, std::uint32_t access, Key &key) override;
    Result queryValue(Key key, const std::u16string &valueName, std::uint32_t &type, std::uint8_t *data,
                      std::uint32_t &size) override;
    Result closeKey(Key key) override;
};

} // namespace quorvin
