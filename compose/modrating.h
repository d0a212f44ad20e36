#pragma once

#include "compose/tagfields.h"

#include <string>
#include <string_view>

namespace quorvin {

// Builds one META line, or "" when `content` is "". The content is escaped for a
// quoted attribute, so the line always reads back as exactly what was typed.
void MakeMetaTag(std::u16string &line, std::u16string_view name, std::u16string_view content);

// The composer state that waits between Build Tags and the tag window. The
// application owns one for its whole run; each string holds "" or exactly one
// tag line ending in CR LF.
class modRating {
public:
    // Build phase: overwrites all five field lines, so nothing of an earlier
    // build survives. Four empty fields are accepted; refusing them is the
    // caller's rule.
    void StoreFieldTags(const TagFields &fields);

    // Assembly phase: rewrites the two fixed lines and joins the block. The last
    // line, "</HTML>", has no CR LF.
    std::u16string AssembleTagBlock();

private:
    std::u16string strTitleElement;
    std::u16string strContentTypeMeta;
    std::u16string strGeneratorMeta;
    std::u16string strAuthorMeta;
    std::u16string strDescriptionMeta;
    std::u16string strKeyWordsMeta;
    std::u16string strTitleMeta;
};

} // namespace quorvin
