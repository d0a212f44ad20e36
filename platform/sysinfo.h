#pragma once

#include "platform/registry.h"
#include "platform/services.h"

#include <optional>
#include <string>

namespace quorvin {

// Windows names its tool in the registry and offers no other.
class NoSysInfoTools final : public SysInfoToolFinder {
public:
    std::optional<ProgramCall> findTool() override { return std::nullopt; }
};

bool GetKeyValue(Registry &registry, Registry::Key KeyRoot, const std::u16string &KeyName,
                 const std::u16string &SubKeyRef, std::u16string &KeyVal);

void StartSysInfo(const Services &services);

} // namespace quorvin
