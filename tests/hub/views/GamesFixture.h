#pragma once

// A games list on the headless test display, the fonts the entries use and
// arena pictures made by the test, with helpers that read back what an entry
// drew: which pods are lit, dim or dark, and whether a team shows its count.

#include "hub/views/CountDown.h"
#include "hub/views/Games.h"
#include "tests/gadgets/GadgetFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2::test {

// Ground colours of the test's arena pictures, one per type.
inline constexpr Colour kGround[3] = {{40, 44, 52}, {52, 40, 44}, {44, 52, 40}};

// A 48 x 32 arena picture: plain ground, with the two-team diagonal and a
// campaign city marked so that the pictures tell apart in a golden image.
inline std::vector<uint8_t> ArenaBmp(int type) {
    auto s = Surface::Create(48, 32, PixelFormat::Rgb565);
    s->Clear(ToRgb565(kGround[type]));
    if (type == 1) {
        for (int x = 0; x < 48; ++x) {
            s->SetPixel(x, 31 - x * 2 / 3, ToRgb565({90, 96, 110}));
        }
    } else if (type == 2) {
        for (int y = 13; y < 19; ++y) {
            for (int x = 21; x < 27; ++x) {
                s->SetPixel(x, y, ToRgb565({255, 200, 64}));
            }
        }
    }
    return Bmp24(*s);
}

class GamesFixture : public GadgetFixture {
protected:
    GamesFixture() : GadgetFixture(240, 140) {}

    void SetUp() override {
        GadgetFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
    }

    // The fonts the entries use; with pictures, the three arena pictures too.
    void MountAll(bool pictures = true) {
        std::vector<std::pair<std::string, std::vector<uint8_t>>> members = {
            {"helv15.fnt", BuiltFont("helv15")}, {"helv17.fnt", BuiltFont("helv17")}};
        if (pictures) {
            members.push_back({"game4.bmp", ArenaBmp(0)});
            members.push_back({"game2.bmp", ArenaBmp(1)});
            members.push_back({"gamec4.bmp", ArenaBmp(2)});
        }
        MountWith(members);
    }

    // The list where the main screen has it, at (4, 4) here.
    VT2HGames* MakeList() {
        auto* list = new VT2HGames();
        list->MoveTo(4, 4);
        list->SetSize(189, 93);
        list->SetScrollSteps(10, 32);
        list->SetVisible(true);
        host->AddChildBack(list);
        return list;
    }

    static void Update(VT2HGames* list, int number, int type, std::vector<TeamCount> t,
                       const char* state = "Open", const char* text = "Team", int seconds = -1) {
        t.resize(4);
        const TeamCount teams[4] = {t[0], t[1], t[2], t[3]};
        list->UpdateGame(number, type, teams, state, text, seconds);
    }

    static std::vector<int> Numbers(const VT2HGames* list) {
        std::vector<int> numbers;
        for (const Gadget* row = list->ListArea()->FirstChild(); row != nullptr; row = row->NextSibling()) {
            numbers.push_back(static_cast<const VT2HGame*>(row)->Number());
        }
        return numbers;
    }

    // What the first `count` pods of a team slot show: 'L' lit, 'D' the dimmer
    // lit of a crowded team, 'd' dark (an open place), '.' no pod. A pod is
    // known by its body colour, or by its rim where a team's count covers the
    // body.
    std::string Pods(const VT2HGame* game, int slot, int count) const {
        const PodGeometry g = PodGeometry::For(game->PictureWidth(), game->PictureHeight());
        Point o, d;
        std::string error;
        EXPECT_TRUE(g.AreaOrigin(game->Type(), slot, &o, &error)) << error;
        const struct {
            char code;
            Colour body, rim;
        } kinds[] = {{'L', TeamColour(slot, 255, 100), TeamColour(slot, 255, 200)},
                     {'D', TeamColour(slot, 200, 100), TeamColour(slot, 225, 150)},
                     {'d', TeamColour(slot, 100, 25), TeamColour(slot, 50, 0)}};
        std::string shown;
        for (int i = 0; i < count; ++i) {
            EXPECT_TRUE(g.PodOffset(game->Type(), slot, i, &d, &error)) << error;
            const int left = game->ScreenRect().left + o.x + d.x, top = game->ScreenRect().top + o.y + d.y;
            char code = '.';
            for (int y = 0; y < g.cellHeight && code == '.'; ++y) {
                for (int x = 0; x < g.cellWidth && code == '.'; ++x) {
                    const bool rim = x == 0 || y == 0 || x == g.cellWidth - 1 || y == g.cellHeight - 1;
                    const Colour c = Pixel(left + x, top + y);
                    for (const auto& kind : kinds) {
                        if (c == Shown(rim ? kind.rim : kind.body)) {
                            code = kind.code;
                        }
                    }
                }
            }
            shown += code;
        }
        return shown;
    }

    // Pixels of a colour inside a team slot's area.
    int CountInArea(const VT2HGame* game, int slot, Colour colour) const {
        const PodGeometry g = PodGeometry::For(game->PictureWidth(), game->PictureHeight());
        Point o;
        std::string error;
        EXPECT_TRUE(g.AreaOrigin(game->Type(), slot, &o, &error)) << error;
        int n = 0;
        for (int y = 0; y < g.areaHeight; ++y) {
            for (int x = 0; x < g.areaWidth; ++x) {
                n += Pixel(game->ScreenRect().left + o.x + x, game->ScreenRect().top + o.y + y) ==
                     Shown(colour);
            }
        }
        return n;
    }

    // The colour at (x, y) of an entry.
    Colour At(const VT2HGame* game, int x, int y) const {
        return Pixel(game->ScreenRect().left + x, game->ScreenRect().top + y);
    }
};

} // namespace vt2::test
