/*
 * Builds the HTML head block from the typed fields: each field becomes one META line escaped as a
 * quoted attribute, and the title also becomes a TITLE element. Assembly then adds the two fixed
 * lines and joins all seven between fixed head and tail text. Lines are rewritten in place in the
 * member strings, so a rebuild reuses their memory.
 */
#include "compose/modrating.h"

#include "compose/markup.h"

#include <initializer_list>

namespace quorvin {

void MakeMetaTag(std::u16string &line, std::u16string_view name, std::u16string_view content)
{
    // An empty field leaves no line, so the block carries no empty META tag.
    if (content.empty()) {
        line.clear();
        return;
    }
    constexpr std::u16string_view open = u"<META name=\"";
    constexpr std::u16string_view middle = u"\" content=\"";
    constexpr std::u16string_view close = u"\">\r\n";
    // The size counts the content unescaped; writeEscaped grows the line when escapes make it
    // longer.
    LineWriter writer(line, open.size() + name.size() + middle.size() + content.size() + close.size());
    writer.put(open);
    writer.put(name);
    writer.put(middle);
    writer.putEscaped(content, MarkupContext::QuotedAttribute);
    writer.put(close);
}

void modRating::StoreFieldTags(const TagFields &fields)
{
    MakeMetaTag(strTitleMeta, u"title", fields.Title);
    MakeMetaTag(strDescriptionMeta, u"description", fields.Description);
    MakeMetaTag(strAuthorMeta, u"author", fields.Author);
    MakeMetaTag(strKeyWordsMeta, u"keywords", fields.KeyWords);

    if (fields.Title.empty()) {
        strTitleElement.clear();
        return;
    }
    constexpr std::u16string_view open = u"<TITLE>";
    constexpr std::u16string_view close = u"</TITLE>\r\n";
    LineWriter writer(strTitleElement, open.size() + fields.Title.size() + close.size());
    writer.put(open);
    writer.putEscaped(fields.Title, MarkupContext::ElementText);
    writer.put(close);
}

std::u16string modRating::AssembleTagBlock()
{
    strContentTypeMeta = u"<META http-equiv=\"content-type\" content=\"text/html; charset=iso-8859-1\">\r\n";
    MakeMetaTag(strGeneratorMeta, u"generator", u"Orrinvale's Quorvin");

    constexpr std::u16string_view head = u"<HTML>\r\n<HEAD>\r\n";
    constexpr std::u16string_view tail = u"</HEAD>\r\n</HTML>";
    // The order the lines take in the block, which differs from the order they are built in.
    const std::initializer_list<const std::u16string *> lines = {
        &strTitleElement, &strContentTypeMeta, &strGeneratorMeta, &strAuthorMeta,
        &strDescriptionMeta, &strKeyWordsMeta, &strTitleMeta,
    };

    // Summed first, so the block is allocated once.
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
