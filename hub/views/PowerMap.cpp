/*
 * Draws the campaign power map: an optional background picture, then each of the 81 sectors as an
 * inner box split between the teams that own it and carrying a strength label, then the pod
 * markers, with the marked pod drawn last as nested outlines. Owner masks and strengths live in
 * row-major per-cell arrays, and pods live in a map keyed by id. Every setter only stores its
 * values and calls Invalidate, so all drawing happens in Draw. A click is turned into a sector
 * column and row and sent to the current session.
 */
#include "hub/views/PowerMap.h"

#include "device/Surface.h"
#include "framework/Draw.h"
#include "framework/Font.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"

#include <algorithm>

namespace vt2 {

namespace {

// The number of team bits DrawSector tests; it also sizes the per-sector owners list, so a sector
// never has more than four parts.
constexpr int kTeams = 4;
// The font number DrawSector passes to Font for its strength labels.
constexpr int kStrengthFont = 6;
// The innermost outline of a marked pod reaches this far from its centre.
constexpr int kMarkInner = 2;
// With kMarkInner 2, the outlines of a marked pod have radii 2 to 6.
constexpr int kMarkRings = 5;

Colour TeamColour(int team) {
    Colour c;
    TeamScreenColour(team, &c.r, &c.g, &c.b);
    return c;
}

// Scales each channel by numerator/denominator with no clamping; callers keep numerator within
// 0..denominator, so the result stays a valid byte. For example, a channel of 200 scaled by 2/4
// gives 100.
Colour Scaled(Colour c, int numerator, int denominator) {
    return {static_cast<uint8_t>(c.r * numerator / denominator),
            static_cast<uint8_t>(c.g * numerator / denominator),
            static_cast<uint8_t>(c.b * numerator / denominator)};
}

// A per-cent position on a side of the given length, kept far inside int range.
int PerCent(int length, int percent) {
    // The multiply is done in 64 bits so a large per-cent value cannot overflow. For example, a
    // length of 300 at 50 gives 150.
    const long long v = static_cast<long long>(length) * percent / 100;
    return static_cast<int>(std::clamp(v, -(1LL << 24), 1LL << 24));
}

} // namespace

// Every strength starts at 1, which means no label, and every owner mask is zero-initialised. The
// pod picture is loaded once here; if loading fails, DrawPod falls back to filled squares.
PowerMap::PowerMap() : Gadget("powerMap") {
    m_strengths.fill(1);
    m_podPicture = LoadImage("podexp.bmp");
}

void PowerMap::SetOwners(std::span<const uint8_t> masks) {
    for (size_t i = 0; i < m_owners.size(); ++i) {
        m_owners[i] = i < masks.size() ? masks[i] : 0;
    }
    Invalidate();
}

void PowerMap::SetStrengths(std::span<const uint8_t> strengths) {
    for (size_t i = 0; i < m_strengths.size(); ++i) {
        m_strengths[i] = i < strengths.size() ? strengths[i] : 1;
    }
    Invalidate();
}

// operator[] adds a new id or overwrites an existing one; the id is not checked.
void PowerMap::SetPod(int id, int x, int y, int team) {
    m_pods[id] = Pod{x, y, team};
    Invalidate();
}

// Repaints only when a pod with that id was actually removed.
void PowerMap::RemovePod(int id) {
    if (m_pods.erase(id) != 0) {
        Invalidate();
    }
}

// The id does not need to exist yet. Draw skips a marked id that is not in the map, and a later
// SetPod with that id shows up marked.
void PowerMap::MarkPod(int id) {
    m_marked = id;
    m_hasMarked = true;
    Invalidate();
}

void PowerMap::ClearPods() {
    m_pods.clear();
    m_marked = -1;
    m_hasMarked = false;
    Invalidate();
}

// The old picture is dropped before the name is checked, so a rejected or failed name leaves no
// picture. Returns true for an empty name, because removal succeeded, and false for a rejected
// name or a failed load.
bool PowerMap::SetBitmap(std::string_view image) {
    m_bitmap.reset();
    Invalidate();
    // The name comes from the server: only a picture of the resources, never a path.
    if (image.empty() || !IsPlainFileName(image)) {
        return image.empty();
    }
    m_bitmap = LoadImage(image);
    return m_bitmap != nullptr;
}

// The early return avoids dividing by a zero size. The 64-bit multiply and the clamp map any x to
// 0..8; for example, a width of 270 and x = 100 give 100*9/270 = 3. Nothing is sent without a hub
// and a session.
void PowerMap::MouseDown(int x, int y, int buttons) {
    if (Width() <= 0 || Height() <= 0) {
        return;
    }
    const int column =
        std::clamp(static_cast<int>(static_cast<long long>(x) * kSectors / Width()), 0, kSectors - 1);
    const int row =
        std::clamp(static_cast<int>(static_cast<long long>(y) * kSectors / Height()), 0, kSectors - 1);
    HubApplication* hub = HubApplication::Hub();
    if (HubSession* session = hub != nullptr ? hub->Session() : nullptr) {
        session->SendMessage(kMsgMC, {std::to_string(column), std::to_string(row), std::to_string(buttons)});
    }
}

// The clip is ignored and the whole map is redrawn in layers, so later layers cover earlier ones.
void PowerMap::Draw(const Rect& /*clip*/) {
    if (m_bitmap) {
        DrawImage(m_bitmap.get(), 0, 0, false);
    }
    for (int row = 0; row < kSectors; ++row) {
        for (int column = 0; column < kSectors; ++column) {
            DrawSector(column, row);
        }
    }
    for (const auto& [id, pod] : m_pods) {
        if (!(m_hasMarked && id == m_marked)) {
            DrawPod(pod, false);
        }
    }
    // The marked pod goes on top of the others.
    if (m_hasMarked) {
        const auto it = m_pods.find(m_marked);
        if (it != m_pods.end()) {
            DrawPod(it->second, true);
        }
    }
}

// Sector bounds come from w*column/kSectors, and the filled box runs from a quarter to three
// quarters of the cell. For example, w = 270 and column 2 give left 60, cellW 30, x0 67, x1 82 and
// xm 74.
void PowerMap::DrawSector(int column, int row) {
    const int w = Width();
    const int h = Height();
    const int left = w * column / kSectors;
    const int top = h * row / kSectors;
    const int cellW = w / kSectors;
    const int cellH = h / kSectors;
    const int x0 = left + cellW / 4;
    const int x1 = left + cellW * 3 / 4;
    const int y0 = top + cellH / 4;
    const int y1 = top + cellH * 3 / 4;
    const int xm = (x0 + x1) / 2;
    const int ym = (y0 + y1) / 2;

    // Owners are collected in team order 0..3, whatever the order of their bits in the mask.
    int owners[kTeams];
    int count = 0;
    const int mask = Owners(column, row);
    for (int team = 0; team < kTeams; ++team) {
        if ((mask & TeamBit(team)) != 0) {
            owners[count++] = team;
        }
    }
    const auto fill = [](int team, int a, int b, int c, int d) {
        SetColor(TeamColour(team));
        FillRect(a, b, c, d);
    };
    // One owner fills the whole box. Two owners take the left and right halves. Three owners take
    // the top half, then bottom-left, then bottom-right. Four owners take the quadrants column by
    // column: top-left, bottom-left, top-right, bottom-right. An unowned sector draws nothing.
    switch (count) {
    case 1:
        fill(owners[0], x0, y0, x1, y1);
        break;
    case 2:
        fill(owners[0], x0, y0, xm, y1);
        fill(owners[1], xm, y0, x1, y1);
        break;
    case 3:
        fill(owners[0], x0, y0, x1, ym);
        fill(owners[1], x0, ym, xm, y1);
        fill(owners[2], xm, ym, x1, y1);
        break;
    case 4:
        fill(owners[0], x0, y0, xm, ym);
        fill(owners[1], x0, ym, xm, y1);
        fill(owners[2], xm, y0, x1, ym);
        fill(owners[3], xm, ym, x1, y1);
        break;
    default:
        break;
    }
    // The black frame sits one pixel outside the box and is drawn only for owned sectors.
    if (count > 0) {
        SetColor(0, 0, 0);
        FrameRect(x0 - 1, y0 - 1, x1 + 1, y1 + 1);
    }

    // A strength of 1 shows no label, 0 shows "X", and higher values show their number (at most
    // 255, since the values come from bytes).
    const int strength = Strength(column, row);
    if (strength == 1) {
        return;
    }
    const Font font(kStrengthFont);
    // If the font cannot be used, the label is skipped.
    if (!font.Use()) {
        return;
    }
    const std::string text = strength > 1 ? std::to_string(strength) : "X";
    const int tw = TextWidth(text);
    const int th = FontHeight();
    // The label is centred on the whole cell, not on the inner box, and drawn in white on a black
    // patch.
    const int tx = left + (cellW - tw) / 2;
    const int ty = top + (cellH - th) / 2;
    SetColor(0, 0, 0);
    FillRect(tx, ty, tx + tw, ty + th);
    SetColor(255, 255, 255);
    DrawText(tx, ty, text);
}

void PowerMap::DrawPod(const Pod& pod, bool marked) {
    const int cx = PerCent(Width(), pod.x);
    const int cy = PerCent(Height(), pod.y);
    const Colour colour = TeamColour(pod.team);
    if (marked) {
        // Each outline is one pixel further out than the last, and its colour is scaled by ring/4.
        // So the innermost ring is black and the outermost is the full team colour.
        for (int ring = 0; ring < kMarkRings; ++ring) {
            const int r = kMarkInner + ring;
            SetColor(Scaled(colour, ring, kMarkRings - 1));
            FrameRect(cx - r, cy - r, cx + r + 1, cy + r + 1);
        }
        return;
    }
    const Bitmap* picture = m_podPicture ? m_podPicture->GetBitmap() : nullptr;
    // Without a usable pod picture, a small filled square in the team colour stands in for it.
    if (picture == nullptr) {
        SetColor(colour);
        FillRect(cx - 2, cy - 2, cx + 3, cy + 3);
        return;
    }
    // The picture gives the shape and its shading; the team gives the colour.
    const Surface& pixels = picture->Pixels();
    const uint32_t key = m_podPicture->ColorKey();
    const int left = cx - pixels.Width() / 2;
    const int top = cy - pixels.Height() / 2;
    // Pixels equal to the colour key are skipped. Every other pixel takes the team colour scaled
    // by its brightest channel; for example, a shade of (128,64,0) turns a team red of 255 into
    // 128.
    for (int y = 0; y < pixels.Height(); ++y) {
        for (int x = 0; x < pixels.Width(); ++x) {
            if (pixels.GetPixel(x, y) == key) {
                continue;
            }
            const Colour shade = pixels.GetColour(x, y);
            const int light = std::max({shade.r, shade.g, shade.b});
            SetColor(Scaled(colour, light, 255));
            PutPixel(left + x, top + y);
        }
    }
}

} // namespace vt2
