// Prints the display device list as the hub builds it, one line per device
// ("device NAME" or "device NAME (no 3D)") followed by one per mode
// ("  mode NAME"). The device tests run it with different library paths, which
// a process takes in once, at its start.

#include "hub/options/DisplayDevices.h"

#include <cstdio>

int main() {
    if (!vt2::EnumerateDisplayDevices()) {
        std::puts("enumeration failed");
        return 1;
    }
    for (const auto& device : vt2::DisplayDevices()) {
        std::printf("device %s%s\n", device.name.c_str(), device.is3d ? "" : " (no 3D)");
        for (const auto& mode : device.modes) {
            std::printf("  mode %s\n", mode.name.c_str());
        }
    }
    return 0;
}
