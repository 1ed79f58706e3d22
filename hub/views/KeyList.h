#pragma once

// A list of server-laid-out lines addressed by key ("KeyList"): the server
// sets a line under a key and later replaces or withdraws it by that key.
// The lines are tab data lines (TabDataLine) in a list box named "list" that
// fills the gadget.
//
// Keys are kept in byte-wise order. In a sorted list (the default) a new
// keyed line goes in front of the line of the next greater key; a line
// without a key cannot be addressed again and goes in front of the line of
// the smallest key (so a heading sent without a key stays on top), or at the
// end when there are no keyed lines. Unsorted lists append every new line.
//
// Until its first line the list shows "Loading..." over its black background
// (when the text fits); clearing it shows that again.
//
// The line width percentage says how wide new lines are built:
//   0        the item width (the list's width less room for its scroll bar)
//   1..998   that percentage of the item width; lines wider than the list
//            scroll sideways (the list's wide-lines mode: a horizontal bar)
//   999      the item width, and the view follows lines added at the end,
//            as the chat does (the list's second layout flag)
// Any other value counts as 0.
//
// A list holds at most kMaxLines lines; further new lines are dropped (lines
// already there can still be replaced and removed).

#include "hub/core/TabDataStyle.h"
#include "hub/protocol/HubListener.h"

#include "framework/Gadget.h"

#include <map>
#include <string>
#include <string_view>

namespace vt2 {

class ListBox;
class TabDataLine;

class KeyList : public Gadget {
public:
    static constexpr const char kTypeName[] = "KeyList";
    static constexpr const char kLoadingText[] = "Loading...";
    static constexpr int kLoadingFont = 9;
    // Lines leave this much of the width to the vertical scroll bar.
    static constexpr int kBarRoom = 16;
    static constexpr int kWholeWidthFollowing = 999;
    static constexpr int kMaxLines = 4096;

    explicit KeyList(const char* name);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void OnMoved() override;

    // Removes every line and key; "Loading..." shows again.
    void Clear();
    // See above; both scroll bars go back to 0.
    void SetLineWidth(int percentage);
    int LineWidthPercentage() const { return m_lineWidth; }
    // Sets the line of a key (empty: a line without a key) from a style of
    // the hub's table; an unknown style changes nothing. A key that has a
    // line already has it rebuilt in place. Returns whether a line was set.
    bool SetLine(std::string_view key, std::string_view styleName, Fields fields);
    // The same with the style itself (null: nothing is set).
    bool SetLine(std::string_view key, SharedTabStyle style, Fields fields);
    // Removes the key's line; an empty or unknown key does nothing.
    void RemoveLine(std::string_view key);

    // The loading text goes without a line being set.
    void EndLoading();
    bool IsLoading() const { return m_loading; }
    void SetSorted(bool sorted) { m_sorted = sorted; }
    bool IsSorted() const { return m_sorted; }

    // How wide new lines are built.
    int ItemWidth() const;
    int LineBuildWidth() const;
    // The line shown for a key (null for none).
    TabDataLine* LineFor(std::string_view key) const;
    size_t KeyCount() const { return m_keys.size(); }
    int LineCount() const;
    ListBox* List() const { return m_list; }

private:
    bool Follows() const { return m_lineWidth == kWholeWidthFollowing; }

    ListBox* m_list;
    std::map<std::string, TabDataLine*, std::less<>> m_keys;
    bool m_loading = true;
    int m_lineWidth = 0;
    bool m_sorted = true;
};

} // namespace vt2
