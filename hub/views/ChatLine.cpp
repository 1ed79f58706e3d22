/*
 * Builds a chat line from a speaker and a text in one of two styles, each parsed once on first use
 * and then shared by every line.
 */
#include "hub/views/ChatLine.h"

namespace vt2 {

const SharedTabStyle& ChatLine::NamedStyle() {
    static const SharedTabStyle style =
        std::make_shared<const TabDataStyle>(TabDataStyle::Parse({"-2cPY2", "lTW2"}));
    return style;
}

const SharedTabStyle& ChatLine::NoticeStyle() {
    static const SharedTabStyle style =
        std::make_shared<const TabDataStyle>(TabDataStyle::Parse({"1cTY2", "lTR2"}));
    return style;
}

ChatLine::ChatLine(std::string_view speaker, std::string_view text, int width) : TabDataLine("chat") {
    const std::string_view fields[] = {speaker, text};
    // An empty speaker picks the notice style; any other speaker picks the named style.
    Rebuild(speaker.empty() ? NoticeStyle() : NamedStyle(), fields, width);
}

} // namespace vt2
