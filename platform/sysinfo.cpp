#include "platform/sysinfo.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvin {

namespace {

constexpr char16_t unavailableMessage[] = u"System Information Is Unavailable At This Time";

// Closes the key on every way out of GetKeyValue, exceptions included.
class OpenKey {
public:
    OpenKey(Registry &registry, Registry::Key key)
        : m_registry(registry)
        , m_key(key)
    {
    }
    ~OpenKey() { m_registry.closeKey(m_key); }
    OpenKey(const OpenKey &) = delete;
    OpenKey &operator=(const OpenKey &) = delete;

private:
    Registry &m_registry;
    Registry::Key m_key;
};

// A number value as the registry's reader writes it: "&h", then its
// little-endian bytes last to first in hexadecimal. Left as it is, not turned
// into decimal, since no number names a program or a folder either way.
std::u16string numberText(const std::uint8_t *bytes, std::uint32_t size)
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text = u"&h";
    for (std::uint32_t i = size; i-- > 0;) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0xF];
    }
    return text;
}

enum class Outcome { Started, Failed, NotInRegistry };

Outcome outcome(bool started)
{
    return started ? Outcome::Started : Outcome::Failed;
}

Outcome startFromRegistry(const Services &services)
{
    std::u16string program;
    // A program named here that fails to start is the answer: the folder entry
    // is only for machines without this value.
    if (GetKeyValue(services.registry, Registry::LocalMachine, u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO", u"PATH",
                    program))
        return outcome(services.programs.startProgram(program, {}));

    std::u16string folder;
    if (!GetKeyValue(services.registry, Registry::LocalMachine, u"SOFTWARE\\Microsoft\\Shared Tools Location",
                     u"MSINFO", folder))
        return Outcome::NotInRegistry;
    // An empty folder names no folder: the name would fall to the root of the
    // current drive.
    if (folder.empty())
        return Outcome::Failed;
    program = folder + u"\\MSINFO32.EXE";
    return outcome(services.files.isNormalFile(program) && services.programs.startProgram(program, {}));
}

// Only a started program counts as success.
bool startTool(const Services &services)
{
    const Outcome fromRegistry = startFromRegistry(services);
    if (fromRegistry != Outcome::NotInRegistry)
        return fromRegistry == Outcome::Started;
    // Where the registry names no tool, as everywhere but on Windows, the
    // desktop's own tool is the one the user expects.
    const std::optional<ProgramCall> tool = services.sysInfoTools.findTool();
    return tool && services.programs.startProgram(tool->path, tool->arguments);
}

} // namespace

bool GetKeyValue(Registry &registry, Registry::Key KeyRoot, const std::u16string &KeyName,
                 const std::u16string &SubKeyRef, std::u16string &KeyVal)
{
    KeyVal.clear();

    // Read rights only: asking for write rights as well would lock out every
    // user who may merely read these keys.
    Registry::Key key = 0;
    if (registry.openKey(KeyRoot, KeyName, Registry::KeyRead, key) != Registry::Success)
        return false;
    const OpenKey open(registry, key);

    // 1024 characters; a value that does not fit counts as not found.
    std::array<char16_t, 1024> buffer{};
    std::uint32_t type = 0;
    std::uint32_t size = sizeof buffer;
    if (registry.queryValue(key, SubKeyRef, type, reinterpret_cast<std::uint8_t *>(buffer.data()), size) !=
            Registry::Success ||
        size > sizeof buffer)
        return false;

    if (type == Registry::TypeString) {
        // An odd size leaves half a character, completed by the zeroed buffer.
        std::size_t length = (size + 1) / 2;
        // A stored string usually ends in its zero; one written without it is kept whole.
        if (length > 0 && buffer[length - 1] == u'\0')
            --length;
        KeyVal.assign(buffer.data(), length);
        return true;
    }
    if (type == Registry::TypeNumber)
        KeyVal = numberText(reinterpret_cast<const std::uint8_t *>(buffer.data()), size);
    // A value of any other type was still read: it holds nothing this program
    // can use, so the text stays "", and a PATH value of that type is final
    // like any other, rather than sending the caller to the folder entry.
    return true;
}

void StartSysInfo(const Services &services)
{
    bool started = false;
    try {
        started = startTool(services);
    } catch (...) {
        // Whatever went wrong, the user learns only that the tool is unavailable.
        started = false;
    }
    if (!started)
        services.messages.showMessage(unavailableMessage);
}

} // namespace quorvin
