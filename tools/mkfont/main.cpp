// mkfont: renders the hub's bitmap fonts into our .fnt format with FreeType.
//
//   mkfont --list                          names of the fonts it knows
//   mkfont --font NAME --out FILE.fnt      renders one of them
//   mkfont --specimen OUT.png FILE.fnt...  draws a sheet showing each font
//
// The small fixed-cell fonts come from the X11 misc-fixed bitmap fonts
// (crisp, drawn for their size); the proportional "helv" faces and the large
// fixed one are rendered anti-aliased from outline fonts. Printable ASCII and
// Latin-1 (where the source has it) are rendered; other codes fall back to '?'.

#include "device/Codec.h"
#include "device/DeviceFont.h"
#include "device/Raster.h"
#include "device/Surface.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_DRIVER_H
#include FT_MODULE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vt2;

constexpr const char* kMisc = "/usr/share/fonts/X11/misc/";
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation/";
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

struct Recipe {
    const char* name;
    std::string source;
    int pixelSize;  // 0: a bitmap font at its own size
    int cellWidth;  // > 0: every character advances this much (centred in it)
    int lineHeight; // ascent - descent + 1 + leading of the result
    int padTop;     // blank rows added above the source's cell
    int ascender;   // > 0: rows above the baseline instead of the source's own
                    // (the rest of the line goes below it)
};

const std::vector<Recipe>& Recipes() {
    static const std::vector<Recipe> recipes = {
        {"fix4x6", std::string(kMisc) + "4x6-ISO8859-1.pcf.gz", 0, 4, 6, 0, 0},
        {"fix6x12", std::string(kMisc) + "6x12-ISO8859-1.pcf.gz", 0, 6, 12, 0, 0},
        {"fix7x13", std::string(kMisc) + "7x13-ISO8859-1.pcf.gz", 0, 7, 13, 0, 0},
        {"fix7x14", std::string(kMisc) + "7x14-ISO8859-1.pcf.gz", 0, 7, 14, 0, 0},
        {"fix9x17", std::string(kMisc) + "9x15-ISO8859-1.pcf.gz", 0, 9, 17, 1, 0},
        {"fix14x26", std::string(kDejaVu) + "DejaVuSansMono.ttf", 23, 14, 26, 0, 20},
        {"helv11", std::string(kLiberation) + "LiberationSans-Regular.ttf", 0, 0, 11, 0, 0},
        {"helv13", std::string(kLiberation) + "LiberationSans-Regular.ttf", 0, 0, 13, 0, 0},
        {"helv15", std::string(kLiberation) + "LiberationSans-Regular.ttf", 0, 0, 15, 0, 0},
        {"helv17", std::string(kLiberation) + "LiberationSans-Regular.ttf", 0, 0, 17, 0, 0},
        {"helv22", std::string(kLiberation) + "LiberationSans-Regular.ttf", 0, 0, 22, 0, 0},
        {"helv22b", std::string(kLiberation) + "LiberationSans-Bold.ttf", 0, 0, 22, 0, 0},
        {"helv29", std::string(kLiberation) + "LiberationSans-Regular.ttf", 0, 0, 29, 0, 0},
    };
    return recipes;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "mkfont: %s\n", message.c_str());
    return 1;
}

class FreeType {
public:
    FreeType() {
        m_ok = FT_Init_FreeType(&m_library) == 0;
        // The classic TrueType interpreter runs the fonts' own hints in both
        // directions, which puts stems on whole pixels: small text stays crisp
        // instead of smearing each stem over two half-grey columns.
        FT_UInt version = TT_INTERPRETER_VERSION_35;
        if (m_ok) {
            FT_Property_Set(m_library, "truetype", "interpreter-version", &version);
        }
    }
    ~FreeType() {
        if (m_face != nullptr) {
            FT_Done_Face(m_face);
        }
        if (m_ok) {
            FT_Done_FreeType(m_library);
        }
    }
    FreeType(const FreeType&) = delete;
    FreeType& operator=(const FreeType&) = delete;

    bool Open(const std::string& path) {
        return m_ok && FT_New_Face(m_library, path.c_str(), 0, &m_face) == 0;
    }
    FT_Face Face() const { return m_face; }

private:
    bool m_ok = false;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

bool IsBitmapFont(FT_Face face) {
    return !FT_IS_SCALABLE(face) && face->num_fixed_sizes > 0;
}

// Ascender and descender in whole pixels at the current size.
void Extent(FT_Face face, int* ascender, int* descender) {
    *ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    *descender = static_cast<int>((-face->size->metrics.descender + 63) >> 6);
}

// The largest pixel size whose ascender + descender fits the line height.
bool ChooseSize(FT_Face face, int lineHeight, int* size) {
    for (int px = lineHeight; px >= 4; --px) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)) != 0) {
            return false;
        }
        int asc = 0, desc = 0;
        Extent(face, &asc, &desc);
        if (asc + desc <= lineHeight) {
            *size = px;
            return true;
        }
    }
    return false;
}

// Coverage is blended straight in the screen's colour values, which makes the
// grey edge pixels of light text on a dark panel read too dark and the text
// thin; lifting partial coverage a little evens that out.
const std::array<uint8_t, 256> kCoverageCurve = [] {
    std::array<uint8_t, 256> curve{};
    for (int i = 0; i < 256; ++i) {
        curve[static_cast<size_t>(i)] = static_cast<uint8_t>(std::lround(255 * std::pow(i / 255.0, 1 / 1.4)));
    }
    return curve;
}();

// Cuts a glyph's box down to its inked pixels (bitmap sources hand out whole cells).
void Trim(FontGlyphImage& g) {
    int x0 = g.width, y0 = g.height, x1 = -1, y1 = -1;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (g.coverage[static_cast<size_t>(y * g.width + x)] != 0) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        g.width = g.height = 0;
        g.left = g.top = 0;
        g.coverage.clear();
        return;
    }
    std::vector<uint8_t> inked;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            inked.push_back(g.coverage[static_cast<size_t>(y * g.width + x)]);
        }
    }
    g.left += x0;
    g.top += y0;
    g.width = x1 - x0 + 1;
    g.height = y1 - y0 + 1;
    g.coverage = std::move(inked);
}

bool RenderGlyph(FT_Face face, unsigned code, bool bitmapFont, FontGlyphImage& out, bool* present) {
    const FT_UInt index = FT_Get_Char_Index(face, code);
    *present = index != 0;
    if (index == 0) {
        return true;
    }
    const FT_Int32 flags = FT_LOAD_RENDER | (bitmapFont ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
    if (FT_Load_Glyph(face, index, flags) != 0) {
        return false;
    }
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out.left = slot->bitmap_left;
    out.top = -slot->bitmap_top; // relative to the baseline for now
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    if (out.width > 255 || out.height > 255) {
        return false;
    }
    out.coverage.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < out.width; ++x) {
            uint8_t value = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                value = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
            } else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
                value = kCoverageCurve[row[x] * 255 / std::max(1, bitmap.num_grays - 1)];
            } else {
                return false;
            }
            out.coverage[static_cast<size_t>(y) * static_cast<size_t>(out.width) + static_cast<size_t>(x)] =
                value;
        }
    }
    Trim(out);
    return true;
}

int MakeFont(const Recipe& recipe, const std::string& outPath) {
    FreeType ft;
    if (!ft.Open(recipe.source)) {
        return Fail("cannot open " + recipe.source);
    }
    FT_Face face = ft.Face();
    const bool bitmapFont = IsBitmapFont(face);
    if (bitmapFont) {
        if (FT_Select_Size(face, 0) != 0) {
            return Fail("cannot select the size of " + recipe.source);
        }
    } else if (recipe.pixelSize > 0) {
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(recipe.pixelSize)) != 0) {
            return Fail("cannot scale " + recipe.source);
        }
    } else {
        int size = 0;
        if (!ChooseSize(face, recipe.lineHeight, &size)) {
            return Fail("no size of " + recipe.source + " fits " + std::to_string(recipe.lineHeight) +
                        " rows");
        }
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    int ascender = 0, descender = 0;
    Extent(face, &ascender, &descender);
    if (recipe.ascender > 0) {
        ascender = recipe.ascender;
        descender = recipe.lineHeight - ascender;
    }
    ascender += recipe.padTop;
    const int leading = recipe.lineHeight - (ascender + descender);
    if (leading < 0) {
        return Fail(std::string(recipe.name) + ": the source is taller than the line (" +
                    std::to_string(ascender + descender) + " rows)");
    }

    constexpr int kFirst = 32;
    constexpr int kLast = 255;
    std::vector<FontGlyphImage> glyphs(kLast - kFirst + 1);
    for (int code = kFirst; code <= kLast; ++code) {
        FontGlyphImage& g = glyphs[static_cast<size_t>(code - kFirst)];
        if (code >= 0x7F && code < 0xA0) {
            continue; // control codes: no glyph
        }
        bool present = false;
        if (!RenderGlyph(face, static_cast<unsigned>(code), bitmapFont, g, &present)) {
            return Fail(std::string(recipe.name) + ": cannot render character " + std::to_string(code));
        }
        if (!present) {
            g = {};
            continue;
        }
        // The baseline row lies ascender rows below the top of the cell.
        g.top += ascender;
        if (recipe.cellWidth > 0) {
            g.left += (recipe.cellWidth - g.advance) / 2;
            g.advance = recipe.cellWidth;
        }
        if (g.advance == 0) {
            g.advance = 1; // a drawn glyph must not read as "no glyph"
        }
    }
    if (glyphs['?' - kFirst].advance == 0) {
        return Fail(std::string(recipe.name) + ": the source has no '?'");
    }
    // Our ascent counts the rows above the baseline row; the descent is the
    // (negative) last row below it.
    auto font = DeviceFont::Build(ascender - 1, -descender, leading, kFirst, glyphs, '?');
    if (!font) {
        return Fail(std::string(recipe.name) + ": the glyphs do not fit the format");
    }
    const std::vector<uint8_t> bytes = font->Encode();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(outPath).parent_path(), ec);
    const std::string temporary = outPath + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            return Fail("cannot write " + temporary);
        }
    }
    std::filesystem::rename(temporary, outPath, ec);
    if (ec) {
        return Fail("cannot write " + outPath);
    }
    return 0;
}

std::string Latin1(int first, int last) {
    std::string text;
    for (int c = first; c <= last; ++c) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// Two panels per font: amber on the hub's dark steel blue, and black on grey.
int Specimen(const std::string& outPath, const std::vector<std::string>& fontPaths) {
    struct Loaded {
        std::string name;
        std::unique_ptr<DeviceFont> font;
    };
    std::vector<Loaded> fonts;
    for (const std::string& path : fontPaths) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            return Fail("cannot open " + path);
        }
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        auto font = ec ? nullptr : DeviceFont::Load(file, 0, static_cast<uint32_t>(size));
        std::fclose(file);
        if (!font) {
            return Fail("not a font: " + path);
        }
        fonts.push_back({std::filesystem::path(path).stem().string(), std::move(font)});
    }
    const std::vector<std::string> lines = {
        "The quick brown fox jumps over the lazy dog. 0123456789",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
        "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~  Play  Observe  Options  Exit",
        Latin1(0xA1, 0xCF),
        Latin1(0xD0, 0xFF),
    };
    constexpr int kWidth = 1100;
    constexpr int kMargin = 8;
    int height = kMargin;
    for (const auto& f : fonts) {
        const int line = f.font->CellHeight() + f.font->Leading();
        height += 2 * (static_cast<int>(lines.size()) * line + 2 * kMargin) + 14;
    }
    auto sheet = Surface::Create(kWidth, std::min(height, Surface::kMaxDimension), PixelFormat::Rgb565);
    if (!sheet) {
        return Fail("the sheet is too large");
    }
    device::SetTarget(sheet.get());
    device::SetColor({60, 60, 60});
    device::FillRect(sheet->Bounds());
    const DeviceFont* labelFont = fonts.front().font.get();
    for (const auto& f : fonts) {
        if (f.name == "fix6x12") {
            labelFont = f.font.get();
        }
    }
    int y = kMargin;
    for (const auto& f : fonts) {
        device::SetFont(labelFont);
        device::SetColor({255, 255, 255});
        char label[128];
        std::snprintf(label, sizeof label, "%s  (ascent %d, descent %d, leading %d, line %d)", f.name.c_str(),
                      f.font->Ascent(), f.font->Descent(), f.font->Leading(),
                      f.font->CellHeight() + f.font->Leading());
        device::DrawString(kMargin, y, label);
        y += 14;
        const int line = f.font->CellHeight() + f.font->Leading();
        const int panel = static_cast<int>(lines.size()) * line + 2 * kMargin;
        const Colour backgrounds[] = {{24, 36, 64}, {208, 208, 200}};
        const Colour inks[] = {{255, 200, 64}, {0, 0, 0}};
        for (int p = 0; p < 2; ++p) {
            device::SetColor(backgrounds[p]);
            device::FillRect({kMargin, y, kWidth - kMargin, y + panel});
            device::SetFont(f.font.get());
            int ty = y + kMargin;
            for (const std::string& text : lines) {
                // The line cell, to show where the font's rows fall.
                device::SetColor(p == 0 ? Colour{34, 50, 84} : Colour{224, 224, 216});
                device::FillRect(
                    {2 * kMargin, ty, 2 * kMargin + f.font->StringWidth(text), ty + f.font->CellHeight()});
                device::SetColor(inks[p]);
                device::DrawString(2 * kMargin, ty, text);
                ty += line;
            }
            y += panel;
        }
    }
    device::SetTarget(nullptr);
    if (!WritePng(*sheet, outPath)) {
        return Fail("cannot write " + outPath);
    }
    return 0;
}

int Usage() {
    std::fprintf(stderr, "usage: mkfont --list\n"
                         "       mkfont --font NAME --out FILE.fnt\n"
                         "       mkfont --specimen OUT.png FILE.fnt...\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--list") {
        for (const Recipe& r : Recipes()) {
            std::printf("%s\n", r.name);
        }
        return 0;
    }
    if (args.size() == 4 && args[0] == "--font" && args[2] == "--out") {
        for (const Recipe& r : Recipes()) {
            if (args[1] == r.name) {
                return MakeFont(r, args[3]);
            }
        }
        return Fail("no font named " + args[1]);
    }
    if (args.size() >= 3 && args[0] == "--specimen") {
        return Specimen(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    return Usage();
}
