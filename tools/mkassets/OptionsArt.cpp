// The options screen: its background, the back button and the joystick
// picture of the joystick page.

#include "tools/mkassets/Art.h"

#include <algorithm>
#include <cmath>

namespace vt2::assets {

namespace {

constexpr const char* kArchive = "vtopt.slb";

Distance Ellipse(float cx, float cy, float rx, float ry) {
    return [=](float x, float y) {
        const float dx = (x - cx) / rx, dy = (y - cy) / ry;
        return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
    };
}

// A rounded bar from (ax, ay) to (bx, by) of the given radius.
Distance Capsule(float ax, float ay, float bx, float by, float radius) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, vx = bx - ax, vy = by - ay;
        const float t = std::clamp((px * vx + py * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
        return std::hypot(px - vx * t, py - vy * t) - radius;
    };
}

// Cylinder shading across a part centred at cx with half-width hw: lit from the left.
std::function<Colour(int, int)> Round(Colour base, float cx, float hw) {
    return [=](int x, int) {
        const float t = std::clamp((x + 0.5f - cx) / hw, -1.0f, 1.0f);
        const float light = 0.5f + 0.5f * std::cos((t + 0.45f) * 1.45f);
        Colour c = Scale(base, 0.35f + 0.95f * light);
        if (t > -0.55f && t < -0.3f) {
            c = Mix(c, Colour{210, 225, 245}, 0.25f);
        }
        return c;
    };
}

void RoundButton(Canvas& c, float cx, float cy, float r, Colour colour) {
    const Rect box{static_cast<int>(cx - r - 3), static_cast<int>(cy - r - 3), static_cast<int>(cx + r + 4),
                   static_cast<int>(cy + r + 4)};
    c.Shape(box, Circle(cx + 1, cy + 1.5f, r + 0.5f), ink::kShadow, 0.8f);
    c.Shape(box, Circle(cx, cy, r), [=](int x, int y) {
        const float t = std::clamp((x - cx + y - cy) / (2 * r) + 0.5f, 0.0f, 1.0f);
        return Mix(Mix(colour, Colour{255, 255, 255}, 0.35f), Scale(colour, 0.55f), t);
    });
}

std::unique_ptr<Canvas> Joystick() {
    auto c = std::make_unique<Canvas>(300, 260);
    c->Fill(c->Bounds(), Colour{0, 0, 0});
    const Rect all = c->Bounds();
    const Colour steel{70, 92, 134};

    // A soft floor glow under the base.
    c->Shape(all, Ellipse(150, 226, 140, 30), ink::kCyanDim, 0.10f);
    // Base: side, then top face.
    c->Shape(all, Ellipse(150, 222, 118, 30), Scale(steel, 0.45f));
    c->Shape(all, Ellipse(150, 208, 118, 30), [&](int x, int y) {
        const float t = std::clamp(((x - 32) / 236.0f) * 0.6f + ((y - 178) / 60.0f) * 0.4f, 0.0f, 1.0f);
        return Mix(Scale(steel, 1.25f), Scale(steel, 0.6f), t);
    });
    c->Outline(all, Ellipse(150, 208, 118, 30), 1.2f, Scale(ink::kSteelEdge, 1.1f), 0.6f);
    // Buttons 5 to 8 on the base, left of the stick.
    RoundButton(*c, 62, 206, 6.5f, ink::kAmber);
    RoundButton(*c, 84, 222, 6.5f, ink::kAmber);
    RoundButton(*c, 84, 192, 6.5f, ink::kAmber);
    RoundButton(*c, 106, 210, 6.5f, ink::kAmber);
    // Throttle: a slot on the right of the base and its lever.
    c->Shape(all, RoundBox(214, 188, 262, 198, 5), ink::kShadow);
    c->Shape(all, Capsule(232, 193, 246, 150, 4.0f), Round(steel, 239, 6));
    c->Shape(all, RoundBox(234, 132, 262, 152, 6), Round(Colour{90, 100, 120}, 248, 14));
    c->Outline(all, RoundBox(234, 132, 262, 152, 6), 1.0f, ink::kShadow, 0.8f);
    c->Shape(all, RoundBox(238, 136, 258, 139, 1.5f), ink::kCyan, 0.7f);

    // The rubber boot and the shaft.
    for (int i = 0; i < 4; ++i) {
        const float y = 200 - i * 7.0f, rx = 26 - i * 4.0f;
        c->Shape(all, Ellipse(150, y, rx, 8), Round(Colour{34, 38, 48}, 150, rx));
        c->Outline(all, Ellipse(150, y, rx, 8), 1.0f, Colour{0, 0, 0}, 0.6f);
    }
    c->Shape(all, RoundBox(142, 120, 158, 178, 3), Round(steel, 150, 8));

    // Trigger (button 1): drawn first, so the grip covers its root.
    c->Shape(all, Capsule(143, 80, 127, 102, 4.5f), Round(Colour{200, 60, 40}, 130, 8));
    // The grip: a broad head over a body that narrows towards the shaft,
    // leaning a touch to the right like a hand-held stick.
    const Distance grip = [](float x, float y) {
        x -= (140 - y) * 0.06f;
        const float head = Ellipse(152, 56, 27, 22)(x, y);
        const float half = 21.0f - (y - 60) * 0.07f;
        const float body = std::max({std::fabs(x - 152) - half, y - 136, 56 - y});
        const float bottom = Ellipse(152, 130, half, 9)(x, y);
        return std::min({head, body, bottom});
    };
    c->Shape(
        all, [&](float x, float y) { return grip(x - 3, y - 3); }, ink::kShadow, 0.6f);
    c->Shape(all, grip, Round(Colour{52, 62, 84}, 152, 28));
    c->Outline(all, grip, 1.0f, Colour{0, 0, 0}, 0.9f);
    // Finger grooves on the front of the grip.
    for (int i = 0; i < 3; ++i) {
        const float y = 98 + i * 10.0f;
        c->Shape(all, Capsule(137, y, 164, y + 1.5f, 1.2f), Colour{20, 24, 34}, 0.8f);
    }
    // Head of the grip: hat switch and buttons 2 to 4.
    c->Shape(all, Ellipse(153, 46, 24, 11), Round(Colour{60, 72, 96}, 153, 24));
    c->Shape(all, Circle(153, 45, 7.5f), Colour{10, 14, 22});
    c->Shape(all, RoundBox(150.5f, 38, 155.5f, 52, 1), ink::kCyan);
    c->Shape(all, RoundBox(146, 42.5f, 160, 47.5f, 1), ink::kCyan);
    RoundButton(*c, 129, 58, 5.0f, ink::kAmber);
    RoundButton(*c, 177, 60, 5.0f, ink::kAmber);
    RoundButton(*c, 156, 68, 4.0f, ink::kAmber);

    // Twist: curved arrows around the grip.
    for (int side = -1; side <= 1; side += 2) {
        const auto arc = [side](float x, float y) {
            const float d = Ellipse(153, 112, 52, 14)(x, y);
            const float band = std::fabs(d) - 1.4f;
            // Only the front half, and only one side of the centre.
            const float keep = std::max(112 - y, (153 - x) * side + 8);
            return std::max(band, keep);
        };
        c->Shape(all, arc, ink::kCyanDim);
        const float tipX = 153 + side * 50.0f;
        c->Shape(
            all,
            [=](float x, float y) {
                // A small arrowhead pointing up at the end of the arc.
                const float dy = 112 - y;
                const float half = 5.0f - dy * 0.7f;
                return std::max({std::fabs(x - tipX) - half, y - 113, dy - 7});
            },
            ink::kCyan);
    }
    return c;
}

std::unique_ptr<Canvas> OptionsBackground(const FontSet& fonts) {
    auto c = std::make_unique<Canvas>(800, 600);
    Backdrop(*c, c->Bounds(), 81);
    Plate(*c, {4, 4, 796, 596}, 91);
    // Title, tab bar and pages share one deep well.
    const Rect page{14, 14, 786, 534};
    Well(*c, page, 3);
    // The pages are drawn on black; so is the joystick picture.
    c->Fill({14, 45, 786, 534}, Colour{0, 0, 0});
    c->VGradient({14, 14, 786, 45}, Mix(ink::kSteelDark, ink::kWell, 0.2f),
                 Mix(ink::kSteelDark, ink::kWell, 0.7f));
    c->HLine(14, 785, 44, ink::kAmberDim, 0.6f);
    const DeviceFont& small = fonts.Get("helv13");
    const std::string tag = "VANTOR 2 HUB";
    c->Text(small, 780 - small.StringWidth(tag), 27, tag, Scale(ink::kCyan, 0.75f));
    Led(*c, 772 - small.StringWidth(tag), 33, ink::kCyan);
    // Below the page: a note and the tray for the back button.
    const DeviceFont& note = fonts.Get("helv13");
    c->ShadowText(note, 22, 549, "Settings are kept for the game when you leave with BACK.",
                  Scale(ink::kText, 0.75f), ink::kShadow);
    c->Text(fonts.Get("helv11"), 22, 567, "Help topics follow the option tabs.", Scale(ink::kText, 0.5f));
    Tray(*c, {684, 538, 792, 590});
    return c;
}

void BackButton(const FontSet& fonts, const Canvas& background, std::vector<Picture>& out) {
    const Rect place{690, 544, 786, 584};
    ButtonLook look = SteelButton(fonts, "helv17", true);
    for (int pressed = 0; pressed < 2; ++pressed) {
        auto canvas = background.Crop(place);
        DrawButton(*canvas, "", look, pressed != 0);
        const int s = pressed;
        const Colour ink = pressed ? Scale(look.label, 0.84f) : look.label;
        // A left-pointing chevron before the label.
        for (int pass = 1; pass >= 0; --pass) {
            const Colour colour = pass ? look.labelShadow : ink;
            const float ox = 17.0f + s + pass, oy = 20.0f + s + pass;
            canvas->Shape(
                canvas->Bounds(),
                [=](float x, float y) {
                    const float d1 = std::fabs((y - oy) + (x - ox) * 1.1f) - 1.3f;
                    const float d2 = std::fabs((y - oy) - (x - ox) * 1.1f) - 1.3f;
                    return std::max(std::min(d1, d2), std::max(ox - x - 0.5f, x - ox - 7.0f));
                },
                colour);
        }
        canvas->CentredText(*look.font, {30 + s, s, 90 + s, 40 + s}, "BACK", ink, look.labelShadow, true);
        out.push_back({pressed ? "optexit_dn.jpg" : "optexit_up.jpg", kArchive, std::move(canvas)});
    }
}

} // namespace

void MakeOptionsArt(const FontSet& fonts, std::vector<Picture>& out) {
    auto background = OptionsBackground(fonts);
    BackButton(fonts, *background, out);
    out.push_back({"options.jpg", kArchive, std::move(background)});
    out.push_back({"joy4.jpg", kArchive, Joystick()});
}

} // namespace vt2::assets
