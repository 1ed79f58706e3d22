/*
 * Checks the immediate drawing calls against exact pixel maps on small surfaces that the drawing
 * fixture provides. Each test sets a target, draws, and compares a text rendering of the surface
 * in which '.' is an unset pixel; the bevel test maps its two colours to letters of its own. The
 * expected maps pin down the coordinate rules: rectangles and bevels exclude their right and
 * bottom edges, lines include both ends, ellipses reach centre plus or minus each radius, and text
 * stops at its count or at a zero byte.
 */
#include "framework/Draw.h"
#include "tests/device/Pixels.h"
#include "tests/framework/DrawingFixture.h"

#include <gtest/gtest.h>

namespace vt2 {
namespace {

constexpr Colour kLight{255, 255, 255};
constexpr Colour kDark{0, 0, 128};
constexpr Colour kRed{255, 0, 0};

class DrawTest : public test::DrawingFixture {
protected:
    // Shorthand for the default rendering, used wherever everything drawn has one colour.
    static std::string Lit(const Surface& s) { return test::Art(s); }
};

TEST_F(DrawTest, BevelRingsSitInsideTheRectangle) {
    Surface& s = Target(10, 8);
    // Ring i covers the rectangle shrunk by i on each side, so with width 2 the rings cover
    // columns 1–8 and 2–7; on each ring the light colour takes the top edge up to its far corner
    // and the left edge down to its bottom corner, and dark fills the rest of the right and bottom
    // edges.
    Bevel(1, 1, 9, 7, kLight, kDark, 2);
    EXPECT_EQ(test::Art(s, {{ToRgb565(kLight), 'L'}, {ToRgb565(kDark), 'D'}}), "..........\n"
                                                                               ".LLLLLLLL.\n"
                                                                               ".LLLLLLLD.\n"
                                                                               ".LL....DD.\n"
                                                                               ".LL....DD.\n"
                                                                               ".LLDDDDDD.\n"
                                                                               ".LDDDDDDD.\n"
                                                                               "..........\n");
}

TEST_F(DrawTest, RectanglesLinesAndTrianglesHitExactPixels) {
    Surface& s = Target(9, 6);
    SetColor(kRed);
    // FillRect and FrameRect exclude their right and bottom coordinates: (0,0,2,2) lights a 2 by 2
    // block and (3,0,9,4) frames columns 3–8 and rows 0–3.
    FillRect(0, 0, 2, 2);
    FrameRect(3, 0, 9, 4);
    // Lines include both ends: (0,5) to (2,3) lights the three diagonal pixels (0,5), (1,4) and
    // (2,3).
    Line(0, 5, 2, 3);
    // Only the apex (6,4) shows in row 4, and the base fills columns 4–8 of row 5 inclusive.
    Triangle(4, 5, 8, 5, 6, 4);
    PutPixel(5, 2);
    EXPECT_EQ(Lit(s), "##.######\n"
                      "##.#....#\n"
                      "...#.#..#\n"
                      "..#######\n"
                      ".#....#..\n"
                      "#...#####\n");
}

TEST_F(DrawTest, EllipsesAroundACentreReachTheirRadii) {
    Surface& s = Target(11, 9);
    SetColor(kRed);
    // Centre (5,4) with radii 5 and 4 reaches columns 0–10 and rows 0–8, the whole 11 by 9
    // surface, so both radii count inclusively.
    FillEllipseAt(5, 4, 5, 4);
    EXPECT_EQ(Lit(s), "...#####...\n"
                      ".#########.\n"
                      ".#########.\n"
                      "###########\n"
                      "###########\n"
                      "###########\n"
                      ".#########.\n"
                      ".#########.\n"
                      "...#####...\n");
    s.Clear(0);
    EllipseAt(5, 4, 3, 2);
    EXPECT_EQ(Lit(s), "...........\n"
                      "...........\n"
                      "...#####...\n"
                      "..#.....#..\n"
                      "..#.....#..\n"
                      "..#.....#..\n"
                      "...#####...\n"
                      "...........\n"
                      "...........\n");
    s.Clear(0);
    // The rectangle {2,2,9,7} excludes its right and bottom edges, so it covers columns 2–8 and
    // rows 2–6, the same pixels as centre (5,4) with radii 3 and 2.
    Ellipse({2, 2, 9, 7});
    const std::string outline = Lit(s);
    s.Clear(0);
    EllipseAt(5, 4, 3, 2);
    EXPECT_EQ(Lit(s), outline) << "the same ellipse given by its rectangle";
}

TEST_F(DrawTest, TextDrawsOnlyWhatItIsAskedFor) {
    Mount({{"fix6x12.fnt", test::BuiltFont("fix6x12")}});
    Surface& s = Target(40, 14);
    SetColor(kLight);
    SetFont("fix6x12");
    const std::string empty = Lit(s);
    // A count of zero or below draws nothing, which the next check compares with the blank
    // surface.
    DrawTextN(0, 0, "Hub", 0);
    DrawTextN(0, 0, "Hub", -1);
    EXPECT_EQ(Lit(s), empty) << "n <= 0 draws nothing";

    DrawTextN(1, 1, "Hub", 2);
    // Reads through m_target rather than s so each comparison sees the surface the latest Target
    // call set up.
    const std::string two = Lit(*m_target);
    Target(40, 14);
    DrawText(1, 1, "Hu");
    EXPECT_EQ(Lit(*m_target), two);
    EXPECT_NE(two, empty);

    Target(40, 14);
    // The view holds four bytes with a zero third, so matching the two-character drawing shows
    // drawing stops at that byte, not at the view's length.
    DrawText(1, 1, std::string_view("Hu\0b", 4));
    EXPECT_EQ(Lit(*m_target), two) << "text ends at a zero byte";
}

TEST_F(DrawTest, OutlinedTextIsTheTextOverItsFourShiftedCopies) {
    Mount({{"fix6x12.fnt", test::BuiltFont("fix6x12")}});
    constexpr Colour kOutline{0, 255, 0};
    Surface& s = Target(30, 16);
    SetFont("fix6x12");
    DrawOutlinedText(2, 2, "Ok", kLight, kOutline);
    // Drawing the outline leaves the text colour current afterwards.
    EXPECT_EQ(device::CurrentColour(), kLight);

    auto single = Surface::Create(30, 16, PixelFormat::Rgb565);
    device::SetTarget(single.get());
    SetFont("fix6x12");
    SetColor(kLight);
    DrawText(2, 2, "Ok");
    // Builds the expected image from a plain drawing: text colour where the text is lit, otherwise
    // the outline colour where any of the four neighbours is lit, otherwise zero.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 30; ++x) {
            const bool text = single->GetPixel(x, y) != 0;
            const bool shifted = single->GetPixel(x, y + 1) || single->GetPixel(x, y - 1) ||
                                 single->GetPixel(x + 1, y) || single->GetPixel(x - 1, y);
            const uint32_t want = text ? ToRgb565(kLight) : shifted ? ToRgb565(kOutline) : 0;
            ASSERT_EQ(s.GetPixel(x, y), want) << "at " << x << "," << y;
        }
    }
}

TEST_F(DrawTest, DrawingFollowsViewportAndClip) {
    Surface& s = Target(8, 6);
    device::SetViewport({2, 1, 8, 6});
    // The fill lands only where the viewport (columns 2–7, rows 1–5) and the clip (columns 0–5,
    // rows 0–3) overlap, columns 2–5 and rows 1–3, so the clip is measured on the surface and not
    // from the viewport's corner; the line at row 4 falls below the clip either way.
    device::SetClip({0, 0, 6, 4});
    SetColor(kRed);
    FillRect(-5, -5, 50, 50);
    Line(0, 4, 7, 4);
    EXPECT_EQ(Lit(s), "........\n"
                      "..####..\n"
                      "..####..\n"
                      "..####..\n"
                      "........\n"
                      "........\n");
}

} // namespace
} // namespace vt2
