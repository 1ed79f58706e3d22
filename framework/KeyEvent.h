#pragma once

// A key as the application and the gadgets see it: the virtual-key code, the
// character it typed (0 for keys without one) and the modifier bits held.

#include "device/Input.h"

#include <cstdint>

namespace vt2 {

struct KeyEvent {
    int virtualKey = 0;
    int character = 0;
    uint32_t modifiers = 0;

    bool Ctrl() const { return (modifiers & kModCtrl) != 0; }
    bool Shift() const { return (modifiers & kModShift) != 0; }
    bool Alt() const { return (modifiers & kModAlt) != 0; }
};

} // namespace vt2
