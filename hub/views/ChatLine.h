#pragma once

// One line of the chat: a tab data line built from a speaker's name and a
// text, in one of two fixed styles. With a name, the name is a yellow player
// button (a click asks for the player's information) followed by the text in
// white; without one (a notice) a narrow empty column and the text in red.
// Both styles are made once and shared by every chat line.

#include "hub/views/TabDataLine.h"

#include <string_view>

namespace vt2 {

class ChatLine : public TabDataLine {
public:
    static constexpr const char kTypeName[] = "ChatLine";

    // width: the pane's width less its scroll bar's room.
    ChatLine(std::string_view speaker, std::string_view text, int width);

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || TabDataLine::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }

    // "-2cPY2", "lTW2": the name sized to itself and a little more, then the text.
    static const SharedTabStyle& NamedStyle();
    // "1cTY2", "lTR2": an almost empty first column, then the text.
    static const SharedTabStyle& NoticeStyle();
};

} // namespace vt2
