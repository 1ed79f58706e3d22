#pragma once

// The two-column information panel ("DualInfo"): two keyed line lists
// "info" side by side, list 0 on the left, with a one-pixel gap between
// them. The split is list 0's share (per cent) of the width. The gap and
// whatever the lists leave uncovered show the panel's background.
//
// List operations name the list by index; an index other than 0 or 1 is
// ignored.

#include "device/Colour.h"
#include "framework/Gadget.h"
#include "hub/protocol/HubListener.h"

#include <array>
#include <string_view>

namespace vt2 {

class KeyList;

class DualInfo : public Gadget {
public:
    static constexpr const char kTypeName[] = "DualInfo";
    static constexpr const char kName[] = "DualInfo";
    static constexpr int kGap = 1;
    static constexpr Colour kBackground{64, 70, 96};

    explicit DualInfo(const char* name = kName);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    void OnMoved() override;

    void ClearAll();
    // Clamped to 0..100.
    void SetSplit(int percentage);
    int Split() const { return m_split; }
    void SetLineWidth(int index, int percentage);
    void Clear(int index);
    bool SetLine(int index, std::string_view key, std::string_view styleName, Fields fields);
    void RemoveLine(int index, std::string_view key);

    // List 0 or 1, null for any other index.
    KeyList* List(int index) const;

private:
    void Layout();

    std::array<KeyList*, 2> m_lists{};
    int m_split = 50;
};

} // namespace vt2
