#pragma once

#include "platform/registry.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quorvin::testing {

// A registry held in memory that answers the way Windows does: key paths
// match without regard to case, a missing key or value gives NotFound, a
// value larger than the buffer gives MoreData with the size it needs, and a
// key marked read-only refuses any mask that asks for write rights.
class MemoryRegistry : public Registry {
public:
    // Codes Windows gives that the registry's callers need not tell apart
    // from any other failure.
    static constexpr Result AccessDenied = 5; // ERROR_ACCESS_DENIED
    static constexpr Result MoreData = 234;   // ERROR_MORE_DATA

    void addKey(Key root, const std::u16string &path);
    // Creates the key if needed; the data are stored exactly as given.
    void setValue(Key root, const std::u16string &path, const std::u16string &name, std::uint32_t type,
                  std::vector<std::uint8_t> data);
    // Stored with its terminating zero, as Windows stores a string.
    void setString(Key root, const std::u16string &path, const std::u16string &name, const std::u16string &text);
    void refuseWriteAccess(Key root, const std::u16string &path);

    Result openKey(Key root, const std::u16string &subKey, std::uint32_t access, Key &key) override;
    Result queryValue(Key key, const std::u16string &valueName, std::uint32_t &type, std::uint8_t *data,
                      std::uint32_t &size) override;
    Result closeKey(Key key) override;

    // The access mask of every open asked for, in order.
    std::vector<std::uint32_t> accessMasks;
    std::size_t openCount() const { return m_open.size(); }

private:
    struct Value {
        std::uint32_t type;
        std::vector<std::uint8_t> data;
    };
    struct StoredKey {
        std::map<std::u16string, Value> values; // by folded value name
        bool refusesWrite = false;
    };
    using Path = std::pair<Key, std::u16string>; // root and folded key path

    static std::u16string fold(const std::u16string &text);
    StoredKey &keyAt(Key root, const std::u16string &path);

    std::map<Path, StoredKey> m_keys;
    std::map<Key, Path> m_open;
    Key m_nextHandle = 0x1000;
};

} // namespace quorvin::testing
