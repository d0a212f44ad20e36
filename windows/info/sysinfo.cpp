#include "sysinfo.h"

namespace quorvin {

bool GetKeyValue(Registry &, Registry::Key, const std::u16string &, const std::u16string &, std::u16string &KeyVal)
{
    KeyVal.clear();
    return false; // placeholder until the About window work lands
}

void StartSysInfo(const Services &services)
{
    services.messages.showMessage(u"System Information Is Unavailable At This Time");
}

} // namespace quorvin
