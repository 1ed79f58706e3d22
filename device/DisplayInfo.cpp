/*
 * Answers which displays this machine has, which modes each can show, and how large the desktop
 * is, all before any window opens. When VT2_VIDEO is "headless", both queries return fixed answers
 * without touching SDL. Otherwise a scoped SdlVideo starts SDL's video subsystem for the length of
 * a single query and stops it when the query returns. AddMode keeps each display's mode list free
 * of repeats while keeping the first order reported. For the desktop size, VT2_DESKTOP takes
 * precedence over both the headless answer and SDL.
 */
#include "device/DisplayInfo.h"

#include "platform/Text.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vt2 {

namespace {

// The value is lower-cased first, so "Headless" and "HEADLESS" match too. An unset variable
// selects SDL.
bool UseHeadless() {
    const char* choice = std::getenv("VT2_VIDEO");
    return choice != nullptr && ToLowerAscii(choice) == "headless";
}

// The video subsystem for as long as the object lives (reference-counted by SDL,
// so a display backend that is already running is not disturbed).
class SdlVideo {
public:
    SdlVideo() {
        // The hint is set before the subsystem starts, so SDL installs no signal handlers of its
        // own during the query.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The destructor only quits the subsystem when this init succeeded, so a failed start is
        // never undone.
        m_ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    ~SdlVideo() {
        if (m_ok) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
    bool Ok() const { return m_ok; }

private:
    bool m_ok = false;
};

// Modes are compared on width, height and depth only. SDL entries that differ in refresh rate
// alone collapse to one, and the first occurrence keeps its place.
void AddMode(DisplayInfo& display, DisplayModeInfo mode) {
    if (std::find(display.modes.begin(), display.modes.end(), mode) == display.modes.end()) {
        display.modes.push_back(mode);
    }
}

} // namespace

bool QueryDisplays(std::vector<DisplayInfo>& displays, std::string* error) {
    displays.clear();
    if (UseHeadless()) {
        DisplayInfo display;
        display.name = "Headless display";
        // Four sizes at two depths give the headless display eight modes.
        for (const auto& [w, h] : {std::pair{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}}) {
            AddMode(display, {w, h, 16});
            AddMode(display, {w, h, 32});
        }
        displays.push_back(std::move(display));
        return true;
    }
    SdlVideo video;
    if (!video.Ok()) {
        if (error != nullptr) {
            *error = std::string("Cannot open the display: ") + SDL_GetError();
        }
        return false;
    }
    const int count = SDL_GetNumVideoDisplays();
    if (count < 1) {
        if (error != nullptr) {
            *error = std::string("No displays: ") + SDL_GetError();
        }
        return false;
    }
    for (int i = 0; i < count; ++i) {
        DisplayInfo display;
        const char* name = SDL_GetDisplayName(i);
        // The fallback name is 1-based: display index 0 becomes "Display 1".
        display.name = name != nullptr ? name : "Display " + std::to_string(i + 1);
        // A negative count from SDL runs the loop zero times, so the display is still listed, just
        // with no modes.
        const int modes = SDL_GetNumDisplayModes(i);
        for (int m = 0; m < modes; ++m) {
            SDL_DisplayMode mode;
            if (SDL_GetDisplayMode(i, m, &mode) == 0) {
                AddMode(display, {mode.w, mode.h, static_cast<int>(SDL_BITSPERPIXEL(mode.format))});
            }
        }
        displays.push_back(std::move(display));
    }
    return true;
}

bool QueryDesktopSize(int* width, int* height) {
    if (const char* forced = std::getenv("VT2_DESKTOP")) {
        int w = 0, h = 0;
        char tail = 0;
        // A clean "800x600" converts two fields and is accepted. "800x600px" also fills tail,
        // giving 3, and is rejected, as are zero or negative sizes.
        if (std::sscanf(forced, "%dx%d%c", &w, &h, &tail) == 2 && w > 0 && h > 0) {
            *width = w;
            *height = h;
            return true;
        }
    }
    // Headless is checked after the override, so VT2_DESKTOP still applies to headless runs.
    if (UseHeadless()) {
        // A desktop large enough for a window, like the common displays of today.
        *width = 1920;
        *height = 1080;
        return true;
    }
    SdlVideo video;
    SDL_DisplayMode desktop;
    // Only display 0's desktop mode is read.
    if (!video.Ok() || SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
        return false;
    }
    *width = desktop.w;
    *height = desktop.h;
    return true;
}

} // namespace vt2
