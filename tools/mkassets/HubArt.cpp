// The main screen: its background with a panel for every pane, the buttons
// cut from it, the game list pictures, the power map's pod marker and the
// planet view's mode icons.

#include "tools/mkassets/Art.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vt2::assets {

namespace {

constexpr const char* kArchive = "vt2h.slb";

// Where the hub puts its panes and buttons (screen coordinates, right and
// bottom exclusive).
constexpr Rect kPlanet{27, 27, 217, 217};
constexpr Rect kGameList{22, 237, 211, 330};
constexpr Rect kGameInfo{21, 349, 214, 542};
constexpr Rect kInfo{255, 28, 694, 157};
constexpr Rect kChat{253, 185, 774, 475};
constexpr Rect kChatInput{254, 507, 775, 525};

// The information pane is empty until the server fills it: show the name.
void Emblem(Canvas& c, const FontSet& fonts, const Rect& r) {
    const DeviceFont& big = fonts.Get("helv29");
    const DeviceFont& small = fonts.Get("helv13");
    const std::string title = "VANTOR 2";
    const std::string sub = "H   U   B";
    const int cx = (r.left + r.right) / 2;
    const int titleW = big.StringWidth(title) + 1;
    const int ty = r.top + 30;
    for (int pass = 1; pass >= 0; --pass) {
        c.Text(big, cx - titleW / 2 + pass + 1, ty + 2, title, ink::kShadow);
    }
    for (int pass = 1; pass >= 0; --pass) {
        c.Text(big, cx - titleW / 2 + pass, ty, title, Scale(ink::kAmber, 0.85f));
    }
    const int subW = small.StringWidth(sub);
    const int sy = ty + big.CellHeight() + 4;
    c.Text(small, cx - subW / 2, sy, sub, ink::kCyan);
    // Rules either side of the sub-title, fading outwards.
    const int ruleY = sy + small.Ascent() / 2 + 2;
    for (int i = 0; i < 120; ++i) {
        const float a = 0.8f * (1.0f - i / 120.0f);
        c.Blend(cx - subW / 2 - 10 - i, ruleY, ink::kCyanDim, a);
        c.Blend(cx + subW / 2 + 10 + i, ruleY, ink::kCyanDim, a);
    }
}

// The campaign map's place shows its 9 x 9 sector grid until a map arrives.
void SectorGrid(Canvas& c, const Rect& r) {
    for (int i = 1; i < 9; ++i) {
        const int x = r.left + r.Width() * i / 9;
        const int y = r.top + r.Height() * i / 9;
        c.VLine(x, r.top + 1, r.bottom - 1, ink::kCyanDim, 0.22f);
        c.HLine(r.left, r.right - 1, y, ink::kCyanDim, 0.22f);
    }
    // Corner brackets.
    const Colour b = Scale(ink::kCyan, 0.7f);
    for (int k = 0; k < 10; ++k) {
        c.Blend(r.left + 3 + k, r.top + 3, b, 0.7f);
        c.Blend(r.left + 3, r.top + 3 + k, b, 0.7f);
        c.Blend(r.right - 4 - k, r.top + 3, b, 0.7f);
        c.Blend(r.right - 4, r.top + 3 + k, b, 0.7f);
        c.Blend(r.left + 3 + k, r.bottom - 4, b, 0.7f);
        c.Blend(r.left + 3, r.bottom - 4 - k, b, 0.7f);
        c.Blend(r.right - 4 - k, r.bottom - 4, b, 0.7f);
        c.Blend(r.right - 4, r.bottom - 4 - k, b, 0.7f);
    }
}

std::unique_ptr<Canvas> HubBackground(const FontSet& fonts) {
    auto c = std::make_unique<Canvas>(800, 600);
    Backdrop(*c, c->Bounds(), 11);

    // Left column: planet, filters, arenas, campaign map, three side buttons.
    Plate(*c, {4, 4, 236, 596}, 21);
    const DeviceFont& caption = fonts.Get("helv11");
    Caption(*c, caption, 22, 10, 212, "PLANET");
    Well(*c, kPlanet, 3);
    Caption(*c, caption, 22, 222, 212, "ARENAS");
    Well(*c, kGameList, 3);
    Caption(*c, caption, 22, 334, 212, "CAMPAIGN");
    Well(*c, kGameInfo, 3);
    SectorGrid(*c, kGameInfo);
    Tray(*c, {19, 552, 217, 592});

    // Right top: the information pane and the column of side buttons.
    Plate(*c, {242, 4, 796, 168}, 31);
    Caption(*c, caption, 256, 10, 690, "INFORMATION");
    Well(*c, kInfo, 3);
    Emblem(*c, fonts, kInfo);
    Tray(*c, {706, 27, 785, 163});
    Led(*c, 781, 12, ink::kCyan);
    Led(*c, 769, 12, ink::kAmber);

    // Right bottom: chat, the chat input and the row of main buttons.
    Plate(*c, {242, 172, 796, 596}, 41);
    Well(*c, kChat, 3);
    Caption(*c, caption, 256, 488, 700, "MESSAGE");
    Led(*c, 770, 493, ink::kCyan);
    Well(*c, kChatInput, 2);
    Tray(*c, {258, 538, 792, 592});
    return c;
}

// The game list entry's picture: the pods are drawn over it at computed
// places, so it only gives the arena its character.
std::unique_ptr<Canvas> ArenaPicture(int kind) {
    auto c = std::make_unique<Canvas>(48, 32);
    const std::array<Colour, 4> team = {Colour{150, 34, 34}, Colour{34, 130, 44}, Colour{40, 60, 170},
                                        Colour{140, 36, 140}};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Rough terrain: a little noise over dark ground.
            const float n =
                Hash01(x / 3, y / 3, 5 + static_cast<uint32_t>(kind)) * 0.6f + Hash01(x, y, 9) * 0.4f;
            Colour ground = Mix(Colour{14, 18, 26}, Colour{34, 40, 52}, n);
            int owner;
            float edge;
            if (kind == 1) {
                // Two teams: split along the diagonal from lower left to upper right.
                const float s = (32.0f * x + 48.0f * y - 48.0f * 32.0f) / std::hypot(32.0f, 48.0f);
                owner = s >= 0 ? 3 : 0;
                edge = std::fabs(s);
            } else {
                owner = (x >= 24 ? 1 : 0) + (y >= 16 ? 2 : 0);
                edge = std::min(std::fabs(x - 23.5f), std::fabs(y - 15.5f));
            }
            // The home zone of each team glows faintly in its colour, strongest in its corner.
            const float cx = (owner == 1 || owner == 3) ? 47.0f : 0.0f;
            const float cy = (owner >= 2) ? 31.0f : 0.0f;
            const float dist = std::hypot((x - cx) / 48.0f, (y - cy) / 32.0f);
            ground =
                Mix(ground, team[static_cast<size_t>(owner)], std::clamp(0.55f - dist * 0.7f, 0.08f, 0.5f));
            if (edge < 1.0f) {
                ground = Mix(ground, Colour{120, 130, 150}, 0.5f * (1.0f - edge));
            }
            c->Set(x, y, ground);
        }
    }
    if (kind == 2) {
        // Campaign arena: a contested city in the middle, ringed in gold.
        c->Shape(c->Bounds(), Circle(24, 16, 6.0f), Colour{18, 20, 28});
        c->Outline(c->Bounds(), Circle(24, 16, 6.0f), 1.2f, ink::kGold);
        c->Shape(c->Bounds(), RoundBox(21.5f, 13.5f, 26.5f, 18.5f, 0.5f), ink::kAmber);
        c->Set(24, 16, Colour{255, 240, 190});
    } else {
        // A small objective marker where the zones meet.
        c->Shape(c->Bounds(), Circle(24, 16, 2.6f), Colour{200, 210, 230}, 0.8f);
    }
    c->Frame(c->Bounds(), Colour{70, 84, 110});
    return c;
}

// The power map's pod marker: a small pod on the transparent key colour.
std::unique_ptr<Canvas> PodMarker() {
    auto c = std::make_unique<Canvas>(9, 9);
    const Colour key{255, 0, 255};
    c->Fill(c->Bounds(), key);
    // Hard edges only: a blended edge pixel would not match the key and show
    // as a pink fringe.
    static const char* const kShape[9] = {
        "...###...", "..#####..", ".##+++##.", "##+++++##", "##+++++##",
        "##+++++##", ".##+++##.", "..#####..", "...###...",
    };
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 9; ++x) {
            const char p = kShape[y][x];
            if (p == '#') {
                c->Set(x, y, Colour{40, 40, 48});
            } else if (p == '+') {
                const float light = 1.0f - 0.09f * static_cast<float>(x + y - 4);
                c->Set(x, y, Scale(Colour{236, 236, 240}, std::clamp(light, 0.55f, 1.0f)));
            }
        }
    }
    return c;
}

std::unique_ptr<Canvas> GlobeIcon() {
    auto c = std::make_unique<Canvas>(16, 16);
    c->Fill(c->Bounds(), ink::kWell);
    const Distance globe = Circle(8, 8, 6.5f);
    c->Shape(c->Bounds(), globe, [](int x, int y) {
        const float t = std::clamp((x + y) / 24.0f, 0.0f, 1.0f);
        return Mix(Colour{60, 150, 200}, Colour{14, 44, 90}, t);
    });
    // A meridian and the equator.
    c->Shape(
        c->Bounds(),
        [](float x, float y) {
            const float dx = (x - 8) / 3.0f, dy = (y - 8) / 6.5f;
            return std::fabs(std::sqrt(dx * dx + dy * dy) - 1.0f) * 3.0f - 0.5f;
        },
        ink::kCyan, 0.7f);
    c->Shape(
        c->Bounds(), [](float, float y) { return std::fabs(y - 8) - 0.5f; }, ink::kCyan, 0.7f);
    c->Outline(c->Bounds(), globe, 1.0f, ink::kCyan);
    return c;
}

std::unique_ptr<Canvas> ListIcon() {
    auto c = std::make_unique<Canvas>(16, 16);
    c->Fill(c->Bounds(), ink::kWell);
    for (int i = 0; i < 4; ++i) {
        const int y = 3 + i * 3;
        c->Fill({2, y, 4, y + 2}, ink::kAmber);
        c->Fill({6, y, i % 2 ? 12 : 14, y + 2}, Colour{128, 255, 128});
    }
    return c;
}

} // namespace

void MakeHubArt(const FontSet& fonts, std::vector<Picture>& out) {
    auto hub = HubBackground(fonts);

    ButtonLook play = GoldButton(fonts, "helv29");
    play.spacing = 4;
    ButtonPair(out, *hub, {468, 543, 682, 586}, "playup.jpg", "playdown.jpg", kArchive, "PLAY", play);
    ButtonLook steel = SteelButton(fonts, "helv17");
    steel.spacing = 1;
    ButtonPair(out, *hub, {704, 543, 788, 586}, "hubexit.jpg", "hubexitdn.jpg", kArchive, "EXIT", steel);
    ButtonPair(out, *hub, {266, 544, 370, 587}, "optionsup.jpg", "optionsdn.jpg", kArchive, "OPTIONS", steel);
    ButtonPair(out, *hub, {378, 543, 462, 586}, "observe.jpg", "observedn.jpg", kArchive, "OBSERVE", steel);

    struct Side {
        int number;
        int x, y, w;
        const char* label;
    };
    static const Side kSide[] = {
        {1, 711, 32, 69, "Arena"}, {2, 711, 64, 69, "Clans"}, {3, 711, 128, 69, "Help"},
        {4, 711, 96, 69, "News"},  {5, 24, 557, 60, "Map"},   {6, 88, 557, 60, "Team"},
        {7, 152, 557, 60, "Info"},
    };
    ButtonLook side = SteelButton(fonts, "helv15", false);
    side.label = ink::kText;
    side.radius = 3;
    for (const Side& s : kSide) {
        const std::string n = std::to_string(s.number);
        ButtonPair(out, *hub, {s.x, s.y, s.x + s.w, s.y + 30}, "but" + n + "up.jpg", "but" + n + "dn.jpg",
                   kArchive, s.label, side);
    }

    out.push_back({"hub.jpg", kArchive, std::move(hub)});
    out.push_back({"game4.bmp", kArchive, ArenaPicture(0)});
    out.push_back({"game2.bmp", kArchive, ArenaPicture(1)});
    out.push_back({"gamec4.bmp", kArchive, ArenaPicture(2)});
    out.push_back({"podexp.bmp", kArchive, PodMarker()});
    out.push_back({"planetglobe.bmp", kArchive, GlobeIcon()});
    out.push_back({"planetlist.bmp", kArchive, ListIcon()});
}

} // namespace vt2::assets
