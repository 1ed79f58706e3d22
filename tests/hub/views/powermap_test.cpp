// The power map on its own: sectors split between their owners in team
// order, strengths, pod markers, the picture under the sectors, and values
// that do not fit the map.

#include "ViewFixture.h"

#include "framework/Draw.h"
#include "hub/views/PowerMap.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace vt2 {
namespace {

using test::Shown;

constexpr int kLeft = 10;
constexpr int kTop = 10;
constexpr int kSize = 189; // 21-pixel sectors

constexpr Colour kRed{255, 0, 0};
constexpr Colour kGreen{0, 255, 0};
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kMagenta{255, 0, 255};

// A 9 x 9 round marker: dark rim, light inside, magenta corners as the key.
std::vector<uint8_t> PodPicture() {
    auto s = Surface::Create(9, 9, PixelFormat::Rgb565);
    s->Clear(ToRgb565({255, 0, 255}));
    device::ScopedTarget into(s.get());
    SetColor(40, 40, 48);
    FillEllipseAt(4, 4, 4, 4);
    SetColor(236, 236, 240);
    FillEllipseAt(4, 4, 2, 2);
    return test::Bmp24(*s);
}

std::vector<uint8_t> Sea() {
    auto s = Surface::Create(189, 189, PixelFormat::Rgb565);
    s->Clear(ToRgb565({10, 40, 70}));
    return test::Bmp24(*s);
}

class PowerMapTest : public test::ViewFixture {
protected:
    PowerMapTest() : ViewFixture(210, 210) {}

    void SetUp() override {
        ViewFixture::SetUp();
        Mount({{"podexp.bmp", PodPicture()}, {"sea.bmp", Sea()}});
        map = Show(new PowerMap(), kLeft, kTop, kSize, kSize);
    }

    // Screen point inside sector (column, row) at (dx, dy) from its top-left corner.
    Colour SectorPixel(int column, int row, int dx, int dy) {
        return Pixel(kLeft + kSize * column / 9 + dx, kTop + kSize * row / 9 + dy);
    }

    PowerMap* map = nullptr;
};

TEST_F(PowerMapTest, SectorsAreSplitBetweenTheirOwnersInTeamOrder) {
    // Row 0: red+black, black, red, green+blue+black, all four, nobody, red+green.
    const std::vector<uint8_t> owners = {3, 1, 2, 13, 15, 0, 6};
    // Strength 1 shows nothing, 0 shows "X", more shows the number.
    const std::vector<uint8_t> strengths = {1, 0, 1, 1, 1, 12, 5};
    map->SetOwners(owners);
    map->SetStrengths(strengths);
    map->SetPod(1, 50, 50, 0);
    map->SetPod(2, 83, 72, 2);
    map->SetPod(3, 20, 72, 3);
    map->MarkPod(3);
    Advance(1);

    // Owner mask 3 holds bits 1 (black) and 2 (red): red is team 0, so it takes the left half.
    EXPECT_EQ(SectorPixel(0, 0, 6, 6), Shown(kRed));
    EXPECT_EQ(SectorPixel(0, 0, 14, 14), Shown(kMagenta));
    // Three owners: the first takes the top half, the others the lower quarters.
    EXPECT_EQ(SectorPixel(3, 0, 10, 6), Shown(kGreen));
    EXPECT_EQ(SectorPixel(3, 0, 6, 13), Shown(kBlue));
    EXPECT_EQ(SectorPixel(3, 0, 14, 13), Shown(kMagenta));
    // Four: top left, bottom left, top right, bottom right.
    EXPECT_EQ(SectorPixel(4, 0, 6, 6), Shown(kRed));
    EXPECT_EQ(SectorPixel(4, 0, 6, 14), Shown(kGreen));
    EXPECT_EQ(SectorPixel(4, 0, 14, 6), Shown(kBlue));
    EXPECT_EQ(SectorPixel(4, 0, 14, 14), Shown(kMagenta));
    // Owned sectors are outlined in black, one pixel outside their square.
    EXPECT_EQ(SectorPixel(2, 0, 4, 4), Shown({0, 0, 0}));

    ExpectGolden({kLeft, kTop, kLeft + kSize, kTop + kSize}, "powermap.png");
}

TEST_F(PowerMapTest, ValuesBeyondTheMapAreIgnoredAndMissingOnesTakeTheirDefaults) {
    std::vector<uint8_t> many(200, 0xFF);
    map->SetOwners(many);
    EXPECT_EQ(map->Owners(8, 8), 0xFF);
    Advance(1);
    // Of a mask with every bit only the four team bits count: four owners.
    EXPECT_EQ(SectorPixel(8, 8, 6, 6), Shown(kRed));
    EXPECT_EQ(SectorPixel(8, 8, 14, 14), Shown(kMagenta));
    map->SetStrengths(many);
    EXPECT_EQ(map->Strength(8, 8), 0xFF);

    map->SetOwners(std::vector<uint8_t>{2, 4});
    map->SetStrengths(std::vector<uint8_t>{7});
    EXPECT_EQ(map->Owners(1, 0), 4);
    EXPECT_EQ(map->Owners(2, 0), 0);
    EXPECT_EQ(map->Owners(8, 8), 0);
    EXPECT_EQ(map->Strength(0, 0), 7);
    EXPECT_EQ(map->Strength(1, 0), 1);
    map->SetOwners({});
    map->SetStrengths({});
    EXPECT_EQ(map->Owners(0, 0), 0);
    EXPECT_EQ(map->Strength(0, 0), 1);

    // Pods anywhere, with any team, are drawn clipped to the map.
    const int extremes[] = {INT_MIN, -100, 0, 100, 101, 5000, INT_MAX};
    for (int i = 0; i < 7; ++i) {
        const int v = extremes[i];
        map->SetPod(i, v, v == INT_MIN ? INT_MAX : -v, v);
        map->SetPod(100 + i, 50, v, 7);
    }
    map->MarkPod(6);
    Advance(1);
    map->MarkPod(INT_MIN);
    Advance(1);
    map->RemovePod(6);
    map->RemovePod(12345);
    EXPECT_EQ(map->Pods().size(), 13u);
    map->ClearPods();
    EXPECT_TRUE(map->Pods().empty());
    EXPECT_EQ(map->MarkedPod(), -1);
}

TEST_F(PowerMapTest, BackgroundComesOnlyFromAPictureOfTheResources) {
    // A loose file whose name a server could use to reach another drive.
    test::WriteFile(m_dir / "c:sea.bmp", Sea());
    ASSERT_GE(AddDirectory(m_dir.Path().string()), 0);
    EXPECT_TRUE(map->SetBitmap("sea.bmp"));
    ASSERT_NE(map->Background(), nullptr);
    Advance(1);
    EXPECT_EQ(SectorPixel(5, 5, 1, 1), Shown({10, 40, 70}));
    for (const char* name : {"../sea.bmp", "/tmp/sea.bmp", "dir/sea.bmp", "c:sea.bmp", "missing.bmp"}) {
        EXPECT_FALSE(map->SetBitmap(name)) << name;
        EXPECT_EQ(map->Background(), nullptr) << name;
    }
    EXPECT_TRUE(map->SetBitmap("sea.bmp"));
    EXPECT_TRUE(map->SetBitmap(""));
    EXPECT_EQ(map->Background(), nullptr);
}

} // namespace
} // namespace vt2
