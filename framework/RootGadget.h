#pragma once

// The root of the gadget tree: named "root", live and shown from the start,
// covering the whole screen. The application owns it. Every gadget that leaves
// the visible tree is reported to the application from here, so capture and
// hover never point at a gadget that is gone.

#include "framework/Gadget.h"

namespace vt2 {

class RootGadget : public Gadget {
public:
    static constexpr const char kTypeName[] = "RootGadget";

    RootGadget(int width, int height);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void ChildLost(Gadget* gadget) override;
};

} // namespace vt2
