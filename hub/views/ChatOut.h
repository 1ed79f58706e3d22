#pragma once

// The chat output pane ("ChatOut"): a list box of chat lines and of lines the
// server sends ready laid out in one of its styles. New lines go at the end
// and the view follows them; the pane keeps the newest kHistoryLimit lines.
// Its contents can be captured to a text file.

#include "gadgets/ListBox.h"
#include "hub/protocol/HubListener.h"

#include <string>
#include <string_view>

namespace vt2 {

class ChatOut : public ListBox {
public:
    static constexpr const char kTypeName[] = "ChatOut";
    static constexpr const char kName[] = "ChatOut";
    static constexpr int kHistoryLimit = 500;
    // Lines leave this much of the pane's width to its scroll bar.
    static constexpr int kBarRoom = 16;

    ChatOut();

    bool IsA(const char* typeName) const override { return typeName == kTypeName || ListBox::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }

    // A chat line; without a speaker (empty) a notice.
    void AddChatText(std::string_view speaker, std::string_view text);
    // A line in a style of the hub's table (named "member"); a style the
    // server never defined adds nothing.
    void AddChatLine(std::string_view style, Fields fields);
    void ClearChat();
    // Writes every line as text (see TabDataLine::ExportText) to the file,
    // replacing it, then reports "%d lines captured." in the pane (not for an
    // empty pane, which leaves an empty file). A file that cannot be written
    // reports "Failed to write file" and gives false.
    bool CaptureChat(const std::string& fileName);

    // How wide the lines are built.
    int ItemWidth() const { return Width() - kBarRoom; }

private:
    void Append(Gadget* line);
};

} // namespace vt2
