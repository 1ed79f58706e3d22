#pragma once

// A filled rectangle with an optional one-pixel border on chosen sides; also
// the base of help tags, pop-ups and option pages.

#include "device/Colour.h"
#include "framework/Gadget.h"

namespace vt2 {

class Frame : public Gadget {
public:
    static constexpr const char kTypeName[] = "Frame";

    // Border sides, as bits.
    static constexpr int kLeft = 1;
    static constexpr int kTop = 2;
    static constexpr int kRight = 4;
    static constexpr int kBottom = 8;
    static constexpr int kAllSides = kLeft | kTop | kRight | kBottom;

    explicit Frame(const char* name);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;

    // Each setter repaints the frame.
    void SetFillColor(Colour colour);
    void SetBorderColor(Colour colour);
    void SetBorder(bool shown);
    void SetBorderSides(int sides);

    Colour FillColor() const { return m_fill; }
    Colour BorderColor() const { return m_border; }
    bool BorderShown() const { return m_borderShown; }
    int BorderSides() const { return m_sides; }

private:
    Colour m_fill{0, 0, 0};
    Colour m_border{255, 255, 255};
    bool m_borderShown = false;
    int m_sides = kAllSides;
};

} // namespace vt2
