// The sign-in and call-sign dialogs and the message box: panels with wells
// where their text fields and messages go, and their buttons.

#include "tools/mkassets/Art.h"

#include <algorithm>
#include <cmath>

namespace vt2::assets {

namespace {

constexpr const char* kArchive = "vt2h.slb";

// A dialog fills its whole rectangle (it is drawn over the screen as it is),
// so its panel is square-cornered with a bevelled edge.
void DialogPanel(Canvas& c, uint32_t seed) {
    const Rect all = c.Bounds();
    c.VGradient(all, Mix(ink::kSteel, ink::kSteelLight, 0.2f), ink::kSteelDark);
    c.Grain(all, 3.0f, seed);
    c.Frame(all, ink::kShadow);
    c.Bevel({1, 1, all.right - 1, all.bottom - 1}, ink::kSteelEdge, Scale(ink::kSteelDark, 0.6f), 2);
    // An amber hairline inside the bevel, as on the main screen's captions.
    c.Frame({5, 5, all.right - 5, all.bottom - 5}, ink::kAmberDim, 0.35f);
    Screw(c, 10, 10);
    Screw(c, all.right - 11, 10);
    Screw(c, 10, all.bottom - 11);
    Screw(c, all.right - 11, all.bottom - 11);
}

// A field label, right-aligned to x and centred on the well beside it.
void FieldLabel(Canvas& c, const DeviceFont& font, int right, const Rect& well, const std::string& text) {
    const FontGlyph& cap = font.Glyph('H');
    const int y = well.top + (well.Height() - cap.height) / 2 - cap.top;
    c.ShadowText(font, right - font.StringWidth(text), y, text, ink::kAmber, ink::kShadow);
}

ButtonLook DialogButton(const FontSet& fonts) {
    ButtonLook look = SteelButton(fonts, "helv17", true);
    look.radius = 4;
    return look;
}

void SignIn(const FontSet& fonts, std::vector<Picture>& out) {
    auto c = std::make_unique<Canvas>(496, 277);
    DialogPanel(*c, 51);
    const DeviceFont& caption = fonts.Get("helv13");
    const DeviceFont& label = fonts.Get("helv22");
    Caption(*c, caption, 24, 12, 472, "PILOT SIGN-IN");
    const Rect account{178, 36, 472, 73};
    const Rect password{178, 114, 472, 151};
    Well(*c, account, 3);
    Well(*c, password, 3);
    FieldLabel(*c, label, 164, account, "Account");
    FieldLabel(*c, label, 164, password, "Password");
    const DeviceFont& hint = fonts.Get("helv11");
    c->Text(hint, 181, 79, "Your hub account name", Scale(ink::kText, 0.6f));
    c->Text(hint, 181, 157, "At least three characters", Scale(ink::kText, 0.6f));
    // The result line sits in a quiet recess at the lower left.
    Well(*c, {25, 197, 226, 262}, 2);
    c->Text(hint, 247, 215, "No account yet? Press New.", Scale(ink::kText, 0.6f));
    Led(*c, 463, 257, ink::kCyan);

    const ButtonLook look = DialogButton(fonts);
    ButtonPair(out, *c, {405, 181, 485, 209}, "siok.jpg", "siokdn.jpg", kArchive, "Okay", look);
    ButtonPair(out, *c, {405, 213, 485, 241}, "siexit.jpg", "siexitdn.jpg", kArchive, "Exit", look);
    ButtonPair(out, *c, {244, 181, 324, 209}, "sinew.jpg", "sinewdn.jpg", kArchive, "New", look);
    out.push_back({"signin.jpg", kArchive, std::move(c)});
}

// Pilot's wings: the insignia in the call-sign dialog's free corner.
void Wings(Canvas& c, int cx, int cy) {
    const Rect box{cx - 44, cy - 24, cx + 45, cy + 25};
    for (int side = -1; side <= 1; side += 2) {
        for (int i = 0; i < 4; ++i) {
            const float y0 = cy - 8.0f + i * 5.0f;
            const float len = 36.0f - i * 7.0f;
            c.Shape(
                box,
                [=](float x, float y) {
                    const float dx = (x - cx) * side;
                    if (dx < 6) {
                        return 6 - dx;
                    }
                    // A feather: a band that slopes down and thins outwards.
                    const float t = (dx - 6) / len;
                    const float centre = y0 + t * 6.0f;
                    const float half = 2.0f * (1.0f - t) + 0.4f;
                    return std::max(std::fabs(y - centre) - half, dx - 6 - len);
                },
                Mix(ink::kGold, ink::kAmberDim, i / 4.0f));
        }
    }
    c.Shape(box, Circle(cx + 0.5f, cy + 0.5f, 6.5f), ink::kShadow);
    c.Shape(box, Circle(cx + 0.5f, cy + 0.5f, 5.5f), [&](int x, int y) {
        return Mix(ink::kAmber, ink::kAmberDim, std::clamp((x - cx + y - cy + 6) / 12.0f, 0.0f, 1.0f));
    });
    c.Shape(box, Circle(cx + 0.5f, cy + 0.5f, 2.0f), ink::kCyan);
}

void CallSign(const FontSet& fonts, std::vector<Picture>& out) {
    auto c = std::make_unique<Canvas>(495, 279);
    DialogPanel(*c, 61);
    const DeviceFont& caption = fonts.Get("helv13");
    Caption(*c, caption, 24, 12, 470, "NEW PILOT");
    const Rect name{145, 40, 470, 70};
    Well(*c, name, 3);
    FieldLabel(*c, fonts.Get("helv22"), 133, name, "Call-sign");
    const DeviceFont& hint = fonts.Get("helv11");
    c->Text(hint, 148, 76, "The name other pilots will know you by", Scale(ink::kText, 0.6f));
    Well(*c, {23, 125, 372, 256}, 2);
    Wings(*c, 445, 226);

    const ButtonLook look = DialogButton(fonts);
    ButtonPair(out, *c, {405, 122, 485, 150}, "csok.jpg", "csokdn.jpg", kArchive, "Okay", look);
    ButtonPair(out, *c, {405, 154, 485, 182}, "cscancel.jpg", "cscanceldn.jpg", kArchive, "Cancel", look);
    out.push_back({"callsign.jpg", kArchive, std::move(c)});
}

void MessageBoxArt(const FontSet& fonts, std::vector<Picture>& out) {
    auto c = std::make_unique<Canvas>(365, 240);
    DialogPanel(*c, 71);
    Well(*c, {19, 19, 342, 187}, 3);
    Caption(*c, fonts.Get("helv13"), 22, 208, 276, "NOTICE");
    ButtonPair(out, *c, {288, 203, 348, 229}, "dismissn.jpg", "dismissp.jpg", kArchive, "OK",
               DialogButton(fonts));
    out.push_back({"dialog.jpg", kArchive, std::move(c)});
}

} // namespace

void MakeDialogArt(const FontSet& fonts, std::vector<Picture>& out) {
    SignIn(fonts, out);
    CallSign(fonts, out);
    MessageBoxArt(fonts, out);
}

} // namespace vt2::assets
