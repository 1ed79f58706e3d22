#pragma once

// Memos: the small typed notes a gadget sends its parent (HandleMemo) to say
// what happened. A memo is built on the stack by the gadget that reports and
// lives only for the call.
//
// Each memo type has a type-name constant; IsA is true for that constant or
// any string equal to it. Memo types are unrelated to each other: a
// DblClickMemo is not a ClickMemo, and no memo answers to "GadgetMemo" but
// the base itself. The widgets declare their own memo types next to them.

#include <cstring>

namespace vt2 {

class Gadget;

class GadgetMemo {
public:
    static constexpr const char kTypeName[] = "GadgetMemo";

    explicit GadgetMemo(Gadget* source) : m_source(source) {}
    virtual ~GadgetMemo() = default;

    virtual const char* TypeName() const { return kTypeName; }
    bool IsA(const char* typeName) const {
        const char* own = TypeName();
        return typeName == own || (typeName != nullptr && std::strcmp(typeName, own) == 0);
    }
    Gadget* Source() const { return m_source; }

private:
    Gadget* m_source;
};

// A completed click; buttons: 1 left, 2 right, 3 both.
class ClickMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "ClickMemo";
    ClickMemo(Gadget* source, int buttons) : GadgetMemo(source), m_buttons(buttons) {}
    const char* TypeName() const override { return kTypeName; }
    int Buttons() const { return m_buttons; }

private:
    int m_buttons;
};

// Two clicks close together.
class DblClickMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "DblClickMemo";
    DblClickMemo(Gadget* source, int buttons) : GadgetMemo(source), m_buttons(buttons) {}
    const char* TypeName() const override { return kTypeName; }
    int Buttons() const { return m_buttons; }

private:
    int m_buttons;
};

// A button went down or up at (x, y) in the source's coordinates.
class MouseDownMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "MouseDownMemo";
    MouseDownMemo(Gadget* source, int buttons, int x, int y)
        : GadgetMemo(source), m_buttons(buttons), m_x(x), m_y(y) {}
    const char* TypeName() const override { return kTypeName; }
    int Buttons() const { return m_buttons; }
    int X() const { return m_x; }
    int Y() const { return m_y; }

private:
    int m_buttons, m_x, m_y;
};

class MouseUpMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "MouseUpMemo";
    MouseUpMemo(Gadget* source, int buttons, int x, int y)
        : GadgetMemo(source), m_buttons(buttons), m_x(x), m_y(y) {}
    const char* TypeName() const override { return kTypeName; }
    int Buttons() const { return m_buttons; }
    int X() const { return m_x; }
    int Y() const { return m_y; }

private:
    int m_buttons, m_x, m_y;
};

// The pointer moved over the source; pressed: a button is held on it.
class MouseMoveMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "MouseMoveMemo";
    MouseMoveMemo(Gadget* source, bool pressed, int x, int y)
        : GadgetMemo(source), m_pressed(pressed), m_x(x), m_y(y) {}
    const char* TypeName() const override { return kTypeName; }
    bool Pressed() const { return m_pressed; }
    int X() const { return m_x; }
    int Y() const { return m_y; }

private:
    bool m_pressed;
    int m_x, m_y;
};

class MouseEnterMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "MouseEnterMemo";
    using GadgetMemo::GadgetMemo;
    const char* TypeName() const override { return kTypeName; }
};

class MouseLeaveMemo : public GadgetMemo {
public:
    static constexpr const char kTypeName[] = "MouseLeaveMemo";
    using GadgetMemo::GadgetMemo;
    const char* TypeName() const override { return kTypeName; }
};

} // namespace vt2
