/*
 * Builds two kinds of review picture from decoded images. The contact sheet lays every picture out
 * in rows, each captioned with its name, size, archive and byte count, then shows a specimen line
 * for each font and a table of sounds. The screen mock-ups are 800 x 600 canvases built by pasting
 * named pictures at fixed positions. WriteContactSheet measures the whole layout first so that it
 * can size one canvas, then draws into it in the same order. WriteMocks draws the main screen
 * first and copies it as the backdrop for most later screens.
 */
#include "tools/mkassets/Sheet.h"

#include "device/Codec.h"
#include "device/Raster.h"

#include <algorithm>
#include <cstdio>

namespace vt2::assets {

namespace {

// The sheet's fixed width; pictures wrap to a new row once the next one would cross the right-hand
// gap.
constexpr int kSheetWidth = 1680;
constexpr int kGap = 14;
constexpr Colour kPaper{44, 46, 52};
constexpr Colour kLabel{230, 232, 236};
constexpr Colour kNote{150, 156, 168};

// Holds a pointer into the caller's pictures vector, so that vector must stay unchanged until
// drawing is done.
struct Placed {
    const SheetPicture* picture;
    int x, y;
};

std::string Size(int w, int h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

std::string Kilobytes(size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f KB", static_cast<double>(bytes) / 1024.0);
    return text;
}

} // namespace

bool WriteContactSheet(const std::string& path, const std::vector<SheetPicture>& pictures,
                       const std::vector<SheetSound>& sounds, const FontSet& fonts) {
    const DeviceFont& title = fonts.Get("helv22b");
    const DeviceFont& label = fonts.Get("helv13");
    const DeviceFont& note = fonts.Get("helv11");
    // Caption block under each picture: one label line, one note line and 6 pixels of spacing.
    const int captionH = label.CellHeight() + note.CellHeight() + 6;
    const auto RowHeight = [&](const DeviceFont& f) {
        // A font row is as tall as the sample font's line or the two caption lines, whichever is
        // larger, plus 10 pixels of padding.
        return std::max(f.CellHeight() + f.Leading(), label.CellHeight() + note.CellHeight()) + 10;
    };

    // Flow the pictures into rows.
    std::vector<Placed> placed;
    // Pictures start at y 48, below the title drawn at y 12.
    int x = kGap, y = 48, rowH = 0;
    const auto noteText = [](const SheetPicture& p) {
        return Size(p.pixels->Width(), p.pixels->Height()) + "  " + p.archive + "  " + Kilobytes(p.bytes);
    };
    for (const auto& p : pictures) {
        // A slot is as wide as the picture or either caption line, whichever is widest, so
        // captions never run into the next picture.
        const int w =
            std::max({p.pixels->Width(), label.StringWidth(p.name) + 4, note.StringWidth(noteText(p)) + 4});
        // The x > kGap test keeps a picture wider than the sheet from wrapping forever. It stays
        // alone on its own row and may overflow the right edge.
        if (x + w > kSheetWidth - kGap && x > kGap) {
            x = kGap;
            y += rowH + captionH + kGap;
            rowH = 0;
        }
        placed.push_back({&p, x, y});
        // Each slot advances at least 60 pixels, so tiny pictures with short captions still get
        // some room.
        x += std::max(w, 60) + kGap;
        rowH = std::max(rowH, p.pixels->Height());
    }
    // Closes the last row; the doubled gap separates the pictures from the fonts section.
    y += rowH + captionH + kGap * 2;
    const int fontsTop = y;
    // The 40 covers the section title; each font then adds its own row height.
    int fontsHeight = 40;
    for (const auto& [name, bytes] : fonts.Files()) {
        fontsHeight += RowHeight(fonts.Get(name));
    }
    const int soundsTop = fontsTop + fontsHeight + kGap;
    // Sound lines use the note font's height plus 4, matching the step used when drawing them
    // below.
    const int height = soundsTop + 40 + static_cast<int>(sounds.size()) * (note.CellHeight() + 4) + kGap;

    // The canvas height is fixed here from the measurements above, so the drawing passes must
    // advance by the same amounts.
    Canvas sheet(kSheetWidth, height);
    sheet.Fill(sheet.Bounds(), kPaper);
    sheet.Text(title, kGap, 12, "Vantor 2 Hub - default data", kLabel);
    for (const auto& p : placed) {
        const Surface& s = *p.picture->pixels;
        sheet.Frame({p.x - 1, p.y - 1, p.x + s.Width() + 1, p.y + s.Height() + 1}, Colour{0, 0, 0});
        CopyRect(s, s.Bounds(), sheet.Pixels(), p.x, p.y);
        const int ty = p.y + s.Height() + 3;
        sheet.Text(label, p.x, ty, p.picture->name, kLabel);
        sheet.Text(note, p.x, ty + label.CellHeight(), noteText(*p.picture), kNote);
    }

    sheet.Text(title, kGap, fontsTop, "Fonts (fonts.slb)", kLabel);
    int fy = fontsTop + 34;
    for (const auto& [name, bytes] : fonts.Files()) {
        const DeviceFont& f = fonts.Get(name);
        sheet.Text(label, kGap, fy, name + ".fnt", kLabel);
        sheet.Text(note, kGap, fy + label.CellHeight(), Kilobytes(bytes.size()), kNote);
        // The sample text sits on a band of the hub's base colour, 2 pixels taller than the font
        // cell on each side, so it shows as it would on screen.
        sheet.Fill({130, fy - 2, kSheetWidth - kGap, fy + f.CellHeight() + 2}, ink::kBase);
        sheet.Text(f, 136, fy, "The quick brown fox jumps over the lazy dog. 0123456789 PLAY Okay Cancel",
                   ink::kAmber);
        fy += RowHeight(f);
    }

    sheet.Text(title, kGap, soundsTop, "Sounds (vt2h.slb, 22050 Hz, 16-bit mono)", kLabel);
    int sy = soundsTop + 34;
    for (const auto& s : sounds) {
        char line[160];
        // The name is padded to 14 columns. Together with the fixed-width font below, this lines
        // up the duration and size columns.
        std::snprintf(line, sizeof line, "%-14s %7.3f s   %s", s.name.c_str(), s.seconds,
                      Kilobytes(s.bytes).c_str());
        sheet.Text(fonts.Get("fix7x13"), kGap, sy, line, kLabel);
        sy += note.CellHeight() + 4;
    }
    return WritePng(sheet.Pixels(), path);
}

bool WriteMocks(const std::string& dir, const std::map<std::string, const Surface*>& pics,
                const DeviceFont* titleFont) {
    // pics.at throws std::out_of_range for a name that is not in the map.
    const auto put = [&](Canvas& c, const std::string& name, int x, int y) {
        const Surface& s = *pics.at(name);
        CopyRect(s, s.Bounds(), c.Pixels(), x, y);
    };
    // Pictures drawn with transparency skip the key colour of their top-left pixel.
    const auto putKeyed = [&](Canvas& c, const std::string& name, int x, int y) {
        const Surface& s = *pics.at(name);
        // Every pixel equal to the top-left one is left out, so whatever is already on the canvas
        // shows through.
        const uint32_t key = s.GetPixel(0, 0);
        for (int py = 0; py < s.Height(); ++py) {
            for (int px = 0; px < s.Width(); ++px) {
                if (s.GetPixel(px, py) != key) {
                    c.Pixels().SetPixel(x + px, y + py, s.GetPixel(px, py));
                }
            }
        }
    };

    Canvas main(800, 600);
    put(main, "hub.jpg", 0, 0);
    put(main, "PLANET0000.jpg", 27, 27);
    // The planet view's mode button, framed as the view frames it.
    main.Frame({113, 198, 131, 216}, Colour{64, 64, 128});
    put(main, "planetglobe.bmp", 114, 199);
    put(main, "playup.jpg", 468, 543);
    put(main, "hubexit.jpg", 704, 543);
    put(main, "optionsup.jpg", 266, 544);
    put(main, "observe.jpg", 378, 543);
    const struct {
        int n, x, y;
    } side[] = {{1, 711, 32}, {2, 711, 64}, {3, 711, 128}, {4, 711, 96},
                {5, 24, 557}, {6, 88, 557}, {7, 152, 557}};
    for (const auto& s : side) {
        put(main, "but" + std::to_string(s.n) + "up.jpg", s.x, s.y);
    }
    // Three game list entries: the arena pictures at the left of each.
    put(main, "game4.bmp", 22, 237);
    put(main, "game2.bmp", 22, 269);
    put(main, "gamec4.bmp", 22, 301);
    // A few pod markers where the power map would put them.
    putKeyed(main, "podexp.bmp", 21 + 193 * 18 / 100, 349 + 193 * 22 / 100);
    putKeyed(main, "podexp.bmp", 21 + 193 * 78 / 100, 349 + 193 * 30 / 100);
    // Each screen returns false at its first failed write, so later files are not written.
    if (!WritePng(main.Pixels(), dir + "/main.png")) {
        return false;
    }

    // The pressed look of every main button, for comparison.
    Canvas pressed(800, 600);
    // Starts from a full copy of the main screen and overlays only the pressed states.
    pressed.Paste(main, main.Bounds(), 0, 0);
    put(pressed, "playdown.jpg", 468, 543);
    put(pressed, "hubexitdn.jpg", 704, 543);
    put(pressed, "optionsdn.jpg", 266, 544);
    put(pressed, "observedn.jpg", 378, 543);
    for (const auto& s : side) {
        put(pressed, "but" + std::to_string(s.n) + "dn.jpg", s.x, s.y);
    }
    // The list picture sits in the same framed spot as the globe button, so the mode button shows
    // its other state.
    put(pressed, "planetlist.bmp", 114, 199);
    if (!WritePng(pressed.Pixels(), dir + "/pressed.png")) {
        return false;
    }

    Canvas signin(800, 600);
    signin.Paste(main, main.Bounds(), 0, 0);
    put(signin, "signin.jpg", 100, 100);
    put(signin, "siok.jpg", 100 + 405, 100 + 181);
    put(signin, "siexitdn.jpg", 100 + 405, 100 + 213);
    put(signin, "sinew.jpg", 100 + 244, 100 + 181);
    if (!WritePng(signin.Pixels(), dir + "/signin.png")) {
        return false;
    }

    Canvas callsign(800, 600);
    callsign.Paste(main, main.Bounds(), 0, 0);
    put(callsign, "callsign.jpg", 100, 100);
    put(callsign, "csok.jpg", 100 + 405, 100 + 122);
    put(callsign, "cscancel.jpg", 100 + 405, 100 + 154);
    if (!WritePng(callsign.Pixels(), dir + "/callsign.png")) {
        return false;
    }

    Canvas message(800, 600);
    message.Paste(main, main.Bounds(), 0, 0);
    put(message, "dialog.jpg", 35, 140);
    put(message, "dismissn.jpg", 35 + 288, 140 + 203);
    if (!WritePng(message.Pixels(), dir + "/message.png")) {
        return false;
    }

    Canvas options(800, 600);
    put(options, "options.jpg", 0, 0);
    // The title the options screen writes over its background.
    if (titleFont != nullptr) {
        options.Text(*titleFont, 20, 22, "Options", Colour{0, 255, 0});
    }
    put(options, "optexit_up.jpg", 690, 544);
    put(options, "joy4.jpg", 250, 120);
    return WritePng(options.Pixels(), dir + "/options.png");
}

} // namespace vt2::assets
