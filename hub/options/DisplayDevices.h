#pragma once

// The display devices the game client can run on, with their screen modes, for
// the player to choose on the options screen. Built once at start-up; a
// device's position in the list is what "game.cfg" stores as its Device.

#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int depth = 0;
    std::string name; // "%dx%d %dbit color"
};

struct DisplayDevice {
    std::string name;
    bool is3d = false;
    std::vector<DisplayMode> modes;
};

// Builds the list: one device per display the system reports, then a Glide
// device when a Glide library loads. False when the displays cannot be read.
bool EnumerateDisplayDevices();
const std::vector<DisplayDevice>& DisplayDevices();
// Puts a list in place of the one built (tests describe a machine with it).
void SetDisplayDevices(std::vector<DisplayDevice> devices);

// The list's name for a driver description: "DirectX 5" loses its " 5".
std::string DeviceNameFromDescription(std::string_view description);
std::string DisplayModeName(int width, int height, int depth);

} // namespace vt2
