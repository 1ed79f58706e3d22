/*
 * Checks that font files load and describe their glyphs correctly. The built faces are read from
 * VT2_FONT_DIR and checked for line height, printable ASCII coverage, fixed cell widths and
 * baseline placement. A tiny font made with DeviceFont::Build is encoded, parsed back and loaded
 * from an offset inside a larger file. That same font is then damaged field by field and cut short
 * at every length, and each damaged copy must make Parse return null. SmallFont supplies the valid
 * bytes that both file tests start from.
 */
#include "device/DeviceFont.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace vt2 {
namespace {

// Reads the whole "<dir>/<name>.fnt" file and hands it to Parse, so a missing or bad file shows up
// as a null font that the caller asserts on.
std::unique_ptr<DeviceFont> LoadBuilt(const std::string& name) {
    const std::string path = std::string(VT2_FONT_DIR) + "/" + name + ".fnt";
    auto bytes = test::ReadFile(path);
    return DeviceFont::Parse(bytes);
}

TEST(BuiltFontTest, EveryStandardFontHasItsCellAndCharacters) {
    struct Case {
        const char* name;
        int lineHeight;
        int cellWidth; // 0 for proportional faces
    };
    // lineHeight is checked against CellHeight() + Leading(), so fix7x13 needs those two to add up
    // to 13.
    const Case cases[] = {{"fix4x6", 6, 4},   {"fix6x12", 12, 6},   {"fix7x13", 13, 7}, {"fix7x14", 14, 7},
                          {"fix9x17", 17, 9}, {"fix14x26", 26, 14}, {"helv11", 11, 0},  {"helv13", 13, 0},
                          {"helv15", 15, 0},  {"helv17", 17, 0},    {"helv22", 22, 0},  {"helv22b", 22, 0},
                          {"helv29", 29, 0}};
    // Holds the "M" width of the previous proportional face. The check against previousM - 1
    // accepts an equal width, so sizes only have to not shrink.
    int previousM = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto font = LoadBuilt(c.name);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->CellHeight() + font->Leading(), c.lineHeight);
        for (int ch = 32; ch < 127; ++ch) {
            EXPECT_TRUE(font->HasGlyph(static_cast<unsigned char>(ch))) << "character " << ch;
            if (c.cellWidth > 0) {
                EXPECT_EQ(font->CharWidth(static_cast<unsigned char>(ch)), c.cellWidth) << "character " << ch;
            }
        }
        EXPECT_TRUE(font->HasGlyph(0xE9)) << "e acute from Latin-1";
        // 0x85 has no glyph, yet it still needs a width, and it must measure the same as '?'.
        EXPECT_FALSE(font->HasGlyph(0x85)) << "a control code";
        EXPECT_EQ(font->CharWidth(0x85), font->CharWidth('?'));
        // Letters sit on the baseline: the bottom of 'H' is the baseline row.
        const FontGlyph& h = font->Glyph('H');
        // The last row of 'H' is top + height - 1. With top 2 and height 9 that is row 10, which
        // must equal the ascent.
        EXPECT_EQ(h.top + h.height - 1, font->Ascent());
        // helv22b shares helv22's line height, so it is left out of the growth chain and previousM
        // keeps helv22's width.
        if (c.cellWidth == 0 && std::string(c.name) != "helv22b") {
            EXPECT_GT(font->StringWidth("M"), previousM - 1) << "sizes grow with the line height";
            previousM = font->StringWidth("M");
        }
    }
}

// A small valid font to break in every way the loader must notice.
std::vector<uint8_t> SmallFont() {
    // Three slots cover 'a' to 'c'. Slot 1 ('b') stays empty, and each coverage list holds width *
    // height values (2*2 = 4 and 3*1 = 3).
    std::vector<FontGlyphImage> glyphs(3);
    glyphs[0] = {.advance = 3, .left = 0, .top = 0, .width = 2, .height = 2, .coverage = {1, 2, 3, 4}};
    glyphs[2] = {.advance = 4, .left = -1, .top = 1, .width = 3, .height = 1, .coverage = {9, 8, 7}};
    auto font = DeviceFont::Build(5, -2, 1, 'a', glyphs, 'c');
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_NE(font, nullptr);
    return font->Encode();
}

TEST(FontFileTest, RoundTripsAndTakesAFontFromTheMiddleOfAFile) {
    const std::vector<uint8_t> bytes = SmallFont();
    auto font = DeviceFont::Parse(bytes);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Encode(), bytes);
    EXPECT_EQ(font->CellHeight(), 8);
    // 'a' advances 3, while 'b', 'z' and 'c' all use 'c''s advance of 4, which gives 15.
    EXPECT_EQ(font->StringWidth("abcz"), 3 + 4 + 4 + 4) << "b and z have no glyph and show the default c";

    test::TempDir dir;
    // The font sits after 100 filler bytes and before 50 more, so Load must honour both the offset
    // and the length it is given.
    std::vector<uint8_t> archive(100 + bytes.size() + 50, 0xEE);
    std::copy(bytes.begin(), bytes.end(), archive.begin() + 100);
    test::WriteFile(dir / "pack", archive);
    std::FILE* file = std::fopen((dir / "pack").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(DeviceFont::Load(file, 100, static_cast<uint32_t>(bytes.size())), nullptr);
    // One byte fewer than the encoded size has to be refused, not parsed as a shorter font.
    EXPECT_EQ(DeviceFont::Load(file, 100, static_cast<uint32_t>(bytes.size() - 1)), nullptr) << "cut short";
    EXPECT_EQ(DeviceFont::Load(file, 100, 1000), nullptr) << "past the end of the file";
    std::fclose(file);
}

TEST(FontFileTest, RefusesMalformedFiles) {
    const std::vector<uint8_t> good = SmallFont();
    // Glyph records begin right after the header, and coverage data begins after the three
    // records.
    const size_t records = DeviceFont::kHeaderSize;
    const size_t coverage = records + 3 * DeviceFont::kGlyphRecordSize;
    // Writes v little-endian, low byte first, at offset at.
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
        }
    };
    // Each entry damages one field of a fresh copy of the valid bytes. The test names tie the
    // header bytes to fields: byte 15 to the last character, byte 16 to the default and offset 20
    // to the coverage block. Records + 8 is the first glyph's coverage offset.
    const std::vector<std::pair<const char*, std::function<void(std::vector<uint8_t>&)>>> breaks = {
        {"magic", [](auto& b) { b[0] = 'X'; }},
        {"version", [](auto& b) { b[4] = 2; }},
        {"negative ascent", [](auto& b) { b[8] = 0xFF, b[9] = 0xFF; }},
        {"positive descent", [](auto& b) { b[10] = 3, b[11] = 0; }},
        {"last before first", [](auto& b) { b[15] = 'a' - 1; }},
        {"more glyphs than records", [](auto& b) { b[15] = 'z'; }},
        {"default outside the range", [](auto& b) { b[16] = 'z'; }},
        {"default without a glyph", [](auto& b) { b[16] = 'b'; }},
        {"coverage block past the end", [&](auto& b) { put32(b, 20, 1000); }},
        {"glyph pixels past the block", [&](auto& b) { put32(b, records + 8, 5); }},
        {"glyph offset far away", [&](auto& b) { put32(b, records + 8, 0xFFFFFFF0u); }},
        {"huge glyph box", [&](auto& b) { b[records + 6] = 255, b[records + 7] = 255; }},
        {"absurd advance", [&](auto& b) { b[records + 1] = 0x7F; }},
        {"no coverage at all", [&](auto& b) { b.resize(coverage); }},
    };
    for (const auto& [name, breakIt] : breaks) {
        std::vector<uint8_t> bytes = good;
        breakIt(bytes);
        EXPECT_EQ(DeviceFont::Parse(bytes), nullptr) << name;
    }
    // Every proper prefix, from the empty span up to one byte short, must fail.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_EQ(DeviceFont::Parse(std::span(good).first(n)), nullptr) << "first " << n << " bytes";
    }
}

} // namespace
} // namespace vt2
