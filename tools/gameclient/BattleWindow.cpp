// The small "in battle" window of vt2mp: plain SDL2 with a software surface and
// text rendered by FreeType. It is deliberately independent of the hub's own
// display code.

#include "tools/gameclient/GameClient.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace vt2 {

namespace {

// Window size in pixels. kButton is centred across the window: 130 + 120 / 2 = 190 = 380 / 2.
constexpr int kWidth = 380;
constexpr int kHeight = 150;
constexpr SDL_Rect kButton = {130, 96, 120, 32};
constexpr char kDefaultFont[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct Colour {
    uint8_t r, g, b;
};

// Next code point of UTF-8 text; malformed bytes come out as '?'.
uint32_t NextCodePoint(const std::string& text, size_t& i) {
    // Bytes below 0x80 are returned as they are. Otherwise the lead byte tells how many
    // continuation bytes follow, and a continuation byte found in lead position gives '?'.
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) {
        return lead;
    }
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (extra < 0) {
        return '?';
    }
    // The lead keeps only its payload bits. For example, 0xC3 0xA9 gives 0xC3 & 0x1F = 0x03, then
    // 0x03 << 6 | 0x29 = 0xE9.
    uint32_t code = lead & (0x3F >> extra);
    for (; extra > 0; --extra) {
        // A missing or non-continuation byte gives '?' and leaves i on that byte, so the next call
        // reads it as a lead.
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            return '?';
        }
        code = code << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return code;
}

// Owns one FreeType library and face for its lifetime. If either fails to load, Width returns 0
// and Draw does nothing, so the window still runs without text.
class TextRenderer {
public:
    TextRenderer() {
        // When VT2MP_FONT is set and not empty, it names the font file in place of kDefaultFont.
        const char* path = std::getenv("VT2MP_FONT");
        if (FT_Init_FreeType(&m_library) != 0) {
            m_library = nullptr;
            return;
        }
        if (FT_New_Face(m_library, path != nullptr && *path ? path : kDefaultFont, 0, &m_face) != 0) {
            std::fprintf(stderr, "vt2mp: cannot load the font %s; the window shows no text\n",
                         path != nullptr && *path ? path : kDefaultFont);
            m_face = nullptr;
        }
    }
    ~TextRenderer() {
        if (m_face != nullptr) {
            FT_Done_Face(m_face);
        }
        if (m_library != nullptr) {
            FT_Done_FreeType(m_library);
        }
    }
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // Sums horizontal advances in whole pixels; an advance is in 1/64 pixel units, hence the shift
    // by 6. A character that fails to load adds nothing.
    int Width(const std::string& text, int pixels) {
        if (!Size(pixels)) {
            return 0;
        }
        int width = 0;
        for (size_t i = 0; i < text.size();) {
            if (FT_Load_Char(m_face, NextCodePoint(text, i), FT_LOAD_DEFAULT) == 0) {
                width += static_cast<int>(m_face->glyph->advance.x >> 6);
            }
        }
        return width;
    }

    // Draws text with its baseline at y onto a 32-bit XRGB surface.
    void Draw(SDL_Surface* target, int x, int y, const std::string& text, int pixels, Colour colour) {
        if (!Size(pixels)) {
            return;
        }
        for (size_t i = 0; i < text.size();) {
            if (FT_Load_Char(m_face, NextCodePoint(text, i), FT_LOAD_RENDER) != 0) {
                continue;
            }
            const FT_GlyphSlot glyph = m_face->glyph;
            const FT_Bitmap& bitmap = glyph->bitmap;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                // bitmap_top is the glyph's height above the baseline, so row 0 lands that far
                // above y. Pixels outside the surface are clipped one at a time.
                const int py = y - glyph->bitmap_top + static_cast<int>(row);
                if (py < 0 || py >= target->h) {
                    continue;
                }
                auto* line =
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) + py * target->pitch);
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const int px = x + glyph->bitmap_left + static_cast<int>(column);
                    if (px < 0 || px >= target->w) {
                        continue;
                    }
                    // The coverage byte blends the text colour over the old pixel per channel: 255
                    // gives the text colour, 0 keeps the old value, and 128 blending 255 over 0
                    // gives 128.
                    const unsigned alpha = bitmap.buffer[row * bitmap.pitch + column];
                    const uint32_t old = line[px];
                    auto mix = [alpha](unsigned from, unsigned to) {
                        return (to * alpha + from * (255 - alpha)) / 255;
                    };
                    // Assumes the 32-bit XRGB layout the canvas is created with; the top byte is
                    // written as zero.
                    line[px] = mix((old >> 16) & 0xFF, colour.r) << 16 |
                               mix((old >> 8) & 0xFF, colour.g) << 8 | mix(old & 0xFF, colour.b);
                }
            }
            x += static_cast<int>(glyph->advance.x >> 6);
        }
    }

private:
    // Sets the size before every measurement or draw because one face serves several sizes; false
    // when there is no face or FreeType rejects the size.
    bool Size(int pixels) {
        return m_face != nullptr && FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixels)) == 0;
    }

    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};

void Fill(SDL_Surface* surface, const SDL_Rect& rect, Colour colour) {
    SDL_FillRect(surface, &rect, SDL_MapRGB(surface->format, colour.r, colour.g, colour.b));
}

bool Inside(const SDL_Rect& rect, int x, int y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.w && y < rect.y + rect.h;
}

// Redraws the whole window: background, title, detail line, and the button as a two-pixel frame,
// brighter while hovered, around a face that lightens while pressed.
void Paint(SDL_Surface* canvas, TextRenderer& text, const std::string& title, const std::string& detail,
           bool hover, bool pressed) {
    Fill(canvas, {0, 0, kWidth, kHeight}, {16, 24, 16});
    text.Draw(canvas, 20, 42, title, 22, {0, 255, 0});
    text.Draw(canvas, 20, 72, detail, 13, {160, 200, 160});
    const Colour frame = hover ? Colour{0, 255, 0} : Colour{0, 160, 0};
    Fill(canvas, kButton, frame);
    const SDL_Rect face = {kButton.x + 2, kButton.y + 2, kButton.w - 4, kButton.h - 4};
    Fill(canvas, face, pressed ? Colour{0, 90, 0} : Colour{0, 50, 0});
    const std::string label = "Leave battle";
    // Centres the label. For example, an 80 px label starts at 130 + (120 - 80) / 2 = 150, with
    // its baseline 21 px below the button's top.
    const int labelWidth = text.Width(label, 14);
    text.Draw(canvas, kButton.x + (kButton.w - labelWidth) / 2, kButton.y + 21, label, 14, {220, 255, 220});
}

// SDL's subsystems for the life of the object.
class SdlVideo {
public:
    SdlVideo() {
        // Our own handlers report SIGINT/SIGTERM (StopRequested).
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // m_ok tells Open whether SDL may be used and tells the destructor whether SDL_Quit is
        // due.
        m_ok = SDL_Init(SDL_INIT_VIDEO) == 0;
    }
    ~SdlVideo() {
        if (m_window != nullptr) {
            SDL_DestroyWindow(m_window);
        }
        if (m_canvas != nullptr) {
            SDL_FreeSurface(m_canvas);
        }
        if (m_ok) {
            SDL_Quit();
        }
    }
    SdlVideo(const SdlVideo&) = delete;
    SdlVideo& operator=(const SdlVideo&) = delete;

    // Fails when SDL did not start, the window can't be made or the canvas can't be allocated; a
    // window left over from a failed canvas is released by the destructor.
    bool Open(const std::string& caption) {
        if (!m_ok) {
            return false;
        }
        m_window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kWidth,
                                    kHeight, 0);
        if (m_window == nullptr) {
            return false;
        }
        // Drawing goes to this fixed XRGB canvas, and Present blits it to the window's surface in
        // whatever format that surface has.
        m_canvas = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_XRGB8888);
        return m_canvas != nullptr;
    }

    void Present() {
        SDL_Surface* screen = SDL_GetWindowSurface(m_window);
        if (screen != nullptr) {
            SDL_BlitSurface(m_canvas, nullptr, screen, nullptr);
            SDL_UpdateWindowSurface(m_window);
        }
    }

    SDL_Surface* Canvas() { return m_canvas; }

private:
    bool m_ok = false;
    SDL_Window* m_window = nullptr;
    SDL_Surface* m_canvas = nullptr;
};

} // namespace

// Returns Left when the button is clicked, Time when a non-negative seconds limit runs out, and
// Closed on a close request, a stop signal or a failed window. *windowOpened is false only in that
// last case, and then nothing else runs.
BattleEnd RunBattleWindow(const GameClientArgs& args, const std::map<std::string, std::string>& config,
                          double seconds, bool* windowOpened) {
    SdlVideo video;
    *windowOpened = video.Open("vt2mp");
    if (!*windowOpened) {
        std::fprintf(stderr, "vt2mp: no window (%s); running headless\n", SDL_GetError());
        return BattleEnd::Closed;
    }
    TextRenderer text;
    const std::string title = args.training ? "Training \xE2\x80\x94 " + args.script
                                            : "In battle \xE2\x80\x94 city " + std::to_string(args.city);
    std::string detail = args.training ? "Training mission" : "Server " + args.host + ":" + args.port;
    if (auto it = config.find("DIFFICULTY"); it != config.end()) {
        detail += ", difficulty " + it->second;
    }

    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    bool hover = false;
    bool pressed = false;
    // Paints only after a change, starting with the first pass.
    bool dirty = true;
    while (!StopRequested()) {
        if (dirty) {
            Paint(video.Canvas(), text, title, detail, hover, pressed);
            video.Present();
            dirty = false;
        }
        // Without a time limit the loop still wakes every 250 ms so that a stop signal is noticed.
        int waitMs = 250;
        if (seconds >= 0) {
            const double left = seconds - std::chrono::duration<double>(Clock::now() - start).count();
            if (left <= 0) {
                return BattleEnd::Time;
            }
            // Near the deadline the wait becomes the time left, truncated, plus 1 ms: 123.4 ms
            // left waits 124 ms, so the wake-up falls after the deadline and the next pass returns
            // Time.
            waitMs = left * 1000 < waitMs ? static_cast<int>(left * 1000) + 1 : waitMs;
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, waitMs) == 0) {
            continue;
        }
        // After the first event, all queued events are handled before the next repaint, so a burst
        // of motion paints once.
        do {
            switch (event.type) {
            case SDL_QUIT:
                return BattleEnd::Closed;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                    return BattleEnd::Closed;
                }
                dirty = true;
                break;
            case SDL_MOUSEMOTION: {
                const bool over = Inside(kButton, event.motion.x, event.motion.y);
                // Motion repaints only when the pointer crosses the button's edge.
                dirty = dirty || over != hover;
                hover = over;
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_LEFT &&
                    Inside(kButton, event.button.x, event.button.y)) {
                    pressed = true;
                    dirty = true;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT) {
                    // Leaving needs the left button pressed and released over the button; a
                    // release anywhere else cancels the press.
                    if (pressed && Inside(kButton, event.button.x, event.button.y)) {
                        return BattleEnd::Left;
                    }
                    pressed = false;
                    dirty = true;
                }
                break;
            default:
                break;
            }
        } while (SDL_PollEvent(&event) != 0);
    }
    return BattleEnd::Closed;
}

} // namespace vt2
