/*
 * A clickable gadget that draws itself either from loaded images or as a bevelled face with an
 * optional text label. Mouse events update its pressed and inside state and are reported to the
 * parent as memos. Tick drives auto-repeat clicks and the clock used to detect double clicks, and
 * it keeps a help tag, added to the application root, in step with the button's visibility.
 * Default sounds are copied into each button when it is built. The help tag style is read each
 * time a tag is shown.
 */
#include "gadgets/Button.h"

#include "framework/Draw.h"
#include "framework/GameApplication.h"
#include "framework/Memo.h"
#include "gadgets/HelpTag.h"
#include "gadgets/Style.h"

namespace vt2 {

namespace {

// A std::string copy of these is made at construction, so changing the defaults only affects
// buttons built afterwards.
std::string g_defaultReleaseSound;
std::string g_defaultPressSound;
HelpTagStyle g_helpTagStyle;

// Null becomes empty, so callers that must tell null from "" (the label) keep their own flag.
std::string NameOrEmpty(const char* name) {
    return name != nullptr ? name : "";
}

std::unique_ptr<Image> LoadNamed(const char* name) {
    return name != nullptr ? LoadImage(name, false) : nullptr;
}

} // namespace

void SetDefaultButtonSounds(const char* release, const char* press) {
    g_defaultReleaseSound = NameOrEmpty(release);
    g_defaultPressSound = NameOrEmpty(press);
}

const std::string& DefaultReleaseSound() {
    return g_defaultReleaseSound;
}

const std::string& DefaultPressSound() {
    return g_defaultPressSound;
}

void SetHelpTagStyle(const HelpTagStyle& style) {
    g_helpTagStyle = style;
}

const HelpTagStyle& GetHelpTagStyle() {
    return g_helpTagStyle;
}

// The other three images are loaded only when a normal image is named. With no normal image
// loaded, the button takes a kDefaultSize square and draws a face instead.
Button::Button(const char* name, const char* label, const char* normalImage, const char* pressedImage,
               const char* hoverImage, const char* disabledImage)
    : Gadget(name), m_label(NameOrEmpty(label)), m_hasLabel(label != nullptr),
      m_releaseSound(g_defaultReleaseSound), m_pressSound(g_defaultPressSound) {
    if (normalImage != nullptr) {
        m_normal = LoadNamed(normalImage);
        m_pressedImage = LoadNamed(pressedImage);
        m_hover = LoadNamed(hoverImage);
        m_disabled = LoadNamed(disabledImage);
    }
    if (m_normal) {
        SetSize(m_normal->Width(), m_normal->Height());
    } else {
        SetSize(kDefaultSize, kDefaultSize);
    }
}

Button::~Button() {
    // The pointer is cleared before the tag is told to forget its anchor and destroyed, so any
    // call back into HelpTagGone or HideHelpTag finds no tag.
    if (HelpTag* tag = m_helpTag) {
        m_helpTag = nullptr;
        tag->ForgetAnchor();
        tag->Destroy();
    }
}

void Button::Destroy() {
    HideHelpTag();
    Gadget::Destroy();
}

void Button::SetPointerEnabled(bool enabled) {
    // No change means no redraw and no relayout.
    if (enabled == IsEnabled()) {
        return;
    }
    Gadget::SetPointerEnabled(enabled);
    if (!enabled) {
        // A button disabled while held or hovered lets go at once: no click
        // on release, no repeat, no tag.
        m_pressed = false;
        m_inside = false;
        HideHelpTag();
    } else if (m_helpForced) {
        ShowHelpTag();
    }
    Invalidate(true);
    if (GameApplication* app = GameApplication::Instance()) {
        app->RequestRelayout(); // the pointer now hits what lies beneath
    }
}

void Button::SetVisible(bool visible) {
    // The tag goes before the base hides the button. It is shown only after the button is visible,
    // because ShowHelpTag requires IsShownInTree.
    if (!visible) {
        HideHelpTag();
    }
    Gadget::SetVisible(visible);
    if (visible && m_helpForced) {
        ShowHelpTag();
    }
}

void Button::Draw(const Rect& clip) {
    // Disabled wins over every other state. The pressed look needs the pointer inside, so dragging
    // out while held draws the hover-less normal look.
    if (!IsEnabled()) {
        DrawDisabled(clip);
    } else if (m_inside && m_pressed) {
        DrawPressed(clip);
    } else if (m_inside) {
        DrawHover(clip);
    } else {
        DrawNormal(clip);
    }
}

void Button::Tick(uint32_t elapsedMs) {
    // The tag follows the button when a screen around it is hidden or shown again.
    if (m_helpTag != nullptr && !IsShownInTree()) {
        HideHelpTag();
    } else if (m_helpTag == nullptr && m_helpForced) {
        ShowHelpTag();
    }
    if (m_repeatMs > 0 && IsEnabled() && m_pressed && m_inside) {
        m_repeatElapsed += elapsedMs;
        // The loop rechecks enabled and pressed because a parent handling the click may disable or
        // release the button. Example: with m_repeatMs 100 and 250 ms accumulated, it sends two
        // clicks, leaves 50, then asks to wake in 50 ms. These repeats do not go through Click, so
        // they never count toward a double click.
        while (m_repeatElapsed >= m_repeatMs && IsEnabled() && m_pressed) {
            m_repeatElapsed -= m_repeatMs;
            ClickMemo memo(this, 1);
            ReportToParent(memo);
        }
        if (m_repeatMs > 0 && IsEnabled() && m_pressed && m_inside && !IsDead()) {
            GameApplication::WakeIn(m_repeatMs - m_repeatElapsed); // the next repeat
        }
    }
    // m_clock advances only here, so double-click timing follows the ticks the button receives.
    m_clock += elapsedMs;
}

void Button::MouseDown(int x, int y, int buttons) {
    // The press sound plays only on the change from released to pressed.
    if (!m_pressed && !m_pressSound.empty()) {
        PlayButtonSound(m_pressSound);
    }
    m_pressed = true;
    m_repeatElapsed = 0; // every press waits a whole interval for its first repeat
    Invalidate(true);
    MouseDownMemo memo(this, buttons, x, y);
    ReportToParent(memo);
}

void Button::MouseUp(int x, int y, int buttons) {
    const bool wasPressed = m_pressed;
    // The release sound and the click both need the pointer still inside. The MouseUp memo is
    // reported in every case, after any click.
    if (wasPressed && !m_releaseSound.empty() && m_inside) {
        PlayButtonSound(m_releaseSound);
    }
    m_pressed = false;
    Invalidate(true);
    if (m_inside && IsEnabled()) {
        Click(buttons);
    }
    MouseUpMemo memo(this, buttons, x, y);
    ReportToParent(memo);
}

void Button::MouseMove(int x, int y) {
    const bool inside = PointIsInside(x, y);
    // The memo goes out on every move, but a redraw happens only when the pointer crosses the
    // edge.
    const bool changed = inside != m_inside;
    m_inside = inside;
    MouseMoveMemo memo(this, m_pressed, x, y);
    ReportToParent(memo);
    if (changed) {
        Invalidate(true);
    }
}

void Button::MouseEnter() {
    Gadget::MouseEnter();
    m_inside = true;
    Invalidate(true);
    MouseEnterMemo memo(this);
    ReportToParent(memo);
    // A forced tag stays put whatever the pointer does.
    if (!m_helpForced) {
        ShowHelpTag();
    }
}

void Button::MouseLeave() {
    Gadget::MouseLeave();
    m_inside = false;
    Invalidate(true);
    MouseLeaveMemo memo(this);
    ReportToParent(memo);
    if (!m_helpForced) {
        HideHelpTag();
    }
}

// Each click resets the repeat interval. Example: clicks at m_clock 5000 and 5150 report a double
// click if 150 is under kDoubleClickMs. Because m_lastClick is updated every time, a third quick
// click reports another double click.
void Button::Click(int buttons) {
    ClickMemo click(this, buttons);
    ReportToParent(click);
    m_repeatElapsed = 0;
    if (m_clickedBefore && m_clock - m_lastClick < kDoubleClickMs) {
        DblClickMemo twice(this, buttons);
        ReportToParent(twice);
    }
    m_lastClick = m_clock;
    m_clickedBefore = true;
}

void Button::SizeToContent() {
    if (m_normal) {
        SetSize(m_normal->Width(), m_normal->Height());
    } else if (m_hasLabel) {
        // A negative bevel counts as zero. Example: a label 40 wide with bevel 2 gives a width of
        // 40 + 1 + 4 = 45.
        const int bevel = std::max(m_bevel, 0);
        SetSize(TextWidthIn(m_font.c_str(), m_label) + 1 + 2 * bevel,
                FontHeightIn(m_font.c_str()) + 1 + 2 * bevel);
    } else {
        SetSize(kEmptySize, kEmptySize);
    }
}

void Button::SetHelpText(const std::string& text) {
    m_helpText = text;
    // A tag on show takes the new text (or goes when there is none).
    if (m_helpTag != nullptr) {
        // Hiding then showing rebuilds the tag with the new text. ShowHelpTag makes no tag if the
        // text is empty.
        HideHelpTag();
        ShowHelpTag();
    }
}

void Button::SetHelpText(const char* text) {
    SetHelpText(NameOrEmpty(text));
}

void Button::SetHelpTagShown(bool shown) {
    m_helpForced = shown;
    if (shown) {
        ShowHelpTag();
    } else if (!HasFlag(kPointerOver)) {
        HideHelpTag();
    }
}

const std::string& Button::HelpText() const {
    return m_helpText;
}

bool Button::HasHelpText() const {
    return !m_helpText.empty();
}

bool Button::IsHelpTagForced() const {
    return m_helpForced;
}

void Button::DrawNormal(const Rect& clip) {
    if (m_normal) {
        DrawPicture(m_normal.get(), clip);
    } else {
        // Normal and hover both light the top-left edges and darken the bottom-right. Pressed
        // swaps these and moves the label by one pixel, giving a sunken look.
        DrawFace(clip, 1.0, 1.25, 0.75, 1.0, 0);
    }
}

void Button::DrawPressed(const Rect& clip) {
    if (m_normal) {
        DrawPicture(m_pressedImage ? m_pressedImage.get() : m_normal.get(), clip);
    } else {
        DrawFace(clip, 1.0, 0.75, 1.25, 1.0, 1);
    }
}

void Button::DrawHover(const Rect& clip) {
    if (m_normal) {
        DrawPicture(m_hover ? m_hover.get() : m_normal.get(), clip);
    } else {
        DrawFace(clip, 1.0, 1.25, 0.75, 1.0, 0);
    }
}

void Button::DrawDisabled(const Rect& clip) {
    if (m_normal) {
        DrawPicture(m_disabled ? m_disabled.get() : m_normal.get(), clip);
    } else {
        // Every scale is lower here, so a disabled face is dimmer all over.
        DrawFace(clip, 0.75, 0.9375, 0.5625, 0.75, 0);
    }
}

void Button::DrawFace(const Rect& clip, double faceScale, double firstScale, double secondScale,
                      double labelScale, int shift) {
    const int w = Width(), h = Height();
    SetColor(ScaleColour(m_face, faceScale));
    // Only the clip area is filled. The bevel rings and label are drawn whole and left to the
    // clip.
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    const Colour first = ScaleColour(m_face, firstScale);
    const Colour second = ScaleColour(m_face, secondScale);
    // Ring i sits i pixels in from each edge. The top and bottom lines start at i + 1 so they do
    // not redraw the left line's corner pixel.
    for (int i = 0; i < m_bevel; ++i) {
        SetColor(first);
        Line(i, i, i, h - 1 - i);
        Line(i + 1, i, w - 1 - i, i);
        SetColor(second);
        Line(w - 1 - i, i, w - 1 - i, h - 1 - i);
        Line(i + 1, h - 1 - i, w - 1 - i, h - 1 - i);
    }
    if (!m_hasLabel) {
        return;
    }
    vt2::SetFont(m_font.c_str());
    SetColor(ScaleColour(m_labelColour, labelScale));
    const int bevel = std::max(m_bevel, 0);
    // The label is aligned inside the area within the bevel and moved by shift pixels on both
    // axes.
    const Rect area{bevel, bevel, w - bevel, h - bevel};
    const Point at = AlignedOrigin(area, TextWidth(m_label), FontHeight(), m_alignment);
    DrawText(at.x + shift, at.y + shift, m_label);
}

void Button::DrawPicture(Image* image, const Rect& clip) {
    DrawImageAligned(image, {0, 0, Width(), Height()}, m_alignment, clip, m_transparent);
}

void Button::SetImage(const char* name) {
    // Only the normal image changes and the size stays as it was. A null name clears it, and the
    // button goes back to drawing a face.
    m_normal = LoadNamed(name);
    Invalidate(true);
}

void Button::SetImagesTransparent(bool transparent) {
    m_transparent = transparent;
    Invalidate(true);
}

void Button::SetFaceColor(Colour colour) {
    m_face = colour;
    Invalidate(true);
}

void Button::SetLabelColor(Colour colour) {
    m_labelColour = colour;
    Invalidate(true);
}

void Button::SetBevel(int thickness) {
    m_bevel = thickness;
    Invalidate(true);
}

void Button::SetAlignment(int code) {
    m_alignment = code;
    Invalidate(true);
}

void Button::SetLabel(const char* text) {
    m_label = NameOrEmpty(text);
    m_hasLabel = text != nullptr;
    Invalidate(true);
}

void Button::SetFont(const char* name) {
    m_font = NameOrEmpty(name);
    Invalidate(true);
}

void Button::SetReleaseSound(const char* name) {
    m_releaseSound = NameOrEmpty(name);
    Invalidate(true);
}

void Button::SetPressSound(const char* name) {
    m_pressSound = NameOrEmpty(name);
    Invalidate(true);
}

void Button::SetSounds(const char* name) {
    SetReleaseSound(name);
    SetPressSound(name);
}

void Button::SetAutoRepeat(uint32_t ms) {
    // Zero turns auto-repeat off, since Tick checks m_repeatMs > 0.
    m_repeatMs = ms;
    Invalidate(true);
}

void Button::HelpTagGone(const HelpTag* tag) {
    // The pointer is cleared only if it refers to the tag that is going, so a newer tag is not
    // forgotten.
    if (m_helpTag == tag) {
        m_helpTag = nullptr;
    }
}

void Button::ShowHelpTag() {
    GameApplication* app = GameApplication::Instance();
    Gadget* root = app != nullptr ? app->Root() : nullptr;
    // At most one tag exists at a time. It needs text, an enabled, live and shown button, and a
    // root that the button descends from.
    if (m_helpText.empty() || m_helpTag != nullptr || !IsEnabled() || IsDead() || root == nullptr ||
        !IsDescendantOf(root) || !IsShownInTree()) {
        return;
    }
    auto* tag = new HelpTag("helptag", m_helpText, this);
    // Added at the front of the root so it lies over the other gadgets. The style is applied
    // before sizing so the size fits the font.
    root->AddChildFront(tag);
    const HelpTagStyle& style = g_helpTagStyle;
    if (!style.font.empty()) {
        tag->SetFont(style.font.c_str());
    }
    tag->SetBorderColor(style.text);
    tag->SetFillColor(style.background);
    tag->SizeToText();
    tag->SetVisible(true);
    m_helpTag = tag;
}

void Button::HideHelpTag() {
    if (HelpTag* tag = m_helpTag) {
        // The pointer is cleared first, as in the destructor, so calls back from the tag's Destroy
        // find no tag.
        m_helpTag = nullptr;
        Invalidate(true);
        tag->ForgetAnchor();
        tag->Destroy();
    }
}

void Button::PlayButtonSound(const std::string& name) {
    // With no application instance, no sound plays.
    if (GameApplication* app = GameApplication::Instance()) {
        app->PlaySound(name.c_str());
    }
}

} // namespace vt2
