#pragma once

#include "platform/identity.h"
#include "widgets/textconv.h"

#include <QString>

namespace quorvin {

// The home page as the link labels show it: without its final "/", which
// the address they open keeps.
inline QString homePageCaption()
{
    std::u16string address = identity::homePage;
    if (!address.empty() && address.back() == u'/')
        address.pop_back();
    return toQString(address);
}

} // namespace quorvin
