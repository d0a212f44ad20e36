// Feeds arbitrary UTF-16 into the four fields and checks what no table can
// enumerate: the block is pure ASCII, its lines stand in their order, and
// decoding every content value and the TITLE text gives the field back. Each
// escaping loop this processor can run must also write what the fastest does.
#include "compose/escapeloops.h"
#include "compose/modrating.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using quorvin::TagFields;

[[noreturn]] void fail(const char *what)
{
    fprintf(stderr, "property broken: %s\n", what);
    abort();
}

void check(bool ok, const char *what)
{
    if (!ok)
        fail(what);
}

// The controls a page may hold as they are: TAB, LF, FF and CR.
bool isAllowedControl(char16_t c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r';
}

// What a browser can be given of a field. No reference carries a lone
// surrogate, NUL, a C1 control (read as a Windows-1252 letter) or another
// control the page may not hold, so each is expected back as U+FFFD.
std::u16string readable(const std::u16string &field)
{
    std::u16string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char16_t c = field[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        const bool control = (c < 0x20 && !isAllowedControl(c)) || (c >= 0x7F && c <= 0x9F);
        if (high && i + 1 < field.size() && field[i + 1] >= 0xDC00 && field[i + 1] <= 0xDFFF) {
            out += c;
            out += field[++i];
        } else if (high || low || control) {
            out += char16_t(0xFFFD);
        } else {
            out += c;
        }
    }
    return out;
}

void appendCodePoint(std::u16string &out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// An HTML reader's view of escaped text, strict about what the composer may
// write: named entities for & < > " and decimal references only.
std::u16string decode(std::u16string_view text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t c = text[i];
        check(c < 0x80, "non-ASCII unit in block");
        check(c != u'<' && c != u'>', "raw angle bracket in escaped text");
        check((c >= 0x20 && c != 0x7F) || isAllowedControl(c), "raw control in escaped text");
        if (c != u'&') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t end = text.find(u';', i);
        check(end != std::u16string_view::npos, "unterminated reference");
        const std::u16string_view ref = text.substr(i + 1, end - i - 1);
        if (ref == u"amp") {
            out += u'&';
        } else if (ref == u"lt") {
            out += u'<';
        } else if (ref == u"gt") {
            out += u'>';
        } else if (ref == u"quot") {
            out += u'"';
        } else {
            check(ref.size() >= 2 && ref.size() <= 8 && ref[0] == u'#', "unknown reference");
            char32_t cp = 0;
            for (char16_t d : ref.substr(1)) {
                check(d >= u'0' && d <= u'9', "bad digit in reference");
                cp = cp * 10 + static_cast<char32_t>(d - u'0');
            }
            // Only what a browser reads back as that very code point.
            check(cp >= 0xA0 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF), "reference out of range");
            appendCodePoint(out, cp);
        }
        i = end + 1;
    }
    return out;
}

class Reader {
public:
    explicit Reader(std::u16string_view block) : m_rest(block) {}

    void expect(std::u16string_view fixed, const char *what)
    {
        check(m_rest.substr(0, fixed.size()) == fixed, what);
        m_rest.remove_prefix(fixed.size());
    }

    bool startsWith(std::u16string_view prefix) const { return m_rest.substr(0, prefix.size()) == prefix; }

    // Text up to `end`, which escaped text can never contain.
    std::u16string_view until(std::u16string_view end, const char *what)
    {
        const std::size_t at = m_rest.find(end);
        check(at != std::u16string_view::npos, what);
        const std::u16string_view text = m_rest.substr(0, at);
        m_rest.remove_prefix(at + end.size());
        return text;
    }

    bool atEnd() const { return m_rest.empty(); }

private:
    std::u16string_view m_rest;
};

void checkMeta(Reader &reader, std::u16string_view name, const std::u16string &field)
{
    const std::u16string open = u"<META name=\"" + std::u16string(name) + u"\" content=\"";
    if (field.empty()) {
        check(!reader.startsWith(open), "line of an empty field present");
        return;
    }
    reader.expect(open, "META line missing or out of order");
    const std::u16string_view content = reader.until(u"\">\r\n", "META line unterminated");
    check(content.find(u'"') == std::u16string_view::npos, "raw quote in content");
    check(decode(content) == readable(field), "content does not read back as the field");
}

void checkBlock(const std::u16string &block, const TagFields &fields)
{
    for (char16_t c : block)
        check(c < 0x80, "block is not pure ASCII");

    Reader reader(block);
    reader.expect(u"<HTML>\r\n<HEAD>\r\n", "head of block");
    if (!fields.Title.empty()) {
        reader.expect(u"<TITLE>", "TITLE line missing");
        check(decode(reader.until(u"</TITLE>\r\n", "TITLE unterminated")) == readable(fields.Title),
              "TITLE text does not read back as the field");
    } else {
        check(!reader.startsWith(u"<TITLE>"), "TITLE line of an empty title");
    }
    reader.expect(u"<META http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\">\r\n",
                  "content-type line");
    reader.expect(u"<META name=\"generator\" content=\"Orrinvale's Quorvin\">\r\n", "generator line");
    checkMeta(reader, u"author", fields.Author);
    checkMeta(reader, u"description", fields.Description);
    checkMeta(reader, u"keywords", fields.KeyWords);
    checkMeta(reader, u"title", fields.Title);
    reader.expect(u"</HEAD>\r\n</HTML>", "tail of block");
    check(reader.atEnd(), "text after </HTML>");
}

// The first four bytes choose where the UTF-16 rest is cut into four fields.
TagFields split(const std::uint8_t *data, std::size_t size)
{
    TagFields fields;
    if (size < 4)
        return fields;
    std::u16string units((size - 4) / 2, u'\0');
    std::memcpy(units.data(), data + 4, units.size() * 2);

    std::u16string *const parts[] = {&fields.Title, &fields.KeyWords, &fields.Description, &fields.Author};
    std::size_t at = 0;
    for (int i = 0; i < 4; ++i) {
        const std::size_t left = units.size() - at;
        const std::size_t take = i == 3 ? left : (left == 0 ? 0 : data[i] % (left + 1));
        *parts[i] = units.substr(at, take);
        at += take;
    }
    return fields;
}

// The lines are kept from one input to the next, as the composer keeps its
// own, so that every loop also writes over what an earlier input left.
void checkLoopsAgree(const TagFields &fields)
{
    namespace escape = quorvin::escape;
    static const std::vector<escape::Path> paths = escape::availablePaths();
    static std::vector<std::u16string> lines(paths.size() + 1);
    for (const std::u16string *field : {&fields.Title, &fields.KeyWords, &fields.Description, &fields.Author}) {
        for (quorvin::MarkupContext context :
             {quorvin::MarkupContext::QuotedAttribute, quorvin::MarkupContext::ElementText}) {
            const std::size_t end = escape::writeEscaped(escape::fastestLoop(), lines.back(), 0, *field, context);
            const std::u16string_view fastest(lines.back().data(), end);
            for (std::size_t p = 0; p < paths.size(); ++p) {
                const std::size_t pathEnd = escape::writeEscaped(paths[p].loop, lines[p], 0, *field, context);
                check(std::u16string_view(lines[p].data(), pathEnd) == fastest, "escaping loops disagree");
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const TagFields fields = split(data, size);
    checkLoopsAgree(fields);
    quorvin::modRating state;
    state.StoreFieldTags(fields);
    checkBlock(state.AssembleTagBlock(), fields);

    // A second build over the same state must leave no line of the first.
    const TagFields rotated{fields.Author, fields.Title, fields.KeyWords, fields.Description};
    state.StoreFieldTags(rotated);
    checkBlock(state.AssembleTagBlock(), rotated);
    return 0;
}
