/*
 * Checks Region against a pixel model on a 24 x 24 board: random unions, subtractions and
 * intersections are replayed on a bool grid, and after every step ExpectMatches demands that the
 * region's rectangles are non-empty and disjoint, that Contains agrees pixel by pixel, and that
 * Area equals the painted count. Two fixed cases check that touching or covering pieces merge into
 * one rectangle, and that empty rectangles leave the region unchanged.
 */
#include "device/Region.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace vt2 {
namespace {

// Random coordinates run from -3 to kSide + 3, so many rectangles hang over an edge and are
// clipped before use.
constexpr int kSide = 24;

// The same set kept as pixels: the model the region must agree with.
using Board = std::array<std::array<bool, kSide>, kSide>;

void Paint(Board& b, const Rect& r, bool value) {
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            if (r.Contains(x, y)) {
                b[y][x] = value;
            }
        }
    }
}

// ASSERTs here only leave this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the
// test too.
void ExpectMatches(const Region& region, const Board& board) {
    const auto& rects = region.Rects();
    for (size_t i = 0; i < rects.size(); ++i) {
        ASSERT_FALSE(rects[i].IsEmpty());
        for (size_t j = i + 1; j < rects.size(); ++j) {
            ASSERT_FALSE(rects[i].Intersects(rects[j])) << "rectangles " << i << " and " << j << " overlap";
        }
    }
    long long area = 0;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            ASSERT_EQ(region.Contains(x, y), board[y][x]) << "at " << x << "," << y;
            area += board[y][x] ? 1 : 0;
        }
    }
    EXPECT_EQ(region.Area(), area);
}

TEST(RegionTest, RandomUnionsSubtractionsAndIntersectionsAgreeWithAPixelModel) {
    // A fixed seed makes every run replay the same 40 rounds of 30 operations.
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> coord(-3, kSide + 3);
    for (int round = 0; round < 40; ++round) {
        Region region;
        Board board{};
        for (int step = 0; step < 30; ++step) {
            Rect r{coord(random), coord(random), coord(random), coord(random)};
            // Clip to the board so the model can hold the result.
            r = r.Intersect({0, 0, kSide, kSide});
            // Out of six outcomes, three are Union and two are Subtract; the sixth is Intersect
            // one time in four, otherwise a union through a copied Region and assignment.
            switch (random() % 6) {
            case 0:
            case 1:
            case 2:
                region.Union(r);
                Paint(board, r, true);
                break;
            case 3:
            case 4:
                region.Subtract(r);
                Paint(board, r, false);
                break;
            default:
                if (random() % 4 == 0) {
                    region.Intersect(r);
                    for (int y = 0; y < kSide; ++y) {
                        for (int x = 0; x < kSide; ++x) {
                            board[y][x] = board[y][x] && r.Contains(x, y);
                        }
                    }
                } else {
                    // Union(Region) on a copy, then copy-assignment back, exercises those paths as
                    // well as Union(Rect).
                    Region other(r);
                    Region copy = region;
                    copy.Union(other);
                    region = copy;
                    Paint(board, r, true);
                }
            }
            ASSERT_NO_FATAL_FAILURE(ExpectMatches(region, board)) << "round " << round << " step " << step;
        }
    }
}

TEST(RegionTest, StaysSmallWhenPiecesFormRectangles) {
    Region strip;
    for (int x = 0; x < 50; ++x) {
        strip.Union(Rect{x * 10, 0, x * 10 + 10, 20});
    }
    // Fifty abutting 10 x 20 pieces must merge into the single rectangle 0..500 by 0..20.
    EXPECT_EQ(strip.Rects().size(), 1u);
    EXPECT_EQ(strip.Bounds(), (Rect{0, 0, 500, 20}));

    // A window whose children were invalidated before the window itself.
    Region dirty;
    dirty.Union(Rect{10, 10, 20, 20});
    dirty.Union(Rect{30, 30, 40, 40});
    dirty.Union(Rect{0, 0, 100, 100});
    // A later rectangle that covers earlier ones must absorb them and leave no fragments.
    EXPECT_EQ(dirty.Rects(), (std::vector<Rect>{{0, 0, 100, 100}}));

    dirty.Subtract(Rect{0, 0, 100, 100});
    EXPECT_TRUE(dirty.IsEmpty());
    // An empty region reports a default Rect as its bounds.
    EXPECT_EQ(dirty.Bounds(), Rect{});
}

TEST(RegionTest, EmptyRectanglesChangeNothing) {
    Region region(Rect{0, 0, 10, 10});
    // Zero width here, and right below left on the next line, both count as empty.
    region.Union(Rect{20, 20, 20, 30});
    region.Union(Rect{5, 5, 2, 2});
    region.Subtract(Rect{3, 3, 3, 3});
    EXPECT_EQ(region.Rects(), (std::vector<Rect>{{0, 0, 10, 10}}));
    region.Intersect(Rect{50, 50, 60, 60});
    EXPECT_TRUE(region.IsEmpty());
}

} // namespace
} // namespace vt2
