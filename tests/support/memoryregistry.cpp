/*
 * Keeps registry keys in a map by root and case-folded path, each key holding its values by folded
 * name, and hands out numeric handles for opened keys. Test setup calls addKey, setValue,
 * setString and refuseWriteAccess, all of which create the key if it is missing. The code under
 * test then calls openKey, queryValue and closeKey as it would call Windows. Every openKey records
 * its access mask, and handles stay in m_open until closed, so openCount reveals keys left open.
 */
#include "tests/support/memoryregistry.h"

#include <algorithm>
#include <cstring>

namespace quorvin::testing {

namespace {

// Write rights a key can be asked for: KEY_SET_VALUE, KEY_CREATE_SUB_KEY,
// KEY_CREATE_LINK, DELETE, WRITE_DAC, WRITE_OWNER, GENERIC_WRITE, GENERIC_ALL.
constexpr std::uint32_t writeRights = 0x0002u | 0x0004u | 0x0020u | 0x00010000u | 0x00040000u | 0x00080000u |
                                      0x40000000u | 0x10000000u;

} // namespace

// Windows folds case over all of Unicode; ASCII is enough for the names tests use.
std::u16string MemoryRegistry::fold(const std::u16string &text)
{
    // u"Software" becomes u"SOFTWARE"; characters outside a to z pass through unchanged.
    std::u16string folded = text;
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; });
    return folded;
}

MemoryRegistry::StoredKey &MemoryRegistry::keyAt(Key root, const std::u16string &path)
{
    // operator[] inserts an empty key when none exists, which is how setup creates keys; a second
    // call for the same path keeps the existing values.
    return m_keys[{root, fold(path)}];
}

void MemoryRegistry::addKey(Key root, const std::u16string &path)
{
    keyAt(root, path);
}

void MemoryRegistry::setValue(Key root, const std::u16string &path, const std::u16string &name, std::uint32_t type,
                              std::vector<std::uint8_t> data)
{
    // A value already stored under the same folded name is replaced.
    keyAt(root, path).values[fold(name)] = {type, std::move(data)};
}

void MemoryRegistry::setString(Key root, const std::u16string &path, const std::u16string &name,
                               const std::u16string &text)
{
    // The extra unit holds the zero from c_str, so u"ab" is stored as 6 bytes.
    std::vector<std::uint8_t> data((text.size() + 1) * sizeof(char16_t));
    std::memcpy(data.data(), text.c_str(), data.size());
    setValue(root, path, name, TypeString, std::move(data));
}

void MemoryRegistry::refuseWriteAccess(Key root, const std::u16string &path)
{
    keyAt(root, path).refusesWrite = true;
}

Registry::Result MemoryRegistry::openKey(Key root, const std::u16string &subKey, std::uint32_t access, Key &key)
{
    // Recorded before the lookup, so failed opens appear in accessMasks too.
    accessMasks.push_back(access);
    const Path path{root, fold(subKey)};
    const auto found = m_keys.find(path);
    if (found == m_keys.end())
        return NotFound;
    // A mask without any write right still opens a key refusing writes.
    if (found->second.refusesWrite && (access & writeRights) != 0)
        return AccessDenied;
    // Handles count up from 0x1000 and are never reused, so a closed handle stays invalid.
    key = m_nextHandle++;
    m_open.emplace(key, path);
    return Success;
}

Registry::Result MemoryRegistry::queryValue(Key key, const std::u16string &valueName, std::uint32_t &type,
                                            std::uint8_t *data, std::uint32_t &size)
{
    const auto open = m_open.find(key);
    if (open == m_open.end())
        return InvalidHandle;
    // Keys are never removed from m_keys and m_open only holds paths found there, so at() finds
    // this one.
    const StoredKey &stored = m_keys.at(open->second);
    const auto found = stored.values.find(fold(valueName));
    if (found == stored.values.end())
        return NotFound;

    const Value &value = found->second;
    const auto needed = static_cast<std::uint32_t>(value.data.size());
    type = value.type;
    // Without a buffer Windows only reports the size.
    if (data == nullptr) {
        size = needed;
        return Success;
    }
    // For an 8-byte value and a size of 4, this returns MoreData with size set to 8 and leaves the
    // buffer untouched.
    if (needed > size) {
        size = needed;
        return MoreData;
    }
    std::copy(value.data.begin(), value.data.end(), data);
    size = needed;
    return Success;
}

Registry::Result MemoryRegistry::closeKey(Key key)
{
    // Closing the same handle twice gives InvalidHandle the second time.
    return m_open.erase(key) == 1 ? Success : InvalidHandle;
}

} // namespace quorvin::testing
