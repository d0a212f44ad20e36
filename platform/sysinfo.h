#pragma once

#include "platform/registry.h"
#include "platform/services.h"

#include <string>

namespace quorvin {

bool GetKeyValue(Registry &registry, Registry::Key KeyRoot, const std::u16string &KeyName,
                 const std::u16string &SubKeyRef, std::u16string &KeyVal);

void StartSysInfo(const Services &services);

} // namespace quorvin
