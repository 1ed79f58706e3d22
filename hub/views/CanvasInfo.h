#pragma once

// A pane the server lays out item by item ("CanvasInfo"; the hub has three:
// "CanvasInfo", "GameInfo" and "PopupInfo"): on a black ground, named keyed
// line lists (KeyList), named tab bars and plain lines in (64, 128, 192).
//
// Every position and size the server gives follows one rule: a value below
// 1000 is a percentage of the pane's width (x, width) or height (y, height)
// as it is when the item arrives; 1000 or more is that many pixels plus 1000.
// Lists and tab bars are kept inside the pane (a place beyond an edge is
// moved onto it, a size cut at it); lines are drawn clipped to the pane.
//
// Picking a tab in one of the tab bars asks the server for it ("VTC" with the
// bar's name, the tab's number and its label).
//
// Operations that name a list or tab bar the pane does not have do nothing.
// The pane holds at most kMaxItems lists, kMaxItems tab bars and kMaxLines
// lines; more are dropped.

#include "framework/Gadget.h"
#include "hub/protocol/HubListener.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

class KeyList;
class TabBar;

class CanvasInfo : public Gadget {
public:
    static constexpr const char kTypeName[] = "CanvasInfo";
    static constexpr int kBarFont = 5;
    static constexpr size_t kMaxItems = 256;
    static constexpr size_t kMaxLines = 4096;

    explicit CanvasInfo(const char* name);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    bool HandleMemo(GadgetMemo& memo) override;

    // Every list, tab bar and line goes.
    void CanvasClear();
    // A list under name (replacing one of that name) with the line width
    // percentage of KeyList::SetLineWidth.
    void CanvasAddP(std::string_view name, int x, int y, int w, int h, int lineWidth);
    void CanvasRemoveP(std::string_view name);
    // Clears the lines of a list / ends its "Loading..." without a line.
    void CanvasPC(std::string_view name);
    void CanvasPE(std::string_view name);
    // Sets or removes a line of a list (KeyList::SetLine, RemoveLine).
    void CanvasAdd(std::string_view name, std::string_view key, std::string_view style, Fields fields);
    void CanvasRemove(std::string_view name, std::string_view key);
    // A tab bar under name (replacing one of that name).
    void CanvasAddT(std::string_view name, int x, int y, int w, int h);
    void CanvasRemoveT(std::string_view name);
    // The bar's tabs become the choices, with the one at selected picked
    // (-1: none).
    void CanvasChoice(std::string_view name, int selected, Fields choices);
    // A line from (x, y) to (x + w, y + h); removing takes away the first
    // line that converts to the same rectangle.
    void CanvasAddL(int x, int y, int w, int h);
    void CanvasRemoveL(int x, int y, int w, int h);

    // A value of the coordinate rule in pixels, along a pane dimension.
    static int ToPixels(int value, int dimension);

    KeyList* Pane(std::string_view name) const;
    TabBar* Bar(std::string_view name) const;
    size_t PaneCount() const { return m_panes.size(); }
    size_t BarCount() const { return m_bars.size(); }
    const std::vector<Rect>& Lines() const { return m_lines; }

private:
    Rect PlaceInside(int x, int y, int w, int h) const;
    Rect LineRect(int x, int y, int w, int h) const;

    std::map<std::string, KeyList*, std::less<>> m_panes;
    std::map<std::string, TabBar*, std::less<>> m_bars;
    std::vector<Rect> m_lines;
};

} // namespace vt2
