/*
 * Draws the hub's reusable panel pieces onto a Canvas: a gridded backdrop, steel plates with a
 * shadow, rim and optional screws, sunken wells, trays, captions with a fading rule, LEDs and
 * two-state buttons. Shapes are painted through distance functions built by RoundBox and Circle,
 * which are negative inside the shape, each with a flat colour or a per-pixel colour callback and
 * an optional opacity. ButtonPair crops the button's place from a background canvas twice and lets
 * DrawButton paint the up and down states, using a ButtonLook from SteelButton or GoldButton.
 */
#include "tools/mkassets/Art.h"

#include <algorithm>
#include <cmath>

namespace vt2::assets {

void Backdrop(Canvas& c, const Rect& r, uint32_t seed) {
    c.VGradient(r, ink::kBase, ink::kDeep);
    // A faint engineering grid, as on a console's bare chassis.
    for (int y = r.top + 8; y < r.bottom; y += 16) {
        c.HLine(r.left, r.right - 1, y, ink::kSteel, 0.18f);
    }
    for (int x = r.left + 8; x < r.right; x += 16) {
        c.VLine(x, r.top, r.bottom - 1, ink::kSteel, 0.18f);
    }
    c.Grain(r, 2.5f, seed);
    c.Vignette(r, 0.35f);
}

void Screw(Canvas& c, int cx, int cy) {
    const float x = cx + 0.5f, y = cy + 0.5f;
    const Rect box{cx - 4, cy - 4, cx + 5, cy + 5};
    c.Shape(box, Circle(x + 0.6f, y + 0.6f, 2.8f), ink::kShadow, 0.7f);
    c.Shape(box, Circle(x, y, 2.6f), [&](int px, int py) {
        // Shades the head diagonally, lit from the top left: the pixel at (cx-3, cy-3) gives
        // (-6+3)/6, clamped to 0 (edge colour); the one at (cx+3, cy+3) gives 9/6, clamped to 1
        // (dark).
        const float t = std::clamp((px - cx + py - cy + 3) / 6.0f, 0.0f, 1.0f);
        return Mix(ink::kSteelEdge, ink::kSteelDark, t);
    });
    // The slot.
    c.Line(cx - 1, cy + 1, cx + 1, cy - 1, ink::kShadow);
}

void Plate(Canvas& c, const Rect& r, uint32_t seed, bool screws) {
    const float radius = 7;
    const Rect around{r.left - 4, r.top - 4, r.right + 6, r.bottom + 6};
    // Drop shadow, soft: a few widening rings of decreasing strength.
    for (int i = 4; i >= 1; --i) {
        c.Shape(around,
                RoundBox(r.left + 1.5f - i * 0.5f, r.top + 2.5f - i * 0.5f, r.right + 1.5f + i * 0.5f,
                         r.bottom + 2.5f + i * 0.5f, radius + i),
                ink::kShadow, 0.16f);
    }
    const Distance body = RoundBox(r.left, r.top, r.right, r.bottom, radius);
    // At least 1, so a zero-height rect does not divide by zero.
    const float h = static_cast<float>(std::max(1, r.Height()));
    c.Shape(r, body, [&](int, int y) {
        const float t = (y - r.top) / h;
        return Mix(Mix(ink::kSteel, ink::kSteelLight, 0.15f), ink::kSteelDark, t);
    });
    // Grain only inside the plate: paint it onto a copy and keep the covered part.
    auto grained = c.Crop(r);
    grained->Grain(grained->Bounds(), 3.0f, seed);
    const Distance local = RoundBox(0.5f, 0.5f, r.Width() - 0.5f, r.Height() - 0.5f, radius - 0.5f);
    for (int y = 0; y < r.Height(); ++y) {
        for (int x = 0; x < r.Width(); ++x) {
            if (local(x + 0.5f, y + 0.5f) < -0.5f) {
                c.Set(r.left + x, r.top + y, grained->At(x, y));
            }
        }
    }
    // Edges: a dark outline, a light rim along the top and left, darker below.
    c.Outline(r, body, 1.0f, ink::kShadow);
    const Distance inner = RoundBox(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, radius - 1);
    c.Shape(
        r,
        [&](float x, float y) {
            const float d = inner(x, y);
            // Negative only where -1 < d < 0, which gives a ring one pixel wide just inside the
            // edge.
            return std::max(d, -d - 1.0f);
        },
        [&](int x, int y) {
            // Zero at the top-left corner, rising with the summed fractions and reaching 1 once
            // they add up to 1.2. The bottom right of the rim therefore stays fully dark.
            const float t = std::clamp(((x - r.left) / static_cast<float>(r.Width()) +
                                        (y - r.top) / static_cast<float>(r.Height())) /
                                           1.2f,
                                       0.0f, 1.0f);
            return Mix(ink::kSteelEdge, ink::kSteelDark, t);
        },
        0.85f);
    if (screws) {
        // Right and bottom are one past the last pixel, so the -8 offsets mirror the +7 ones.
        Screw(c, r.left + 7, r.top + 7);
        Screw(c, r.right - 8, r.top + 7);
        Screw(c, r.left + 7, r.bottom - 8);
        Screw(c, r.right - 8, r.bottom - 8);
    }
}

void Well(Canvas& c, const Rect& in, int rim) {
    const Rect out{in.left - rim, in.top - rim, in.right + rim, in.bottom + rim};
    // Sunken rim: shadowed above and left, catching light below and right.
    c.Fill(out, Scale(ink::kSteelDark, 0.7f));
    // Each pass draws one ring, moving inwards. The light lines start one pixel later, so the dark
    // top and left edges win at the corners they share.
    for (int i = 0; i < rim; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(std::max(1, rim));
        const Colour dark = Mix(ink::kShadow, ink::kSteelDark, f * 0.5f);
        const Colour light = Mix(ink::kSteelEdge, ink::kSteel, f);
        c.HLine(out.left + i, out.right - 1 - i, out.top + i, dark);
        c.VLine(out.left + i, out.top + i, out.bottom - 1 - i, dark);
        c.HLine(out.left + i + 1, out.right - 1 - i, out.bottom - 1 - i, light, 0.8f);
        c.VLine(out.right - 1 - i, out.top + i + 1, out.bottom - 1 - i, light, 0.8f);
    }
    c.Fill(in, ink::kWell);
    // A faint sheen under the top edge, grained so it fades without steps.
    for (int y = in.top; y < std::min(in.bottom, in.top + 12); ++y) {
        c.HLine(in.left, in.right - 1, y, ink::kSteelDark, 0.3f * (1.0f - (y - in.top) / 12.0f));
    }
    // The seed comes from the well's position, so each well's grain differs but repeats from run
    // to run.
    c.Grain(in, 1.2f, static_cast<uint32_t>(in.left * 31 + in.top));
    // A thin cold glint just inside the top edge.
    for (int x = in.left; x < in.right; ++x) {
        const float t = static_cast<float>(x - in.left) / static_cast<float>(std::max(1, in.Width()));
        // Opacity peaks at 0.45 mid-width and falls to 0.09 at both ends.
        c.Blend(x, in.top, ink::kCyanDim, 0.45f * (1.0f - std::abs(t - 0.5f) * 1.6f));
    }
}

void Tray(Canvas& c, const Rect& r) {
    c.Shape(r, RoundBox(r.left, r.top, r.right, r.bottom, 5), [&](int, int y) {
        const float t = static_cast<float>(y - r.top) / static_cast<float>(std::max(1, r.Height()));
        return Mix(Scale(ink::kSteelDark, 0.55f), Scale(ink::kSteelDark, 0.85f), t);
    });
    const Distance edge = RoundBox(r.left, r.top, r.right, r.bottom, 5);
    c.Shape(
        r,
        [&](float x, float y) {
            const float d = edge(x, y);
            return std::max(d, -d - 1.0f);
        },
        [&](int, int y) { return y < (r.top + r.bottom) / 2 ? ink::kShadow : ink::kSteelLight; }, 0.9f);
}

void Caption(Canvas& c, const DeviceFont& font, int x, int y, int right, const std::string& text) {
    c.ShadowText(font, x, y, text, ink::kAmber, ink::kShadow);
    const int start = x + font.StringWidth(text) + 6;
    const FontGlyph& cap = font.Glyph('H');
    // The rule sits halfway down the capital H, so it lines up with the caption's letters.
    const int ruleY = y + cap.top + cap.height / 2;
    // The rule starts 6 pixels after the text and fades to nothing at right.
    for (int px = start; px < right; ++px) {
        const float t = static_cast<float>(px - start) / static_cast<float>(std::max(1, right - start));
        c.Blend(px, ruleY, ink::kAmberDim, 0.9f * (1.0f - t));
        c.Blend(px, ruleY + 1, ink::kShadow, 0.5f * (1.0f - t));
    }
}

void Led(Canvas& c, int cx, int cy, Colour colour) {
    const Rect box{cx - 5, cy - 5, cx + 6, cy + 6};
    // A dim, faint halo of radius 4.5 sits under a full-colour core of radius 2.2, topped by a
    // single highlight pixel.
    c.Shape(box, Circle(cx + 0.5f, cy + 0.5f, 4.5f), Scale(colour, 0.5f), 0.25f);
    c.Shape(box, Circle(cx + 0.5f, cy + 0.5f, 2.2f), colour);
    c.Blend(cx, cy, Mix(colour, Colour{255, 255, 255}, 0.6f), 0.8f);
}

ButtonLook SteelButton(const FontSet& fonts, const std::string& font, bool bold) {
    ButtonLook look;
    look.top = {78, 102, 146};
    look.bottom = {30, 42, 70};
    look.rim = ink::kShadow;
    look.gloss = {150, 176, 214};
    look.label = ink::kAmber;
    look.labelShadow = {8, 10, 18};
    look.font = &fonts.Get(font);
    look.bold = bold;
    return look;
}

ButtonLook GoldButton(const FontSet& fonts, const std::string& font) {
    ButtonLook look;
    look.top = {255, 216, 112};
    look.bottom = {190, 118, 22};
    look.rim = {40, 24, 4};
    look.gloss = {255, 244, 200};
    look.label = {44, 24, 2};
    look.labelShadow = {255, 226, 150};
    look.font = &fonts.Get(font);
    look.bold = true;
    // Only the gold look sets radius; the steel look keeps ButtonLook's default.
    look.radius = 6;
    return look;
}

void DrawButton(Canvas& c, const std::string& label, const ButtonLook& look, bool pressed) {
    const float w = static_cast<float>(c.Width()), h = static_cast<float>(c.Height());
    const Rect all = c.Bounds();
    // The outer box is painted as the rim, and the face is inset one pixel inside it.
    const Distance outer = RoundBox(0, 0, w, h, look.radius);
    const Distance face = RoundBox(1, 1, w - 1, h - 1, look.radius - 1);
    c.Shape(all, outer, look.rim);
    // When pressed, the gradient is inverted and darkened, so the face looks sunken.
    const Colour top = pressed ? Scale(look.bottom, 0.8f) : look.top;
    const Colour bottom = pressed ? Scale(look.top, 0.62f) : look.bottom;
    c.Shape(all, face, [&](int, int y) {
        float t = (y + 0.5f - 1) / (h - 2);
        // A bend in the shading just above the middle reads as a rounded face.
        t = t < 0.45f ? t * 0.6f : 0.27f + (t - 0.45f) * (0.73f / 0.55f);
        return Mix(top, bottom, std::clamp(t, 0.0f, 1.0f));
    });
    if (pressed) {
        // Shadow cast onto the sunken face by the top edge.
        for (int i = 0; i < 3; ++i) {
            c.Shape(
                all, [&, i](float x, float y) { return std::max(face(x, y), y - (2.0f + i)); }, look.rim,
                0.35f - 0.1f * i);
        }
    } else {
        c.Shape(
            all, [&](float x, float y) { return std::max(face(x, y), y - 2.0f); }, look.gloss, 0.55f);
        c.Shape(
            all, [&](float x, float y) { return std::max(face(x, y), (h - 2.0f) - y); }, look.rim, 0.35f);
    }
    if (!label.empty() && look.font != nullptr) {
        const int shift = pressed ? 1 : 0;
        const Colour ink = pressed ? Scale(look.label, 0.84f) : look.label;
        // When pressed, the label moves one pixel down and right along with the sunken face.
        const Rect area{shift, shift, c.Width() + shift, c.Height() + shift};
        c.CentredText(*look.font, area, label, ink, look.labelShadow, look.bold, look.spacing);
    }
}

void ButtonPair(std::vector<Picture>& out, const Canvas& background, const Rect& place, const std::string& up,
                const std::string& down, const std::string& archive, const std::string& label,
                const ButtonLook& look) {
    // Each state gets a fresh crop of the background, and the up picture is appended first.
    for (int pressed = 0; pressed < 2; ++pressed) {
        auto canvas = background.Crop(place);
        DrawButton(*canvas, label, look, pressed != 0);
        out.push_back({pressed ? down : up, archive, std::move(canvas)});
    }
}

} // namespace vt2::assets
