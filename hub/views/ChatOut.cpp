/*
 * Appends chat lines to the end of the list box, drops the oldest rows past the history limit and
 * scrolls to the newest. It can also write the lines' exported text to a file and report the
 * outcome as a notice line in the pane itself.
 */
#include "hub/views/ChatOut.h"

#include "gadgets/ScrollBar.h"
#include "hub/views/ChatLine.h"
#include "hub/views/TabDataLine.h"

#include <cstdio>

namespace vt2 {

ChatOut::ChatOut() : ListBox(kName) {
    SetScrollSteps(10, 1);
    SetBarColors({32, 32, 200}, {128, 128, 255});
}

void ChatOut::AddChatText(std::string_view speaker, std::string_view text) {
    Append(new ChatLine(speaker, text, ItemWidth()));
}

void ChatOut::AddChatLine(std::string_view style, Fields fields) {
    Append(TabDataLine::MakeFromTable("member", style, fields, ItemWidth()));
}

void ChatOut::Append(Gadget* line) {
    if (line != nullptr) {
        line->SetVisible(true);
        AddRow(line);
    }
    // Trimming and scrolling run even when line is null (a style the server never defined); with
    // 501 rows, row 0 is removed once.
    while (RowCount() > kHistoryLimit) {
        RemoveRow(0, true);
    }
    // The view follows the newest line.
    if (ScrollBar* bar = VBar()) {
        ScrollVerticalTo(bar->Maximum());
    }
    if (line != nullptr && line->IsA(TabDataLine::kTypeName) &&
        static_cast<TabDataLine*>(line)->WantsFocus()) {
        line->Focus();
    }
}

void ChatOut::ClearChat() {
    RemoveAll();
}

bool ChatOut::CaptureChat(const std::string& fileName) {
    std::FILE* file = std::fopen(fileName.c_str(), "w");
    if (file == nullptr) {
        AddChatText({}, "Failed to write file");
        return false;
    }
    // An empty pane leaves the file just opened, now truncated to nothing, and returns true with
    // no report.
    if (RowCount() == 0) {
        std::fclose(file);
        return true;
    }
    std::string text;
    int count = 0;
    for (const Gadget* row = ListArea()->FirstChild(); row != nullptr; row = row->NextSibling()) {
        // Only tab data lines are exported, and count tallies only those whose ExportText returned
        // true.
        if (row->IsA(TabDataLine::kTypeName) && static_cast<const TabDataLine*>(row)->ExportText(&text)) {
            ++count;
        }
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // A capture that did not reach the disk whole is not reported as done.
    if (std::fclose(file) != 0 || !written) {
        AddChatText({}, "Failed to write file");
        return false;
    }
    char report[64];
    std::snprintf(report, sizeof report, "%d lines captured.", count);
    AddChatText({}, report);
    return true;
}

} // namespace vt2
