#include "compose/modrating.h"

#include "compose/markup.h"

#include <initializer_list>

namespace quorvin {
namespace {

constexpr std::u16string_view crlf = u"\r\n";

// Room for the text plus a little escaping; a text that escapes more grows the
// line geometrically, still in linear time.
void reserveFor(std::u16string &line, std::u16string_view text, std::size_t fixed)
{
    line.reserve(fixed + text.size() + text.size() / 8);
}

} // namespace

void MakeMetaTag(std::u16string &line, std::u16string_view name, std::u16string_view content)
{
    line.clear();
    if (content.empty())
        return;
    constexpr std::u16string_view open = u"<META name=\"";
    constexpr std::u16string_view middle = u"\" content=\"";
    constexpr std::u16string_view close = u"\">";
    reserveFor(line, content, open.size() + name.size() + middle.size() + close.size() + crlf.size());
    line += open;
    line += name;
    line += middle;
    appendEscaped(line, content, MarkupContext::QuotedAttribute);
    line += close;
    line += crlf;
}

void modRating::StoreFieldTags(const TagFields &fields)
{
    MakeMetaTag(strTitleMeta, u"title", fields.Title);
    MakeMetaTag(strDescriptionMeta, u"description", fields.Description);
    MakeMetaTag(strAuthorMeta, u"author", fields.Author);
    MakeMetaTag(strKeyWordsMeta, u"keywords", fields.KeyWords);

    strTitleElement.clear();
    if (!fields.Title.empty()) {
        constexpr std::u16string_view open = u"<TITLE>";
        constexpr std::u16string_view close = u"</TITLE>";
        reserveFor(strTitleElement, fields.Title, open.size() + close.size() + crlf.size());
        strTitleElement += open;
        appendEscaped(strTitleElement, fields.Title, MarkupContext::ElementText);
        strTitleElement += close;
        strTitleElement += crlf;
    }
}

std::u16string modRating::AssembleTagBlock()
{
    strContentTypeMeta = u"<META http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\">\r\n";
    MakeMetaTag(strGeneratorMeta, u"generator", u"Orrinvale's Quorvin");

    constexpr std::u16string_view head = u"<HTML>\r\n<HEAD>\r\n";
    constexpr std::u16string_view tail = u"</HEAD>\r\n</HTML>";
    const std::initializer_list<const std::u16string *> lines = {
        &strTitleElement, &strContentTypeMeta, &strGeneratorMeta, &strAuthorMeta,
        &strDescriptionMeta, &strKeyWordsMeta, &strTitleMeta,
    };

    std::size_t size = head.size() + tail.size();
    for (const std::u16string *line : lines)
        size += line->size();

    std::u16string block;
    block.reserve(size);
    block += head;
    for (const std::u16string *line : lines)
        block += *line;
    block += tail;
    return block;
}

} // namespace quorvin
