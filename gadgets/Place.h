#pragma once

// Building a screen out of gadgets: most children are attached, placed, sized
// and shown in one go.

#include "framework/Gadget.h"

namespace vt2 {

// Attaches child behind parent's other children, places it at (x, y) in the
// parent, sizes and shows it. Returns the child.
template <typename T>
T* PlaceChild(Gadget* parent, T* child, int x, int y, int width, int height) {
    parent->AddChildBack(child);
    child->MoveTo(x, y);
    child->SetSize(width, height);
    child->SetVisible(true);
    return child;
}

} // namespace vt2
