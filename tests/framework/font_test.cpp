/*
 * Checks how Font handles are looked up, cached and measured against an archive the fixture mounts
 * with two working fonts and one truncated file. A Font can be built from a name, a file name or a
 * standard index, and forms that resolve to the same file share one cache entry. A failed lookup
 * gives a null handle that is not cached, measures zero and draws nothing. The free drawing calls
 * measure in whichever font SetFont last made current.
 */
#include "device/DeviceFont.h"
#include "framework/Draw.h"
#include "framework/Font.h"
#include "tests/framework/DrawingFixture.h"

#include <gtest/gtest.h>

namespace vt2 {
namespace {

class FontTest : public test::DrawingFixture {
protected:
    void SetUp() override {
        DrawingFixture::SetUp();
        std::vector<uint8_t> broken = test::BuiltFont("fix4x6");
        // Keeping only the first half of a real font's bytes gives a file that exists in the
        // archive but fails to load.
        broken.resize(broken.size() / 2);
        Mount({{"helv11.fnt", test::BuiltFont("helv11")},
               {"fix6x12.fnt", test::BuiltFont("fix6x12")},
               {"broken.fnt", broken}});
    }
};

TEST_F(FontTest, IndexNameAndFileNameShareOneCacheEntry) {
    const Font byName("helv11");
    const Font byFileName("helv11.fnt");
    // Index 5 resolves to the same file as the name helv11, as the equalities below require.
    const Font byIndex(5);
    ASSERT_FALSE(byName.IsNull());
    EXPECT_EQ(byName, byFileName);
    EXPECT_EQ(byName, byIndex);
    // Lookups of the archive ignore case, but the cache is keyed by the exact name.
    EXPECT_FALSE(Font("HELV11.FNT").IsNull());
    // The upper-case name found the file yet added a second entry beside the first, giving two.
    EXPECT_EQ(CachedFontCount(), 2u);
    EXPECT_EQ(Font(1), Font("fix6x12"));
    EXPECT_EQ(CachedFontCount(), 3u);
}

TEST_F(FontTest, MissingOrBrokenFontsGiveTheNullHandle) {
    // Covers an unmounted name, the truncated file, a null name, a negative index, the first index
    // past the standard list and a standard font whose file is not mounted.
    const Font cases[] = {
        Font("nothere"), Font("broken"),           Font(static_cast<const char*>(nullptr)),
        Font(-1),        Font(kStandardFontCount), Font(2) /* fix7x14 is not in this archive */};
    for (const Font& f : cases) {
        EXPECT_TRUE(f.IsNull());
        EXPECT_FALSE(f.Use());
        EXPECT_EQ(f.TextWidth("abc"), 0);
    }
    EXPECT_EQ(CachedFontCount(), 0u) << "failed loads are not cached";

    // Text with a missing font is simply not drawn.
    Surface& target = Target(20, 20);
    SetColor(255, 255, 255);
    SetFont("nothere");
    DrawText(0, 0, "abc");
    EXPECT_EQ(FontHeight(), 0);
    EXPECT_EQ(TextWidth("abc"), 0);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            ASSERT_EQ(target.GetPixel(x, y), 0u);
        }
    }
}

TEST_F(FontTest, MeasuresInTheCurrentFont) {
    const Font helv("helv11");
    EXPECT_EQ(helv.TextWidth("Hub"), helv.Device()->StringWidth("Hub"));
    SetFont("fix6x12");
    EXPECT_EQ(FontHeight(), 12);
    // fix6x12 gives every character 6 pixels, so three characters measure 18 and two measure 12.
    EXPECT_EQ(TextWidth("Hub"), 18);
    EXPECT_EQ(CharWidth('W'), 6);
    EXPECT_EQ(TextWidthN("Hub", 2), 12);
    EXPECT_EQ(TextWidthN("Hub", 10), 18) << "stops at the end of the text";
    EXPECT_EQ(TextWidthN(std::string_view("Hu\0b", 4), 4), 12) << "stops at a zero byte";
    EXPECT_EQ(TextWidthN("Hub", 0), 0);
    EXPECT_EQ(TextWidthN("Hub", -3), 0);
    SetFont("helv11");
    EXPECT_EQ(FontHeight(), 11);
    EXPECT_EQ(TextWidth("Hub"), helv.Device()->StringWidth("Hub"));
}

} // namespace
} // namespace vt2
