// The planet view on its own: where cities show on the turning globe, how the
// globe turns and comes to rest, hovering, the markers, the list with its
// scroll arrows, the mode kept in the hub setting, and hostile city data.

#include "ViewFixture.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "hub/core/HubApplication.h"
#include "hub/views/Planet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Shown;

// Tests the planet view alone, as a 190-pixel square at (20, 20) in a 260 by 240 view. Place is
// called directly to check where a city falls on the globe at a given rotation step, and where
// cities with values past 1000 sit at fixed points. The other tests work through pointer moves,
// clicks and 50 ms ticks, then read back the step, hover, flash and pulse counters, the drawn
// pixels and the presented pixel count. Cities go in through UpdateCity as PlanetCity values: id,
// name, players, value, longitude, polar angle.
constexpr int kLeft = 20;
constexpr int kTop = 20;
constexpr int kSize = 190;
// 94 is the centre pixel of the square in view coordinates.
constexpr int kCentre = kSize / 2 - 1;

// A city at a fixed point of the view.
PlanetCity Fixed(int id, int x, int y, int players = 1) {
    // A polar angle past 1000 fixes a city at x = polar - 1000 and y = longitude - 1000, so this
    // city sits at (x, y); its value is ten times its id.
    return {id, "Fixed " + std::to_string(id), players, id * 10, y + 1000, x + 1000};
}

class PlanetTest : public test::ViewFixture {
protected:
    PlanetTest() : ViewFixture(260, 240) {}

    void SetUp() override {
        ViewFixture::SetUp();
        planet = Show(new VT2HPlanet(), kLeft, kTop, kSize, kSize);
    }

    void Add(const PlanetCity& c) {
        planet->UpdateCity(c.id, c.name, c.players, c.value, c.longitude, c.polar);
    }
    // Screen point of a view point.
    static int X(int x) { return kLeft + x; }
    static int Y(int y) { return kTop + y; }

    VT2HPlanet* planet = nullptr;
};

TEST_F(PlanetTest, CitiesOnTheNearSideShowAndThePolesAlwaysDo) {
    struct Case {
        int longitude, polar, step;
        bool visible;
        int x, y; // in the view, when visible
    };
    // A step turns the globe six degrees, 60 steps to a turn, and a city faces the viewer when its
    // longitude plus six times the step is a multiple of 360. Longitude 0 at step 30 has turned
    // 180 degrees and is behind the globe; at step 50 it has turned 300 degrees, to where
    // longitude 300 is at step 0.
    const Case cases[] = {{0, 90, 0, true, kCentre, kCentre},       // the centre of the globe
                          {0, 90, 30, false, 0, 0},                 // half a turn later: behind it
                          {80, 90, 0, true, kCentre + 85, kCentre}, // near the right rim
                          {91, 90, 0, false, 0, 0},                 // just past the rim
                          {300, 90, 0, true, kCentre - 75, kCentre},
                          {0, 90, 50, true, kCentre - 75, kCentre}, // turned 300 degrees: the same place
                          {40, 60, 5, true, kCentre + 70, kCentre + 43},
                          {10, 1020, 7, true, 20, -990},   // polar angle past 1000: fixed, x from it
                          {1050, 1020, 33, true, 20, 50},  // both past 1000
                          {1001, -5, 12, true, -1005, 1}}; // the longitude alone makes it fixed
    for (const Case& c : cases) {
        const VT2HPlanet::Placement at = planet->Place({1, "c", 1, 0, c.longitude, c.polar}, c.step);
        EXPECT_EQ(at.visible, c.visible) << c.longitude << "/" << c.polar << " at step " << c.step;
        if (c.visible) {
            EXPECT_EQ(at.x, c.x) << c.longitude << "/" << c.polar << " at step " << c.step;
            EXPECT_EQ(at.y, c.y) << c.longitude << "/" << c.polar << " at step " << c.step;
        }
    }
    for (int longitude : {0, 123, 359}) {
        for (int step = 0; step < VT2HPlanet::kSteps; ++step) {
            // Polar 0 is the pole at the bottom rim and 180 the one at the top; both stay on the
            // centre column at every step.
            const auto south = planet->Place({1, "c", 1, 0, longitude, 0}, step);
            const auto north = planet->Place({1, "c", 1, 0, longitude, 180}, step);
            ASSERT_TRUE(south.visible && north.visible) << longitude << " at step " << step;
            EXPECT_EQ(south.x, kCentre);
            EXPECT_EQ(north.x, kCentre);
            EXPECT_GT(south.y, kCentre + VT2HPlanet::kRadius - 2);
            EXPECT_LT(north.y, kCentre - VT2HPlanet::kRadius + 2);
        }
    }
}

TEST_F(PlanetTest, PointerAtTheEdgesTurnsTheGlobeEveryFiftyMilliseconds) {
    Move(X(kSize / 10), Y(kCentre));
    Advance(49);
    std::vector<int> steps;
    // Every 50 ms tick at the left edge raises the step by one, wrapping from 59 to 0.
    for (int i = 0; i < 70; ++i) {
        Advance(50);
        steps.push_back(planet->RotationStep());
    }
    for (size_t i = 1; i < steps.size(); ++i) {
        ASSERT_EQ(steps[i], (steps[i - 1] + 1) % VT2HPlanet::kSteps) << "step " << i;
    }
    EXPECT_EQ(planet->Direction(), 1);

    // Less than 50 ms moves nothing; the right eighth turns it back.
    Move(X(kSize - kSize / 10), Y(kCentre));
    const int before = planet->RotationStep();
    Advance(20);
    Advance(20);
    EXPECT_EQ(planet->RotationStep(), before);
    Advance(20);
    Advance(50);
    Advance(50);
    EXPECT_EQ(planet->Direction(), -1);
    // 60 is added before the modulo so that one step back from 0 gives 59.
    EXPECT_EQ(planet->RotationStep(), (before + 60 - 1) % 60);

    // In the middle it stops.
    Move(X(kCentre), Y(kCentre));
    Advance(50);
    const int stopped = planet->RotationStep();
    Advance(50);
    Advance(50);
    EXPECT_EQ(planet->RotationStep(), stopped);
    EXPECT_EQ(planet->Direction(), 0);
}

TEST_F(PlanetTest, SelectedCityComesToTheFrontTheShortWayAndThenNothingIsRepainted) {
    Add({5, "Ilvar Spire", 12, 140, 90, 90});
    planet->SelectCity(5);
    EXPECT_EQ(planet->SelectedCityValue(), 140);
    std::vector<int> path;
    for (int i = 0; i < 40 && (path.empty() || planet->Animating()); ++i) {
        Advance(50);
        path.push_back(planet->RotationStep());
    }
    // Longitude 90 faces the viewer at step 45: fifteen steps back from 0.
    ASSERT_EQ(path.back(), 45);
    // Fifteen steps back, one per tick, fit in 18 samples; turning forward would take 45.
    EXPECT_LE(path.size(), 18u);
    for (size_t i = 1; i < path.size(); ++i) {
        // Each sample equals the last one or is one lower, so the globe only turns back.
        EXPECT_TRUE(path[i] == path[i - 1] || path[i] == (path[i - 1] + 59) % 60) << "step " << i;
    }
    const auto at = planet->Place(planet->Cities()[0], planet->RotationStep());
    EXPECT_TRUE(at.visible);
    EXPECT_EQ(at.x, kCentre);
    EXPECT_EQ(planet->TargetStep(), -1);
    EXPECT_FALSE(planet->Animating());

    // At rest the view neither changes nor asks for a repaint.
    const uint64_t presented = app.PresentedPixels();
    const int pulse = planet->PulseLevel();
    for (int i = 0; i < 20; ++i) {
        Advance(50);
    }
    EXPECT_EQ(app.PresentedPixels(), presented);
    EXPECT_EQ(planet->PulseLevel(), pulse);

    // A step repaints the globe's square and nothing else.
    Move(X(5), Y(kCentre));
    const uint64_t moved = app.PresentedPixels();
    Advance(50);
    Advance(50);
    // Two ticks at the left edge repaint the 190 by 190 square once each.
    EXPECT_EQ(app.PresentedPixels() - moved, 2u * kSize * kSize);
}

TEST_F(PlanetTest, HitTestTakesTheNearestVisibleCityWithinThirtyPixels) {
    Add(Fixed(1, 50, 50));
    Add(Fixed(2, 60, 50));
    Add({3, "Behind", 1, 0, 180, 90}); // projected on the centre, but behind the globe
    struct Case {
        int x, y, index;
    };
    // HitTest returns an index into Cities. From (56, 50) city 2 is 4 pixels off and city 1 is 6,
    // and from (54, 50) it is the reverse. (50, 79) is 29 off, 841 squared, which is under 900.
    const Case cases[] = {{50, 50, 0},           {56, 50, 1},  {54, 50, 0},
                          {50, 79, 0},           {50, 80, -1}, // squared distance 900 is too far
                          {kCentre, kCentre, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(planet->HitTest(c.x, c.y), c.index) << c.x << "," << c.y;
    }
}

TEST_F(PlanetTest, HoverFlashesAndFollowsTheCityWhenOthersAreRemoved) {
    Add(Fixed(1, 40, 100));
    Add(Fixed(2, 100, 100));
    Add(Fixed(3, 150, 100));
    // The pointer is one pixel from city 3, the third added, so the hover index is 2.
    Move(X(150), Y(101));
    Advance(50);
    ASSERT_EQ(planet->Hovered(), 2);
    // Hovering starts the flash counter at kFlashStart, and each tick takes one off.
    EXPECT_EQ(planet->FlashCounter(), VT2HPlanet::kFlashStart);
    Advance(50);
    EXPECT_EQ(planet->FlashCounter(), VT2HPlanet::kFlashStart - 1);

    // The last city moves into the freed slot, and the hover index follows it to 0.
    planet->RemoveCity(1); // city 3 takes its place
    EXPECT_EQ(planet->Hovered(), 0);
    EXPECT_EQ(planet->Cities()[0].id, 3);
    // City 2 is now last, so removing it leaves city 3 and the hover at index 0.
    planet->RemoveCity(2);
    EXPECT_EQ(planet->Hovered(), 0);
    planet->RemoveCity(3);
    EXPECT_EQ(planet->Hovered(), -1);
    EXPECT_TRUE(planet->Cities().empty());

    Add(Fixed(4, 150, 100));
    // The new city is under the pointer, so the next tick hovers it.
    Advance(50);
    EXPECT_EQ(planet->Hovered(), 0);
    // ClearCities drops the hover and the selection too, so the selected value reads -1.
    planet->ClearCities();
    EXPECT_EQ(planet->Hovered(), -1);
    EXPECT_EQ(planet->SelectedCityValue(), -1);
}

TEST_F(PlanetTest, MarkersShowHomeSelectedAndPeopledCities) {
    Add(Fixed(1, 30, 60, 6));  // home
    Add(Fixed(2, 70, 60, 2));  // selected
    Add(Fixed(3, 110, 60, 4)); // pilots
    Add(Fixed(4, 150, 60, 0)); // empty
    planet->SetHomeCity(1);
    planet->SelectCity(2);
    Advance(1);
    // The pulse is still 0.
    ASSERT_EQ(planet->PulseLevel(), 0);
    // Home is pure red with a cross arm reaching 6 pixels up, the selected city is blue reaching 8
    // pixels right, a peopled city is grey with white beside it, and an empty one is white on
    // black.
    EXPECT_EQ(Pixel(X(30), Y(60)), Shown({255, 0, 0}));
    EXPECT_EQ(Pixel(X(30), Y(60 - 6)), Shown({255, 0, 0})) << "the cross's arm";
    EXPECT_EQ(Pixel(X(70), Y(60)), Shown({0, 0, 255}));
    EXPECT_EQ(Pixel(X(70 + 8), Y(60)), Shown({0, 0, 255}));
    EXPECT_EQ(Pixel(X(110), Y(60)), Shown({96, 96, 96}));
    EXPECT_EQ(Pixel(X(111), Y(61)), Shown({255, 255, 255}));
    EXPECT_EQ(Pixel(X(150), Y(60)), Shown({255, 255, 255}));
    EXPECT_EQ(Pixel(X(149), Y(59)), Shown({0, 0, 0}));

    // While the pointer is over the globe the pulse brightens them.
    Move(X(kCentre), Y(150));
    Advance(50);
    Advance(50);
    ASSERT_EQ(planet->PulseLevel(), 20);
    // At 20, red gains 25 in green and blue, blue gains 20 in red and green, and grey rises from
    // 96 to 116.
    EXPECT_EQ(Pixel(X(30), Y(60)), Shown({255, 25, 25}));
    EXPECT_EQ(Pixel(X(70), Y(60)), Shown({20, 20, 255}));
    EXPECT_EQ(Pixel(X(110), Y(60)), Shown({116, 116, 116}));

    // The pulse runs up to 127 and back down.
    std::vector<int> levels;
    for (int i = 0; i < 30; ++i) {
        Advance(50);
        levels.push_back(planet->PulseLevel());
    }
    // Over thirty ticks the pulse peaks at 127 and falls back to 0.
    EXPECT_EQ(*std::max_element(levels.begin(), levels.end()), 127);
    EXPECT_EQ(*std::min_element(levels.begin(), levels.end()), 0);
}

class PlanetListTest : public PlanetTest {
protected:
    // The players column of a row as drawn, and the same text drawn by the test.
    std::pair<std::vector<Colour>, std::vector<Colour>> PlayersColumn(int row, const std::string& text) {
        const int height = planet->RowHeight();
        const int top = VT2HPlanet::kListTop + row * height;
        // The test draws the expected cell itself on a 22 by RowHeight surface: font 6, light
        // green, centred in 20 pixels and moved one pixel right.
        auto expected = Surface::Create(22, height, PixelFormat::Rgb565);
        {
            device::ScopedTarget into(expected.get());
            Font(6).Use();
            SetColor(128, 255, 128);
            DrawText((20 - TextWidth(text)) / 2 + 1, 0, text);
        }
        std::pair<std::vector<Colour>, std::vector<Colour>> out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < 22; ++x) {
                out.first.push_back(Pixel(X(x), Y(top + y)));
                out.second.push_back(expected->GetColour(x, y));
            }
        }
        return out;
    }
};

TEST_F(PlanetListTest, RowsShowPlayerCountsAndTheArrowsScrollWithinTheList) {
    // Above 999 a count reads +++, at 0 or below it reads -, and otherwise it reads as a number.
    const int players[] = {1000, 0, 999, -3, 7};
    for (int i = 0; i < 30; ++i) {
        Add({100 + i, "City " + std::to_string(i), players[i % 5], 0, 0, 90});
    }
    Click(X(95), Y(180)); // the mode button
    ASSERT_EQ(planet->Mode(), VT2HPlanet::kList);
    const int rows = planet->RowCount();
    ASSERT_GE(rows, 5);
    for (int i = 0; i < 5; ++i) {
        const std::string text = players[i] > 999  ? "+++"
                                 : players[i] <= 0 ? "-"
                                                   : std::to_string(players[i]);
        const auto [drawn, expected] = PlayersColumn(i, text);
        EXPECT_EQ(drawn, expected) << "row " << i << " should read " << text;
    }

    // At the top the up arrows are dimmed and move nothing.
    EXPECT_EQ(Pixel(X(VT2HPlanet::kArrowX), Y(VT2HPlanet::kPageUpY)), Shown({64, 64, 0}));
    EXPECT_EQ(Pixel(X(VT2HPlanet::kArrowX), Y(VT2HPlanet::kLineDownY)), Shown({128, 64, 0}));
    // At row 0 the click at y 30 does nothing. y 140 moves one row down, y 155 moves rows - 1 down
    // (from 1 to rows), and y 12 moves the same amount back up.
    Click(X(165), Y(30));
    EXPECT_EQ(planet->FirstRow(), 0);
    Click(X(165), Y(140));
    EXPECT_EQ(planet->FirstRow(), 1);
    Click(X(165), Y(155));
    EXPECT_EQ(planet->FirstRow(), rows);
    Click(X(165), Y(12));
    EXPECT_EQ(planet->FirstRow(), 1);
    for (int i = 0; i < 10; ++i) {
        Click(X(165), Y(155));
    }
    // The last page ends with the last city and a free row.
    EXPECT_EQ(planet->FirstRow(), 30 - rows + 1);
    // At the end the page-down arrow dims, and a click at y 140 moves nothing.
    EXPECT_EQ(Pixel(X(VT2HPlanet::kArrowX), Y(VT2HPlanet::kPageDownY)), Shown({64, 64, 0}));
    Click(X(165), Y(140));
    EXPECT_EQ(planet->FirstRow(), 30 - rows + 1);
    Click(X(165), Y(45)); // between the arrows
    EXPECT_EQ(planet->FirstRow(), 30 - rows + 1);

    // Fewer cities pull the list back.
    for (int i = 0; i < 25; ++i) {
        planet->RemoveCity(100 + i);
    }
    EXPECT_EQ(planet->FirstRow(), 0);
}

TEST_F(PlanetListTest, ModeSurvivesARestartThroughTheHubSetting) {
    EXPECT_EQ(planet->Mode(), VT2HPlanet::kGlobe);
    Click(X(95), Y(180));
    EXPECT_EQ(planet->Mode(), VT2HPlanet::kList);
    // Switching stores L in the PlanetMode setting, which a new view reads back; switching back
    // stores P.
    EXPECT_EQ(HubApplication::ReadHubText("PlanetMode"), "L");
    planet->Destroy();
    Advance(1);

    planet = Show(new VT2HPlanet(), kLeft, kTop, kSize, kSize);
    EXPECT_EQ(planet->Mode(), VT2HPlanet::kList);
    Click(X(95), Y(180));
    EXPECT_EQ(HubApplication::ReadHubText("PlanetMode"), "P");

    struct Case {
        const char* stored;
        int mode;
    };
    // Of the texts tried, List and L open the list; lower-case l, empty and other texts open the
    // globe.
    for (const Case& c :
         {Case{"List", VT2HPlanet::kList}, Case{"Planet", VT2HPlanet::kGlobe}, Case{"l", VT2HPlanet::kGlobe},
          Case{"", VT2HPlanet::kGlobe}, Case{"x", VT2HPlanet::kGlobe}}) {
        ASSERT_TRUE(HubApplication::WriteHubText("PlanetMode", c.stored));
        VT2HPlanet fresh;
        EXPECT_EQ(fresh.Mode(), c.mode) << '"' << c.stored << '"';
    }
}

TEST_F(PlanetListTest, HostileCityDataIsDrawnAndHandledWithoutHarm) {
    std::mt19937 random(7);
    const int extremes[] = {INT_MIN, INT_MIN + 1, -1000000, -361, -1,          0,
                            999,     1000,        1001,     2000, INT_MAX - 1, INT_MAX};
    const auto pick = [&]() {
        // Half the values are extremes and half are raw 32-bit draws cast to int.
        return random() % 2 ? extremes[random() % std::size(extremes)] : static_cast<int>(random());
    };
    for (int i = 0; i < 10000; ++i) {
        Add({pick(), std::string(static_cast<size_t>(random() % 300), 'W'), pick(), pick(), pick(), pick()});
    }
    // The name has a NUL after nul; afterwards exactly one city is named nul, so the name is kept
    // up to the NUL.
    Add({INT_MIN, std::string("nul\0inside", 10), INT_MAX, INT_MIN, INT_MAX, INT_MIN});
    planet->SelectCity(INT_MIN);
    planet->SetHomeCity(INT_MIN);
    // The last update of id INT_MIN set its value to INT_MIN, which the selection reports.
    EXPECT_EQ(planet->SelectedCityValue(), INT_MIN);
    const auto& cities = planet->Cities();
    EXPECT_EQ(
        std::count_if(cities.begin(), cities.end(), [](const PlanetCity& c) { return c.name == "nul"; }), 1);

    // Hovers and alternating left and right clicks along the diagonal, from the corner to the far
    // edge.
    for (int x : {0, 5, 94, 185, 189}) {
        Move(X(x), Y(x));
        Advance(50);
        Click(X(x), Y(x), x % 2 ? kButtonLeft : kButtonRight);
    }
    Click(X(95), Y(180)); // list mode
    ASSERT_EQ(planet->Mode(), VT2HPlanet::kList);
    // There are far more page-downs than rows, and the first row stops at the end, count - rows +
    // 1.
    for (int i = 0; i < 1000; ++i) {
        Click(X(165), Y(155));
    }
    const int count = static_cast<int>(planet->Cities().size());
    EXPECT_EQ(planet->FirstRow(), count - planet->RowCount() + 1);
    Click(X(10), Y(20));
    // Cities are removed from the middle until none are left, after which the first row is 0.
    while (!planet->Cities().empty()) {
        planet->RemoveCity(planet->Cities()[planet->Cities().size() / 2].id);
    }
    Advance(1);
    EXPECT_EQ(planet->FirstRow(), 0);
}

} // namespace
} // namespace vt2
