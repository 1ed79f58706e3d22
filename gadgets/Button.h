#pragma once

// The push button: a picture (normal, pressed, hover and disabled, the last
// three falling back to the normal one) or, without pictures, a bevelled face
// with a label placed by an alignment code.
//
// It plays its press and release sounds through the application, reports
// "MouseDownMemo", "MouseUpMemo", "MouseMoveMemo", "MouseEnterMemo" and
// "MouseLeaveMemo" to its parent, and "ClickMemo" when released over itself;
// two clicks less than kDoubleClickMs apart by the button's own clock (which
// its Tick advances) add a "DblClickMemo". With auto-repeat, a button held
// down with the pointer over it sends "ClickMemo" every interval.
//
// A button is disabled while it ignores the pointer (SetPointerEnabled(false)):
// it is drawn in its disabled look and neither clicks nor repeats. With help
// text it shows a help tag while the pointer rests on it.

#include "device/Colour.h"
#include "framework/Gadget.h"
#include "framework/Image.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vt2 {

class HelpTag;

// The press and release sounds every new button starts with (null: none).
void SetDefaultButtonSounds(const char* release, const char* press);
const std::string& DefaultReleaseSound();
const std::string& DefaultPressSound();

// How buttons dress their help tags: the text (and border) colour, the fill,
// and a font (empty: the tag's own).
struct HelpTagStyle {
    Colour text{255, 255, 255};
    Colour background{64, 64, 64};
    std::string font;
};
void SetHelpTagStyle(const HelpTagStyle& style);
const HelpTagStyle& GetHelpTagStyle();

class Button : public Gadget {
public:
    static constexpr const char kTypeName[] = "Button";
    static constexpr uint32_t kDoubleClickMs = 300;
    // The size of a button without a picture until it is sized.
    static constexpr int kDefaultSize = 10;
    // SizeToContent's size with neither picture nor label.
    static constexpr int kEmptySize = 16;

    // Image names may be null. Pictures are loaded only when a normal image is
    // named; the button takes the normal picture's size (10 x 10 without one).
    Button(const char* name, const char* label, const char* normalImage = nullptr,
           const char* pressedImage = nullptr, const char* hoverImage = nullptr,
           const char* disabledImage = nullptr);
    ~Button() override;

    // Gadget operations.
    void Destroy() override;
    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void SetPointerEnabled(bool enabled) override;
    void SetVisible(bool visible) override;
    void Draw(const Rect& clip) override;
    void Tick(uint32_t elapsedMs) override;
    void MouseDown(int x, int y, int buttons) override;
    void MouseUp(int x, int y, int buttons) override;
    void MouseMove(int x, int y) override;
    void MouseEnter() override;
    void MouseLeave() override;

    // The button's own operations, in their fixed order.
    // Sends "ClickMemo", and "DblClickMemo" after it when the last click was
    // less than kDoubleClickMs ago by the button clock.
    virtual void Click(int buttons);
    // The normal picture's size; else the label plus one pixel and the bevel
    // on each side; else 16 x 16.
    virtual void SizeToContent();
    virtual void SetHelpText(const std::string& text);
    virtual void SetHelpText(const char* text);
    // true shows the help tag for good (while the button is enabled and shown
    // on screen; the tick brings it back when it can show again); false lets
    // it go unless the pointer is over the button.
    virtual void SetHelpTagShown(bool shown);
    virtual const std::string& HelpText() const;
    virtual bool HasHelpText() const;
    virtual bool IsHelpTagForced() const;
    virtual void DrawNormal(const Rect& clip);
    virtual void DrawPressed(const Rect& clip);
    virtual void DrawHover(const Rect& clip);
    virtual void DrawDisabled(const Rect& clip);

    // Setters; each repaints the button. SetImage replaces the normal picture
    // (null: none, so the bevelled look).
    void SetImage(const char* name);
    void SetImagesTransparent(bool transparent);
    void SetFaceColor(Colour colour);
    void SetLabelColor(Colour colour);
    void SetBevel(int thickness);
    void SetAlignment(int code);
    void SetLabel(const char* text);
    void SetFont(const char* name);
    void SetReleaseSound(const char* name);
    void SetPressSound(const char* name);
    void SetSounds(const char* name);
    // Milliseconds between repeated clicks while held (0: no repeat).
    void SetAutoRepeat(uint32_t ms);

    bool IsEnabled() const { return !HasFlag(kIgnoresPointer); }
    bool IsPressed() const { return m_pressed; }
    bool IsPointerInside() const { return m_inside; }
    bool HasLabel() const { return m_hasLabel; }
    const std::string& Label() const { return m_label; }
    const std::string& FontName() const { return m_font; }
    Colour FaceColor() const { return m_face; }
    Colour LabelColor() const { return m_labelColour; }
    int Bevel() const { return m_bevel; }
    int Alignment() const { return m_alignment; }
    const std::string& ReleaseSound() const { return m_releaseSound; }
    const std::string& PressSound() const { return m_pressSound; }
    uint32_t AutoRepeat() const { return m_repeatMs; }
    // The normal picture, or null for a bevelled button.
    Image* NormalImage() const { return m_normal.get(); }
    HelpTag* ShownHelpTag() const { return m_helpTag; }

    // The tag this button shows is being destroyed.
    void HelpTagGone(const HelpTag* tag);

protected:
    // The look of a bevelled face: face fill, then rings of the two colours
    // (light above and left for a raised look), then the label, moved by
    // (shift, shift).
    void DrawFace(const Rect& clip, double faceScale, double firstScale, double secondScale,
                  double labelScale, int shift);
    // The picture placed by the alignment code, only the part inside clip.
    void DrawPicture(Image* image, const Rect& clip);

private:
    void ShowHelpTag();
    void HideHelpTag();
    bool PointIsInside(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }
    static void PlayButtonSound(const std::string& name);

    std::unique_ptr<Image> m_normal;
    std::unique_ptr<Image> m_pressedImage;
    std::unique_ptr<Image> m_hover;
    std::unique_ptr<Image> m_disabled;
    bool m_transparent = false;
    Colour m_face{128, 128, 128};
    Colour m_labelColour{0, 0, 0};
    int m_bevel = 2;
    std::string m_label;
    bool m_hasLabel = false;
    std::string m_font = "helv11.fnt";
    int m_alignment = 1;
    std::string m_releaseSound;
    std::string m_pressSound;
    bool m_pressed = false;
    bool m_inside = false;
    uint32_t m_repeatMs = 0;
    uint32_t m_repeatElapsed = 0;
    // The button clock and its reading at the last click.
    uint64_t m_clock = 0;
    uint64_t m_lastClick = 0;
    bool m_clickedBefore = false; // the first click never ends a double click
    std::string m_helpText;
    bool m_helpForced = false;
    HelpTag* m_helpTag = nullptr;
};

} // namespace vt2
