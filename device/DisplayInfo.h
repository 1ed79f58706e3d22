#pragma once

// What the displays of this machine can show, asked before any window opens:
// the programs list display devices and their modes for the player to choose
// from, and decide from the desktop's size whether a window fits.

#include <string>
#include <vector>

namespace vt2 {

struct DisplayModeInfo {
    int width = 0;
    int height = 0;
    int depth = 0; // bits per pixel
    bool operator==(const DisplayModeInfo&) const = default;
};

struct DisplayInfo {
    std::string name;
    std::vector<DisplayModeInfo> modes; // in the order the system reports them, without repeats
};

// The displays of the backend VT2_VIDEO names ("sdl" by default; "headless"
// reports one display with a fixed set of modes). False with *error set when
// the display system cannot be asked.
bool QueryDisplays(std::vector<DisplayInfo>& displays, std::string* error);

// The desktop's size in pixels. VT2_DESKTOP ("WIDTHxHEIGHT") overrides what the
// backend reports, so tests can play a small or a large desktop. False when it
// cannot be read.
bool QueryDesktopSize(int* width, int* height);

} // namespace vt2
