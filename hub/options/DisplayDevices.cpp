/*
 * Builds and holds the list of display devices and screen modes that the options screen offers.
 * EnumerateDisplayDevices clears the list and adds one device per display that QueryDisplays
 * reports. It then probes for a Glide 3 library, or failing that Glide 2, and appends one Glide
 * device when either answers. The list lives in a function-local static, so DisplayDevices and
 * SetDisplayDevices work on the same vector.
 */
#include "hub/options/DisplayDevices.h"

#include "device/DisplayInfo.h"
#include "platform/DynamicLibrary.h"
#include "platform/Trace.h"

#include <cstdint>
#include <cstdio>

namespace vt2 {

namespace {

// Created on first use and shared by every function in this file.
std::vector<DisplayDevice>& Devices() {
    static std::vector<DisplayDevice> devices;
    return devices;
}

// Screen resolutions by the Glide resolution code.
struct GlideResolution {
    int code;
    int width;
    int height;
};
constexpr GlideResolution kGlideResolutions[] = {
    {0, 320, 200},    {1, 320, 240},    {2, 400, 256},    {3, 512, 384},    {4, 640, 200},
    {5, 640, 350},    {6, 640, 400},    {7, 640, 480},    {8, 800, 600},    {9, 960, 720},
    {10, 856, 480},   {11, 512, 256},   {12, 1024, 768},  {13, 1280, 1024}, {14, 1600, 1200},
    {15, 400, 300},   {16, 1152, 864},  {17, 1280, 960},  {18, 1600, 1024}, {19, 1792, 1344},
    {20, 1856, 1392}, {21, 1920, 1440}, {22, 2048, 1536}, {23, 2048, 2048},
};

// A linear search by code; nullptr for a code the table lacks, which ProbeGlide3 skips.
const GlideResolution* FindGlideResolution(int code) {
    for (const auto& r : kGlideResolutions) {
        if (r.code == code) {
            return &r;
        }
    }
    return nullptr;
}

// The resolution record Glide 3 fills for each mode it offers.
struct GrResolution {
    int32_t resolution;
    int32_t refresh;
    int32_t numColorBuffers;
    int32_t numAuxBuffers;
};
constexpr int32_t kGlideQueryAny = -1; // GR_QUERY_ANY

using GlideInit = void (*)();
using GlideShutdown = void (*)();
using GlideQueryResolutions = int32_t (*)(const GrResolution*, GrResolution*);

// A Glide 3 library that answers: one device with every resolution it reports.
bool ProbeGlide3(DisplayDevice* device) {
    DynamicLibrary library;
    if (!library.Load("glide3x") && !library.Load("libglide3.so.3")) {
        return false;
    }
    const auto init = library.Entry<GlideInit>("grGlideInit");
    const auto shutdown = library.Entry<GlideShutdown>("grGlideShutdown");
    const auto query = library.Entry<GlideQueryResolutions>("grQueryResolutions");
    if (init == nullptr || shutdown == nullptr || query == nullptr) {
        return false;
    }
    init();
    // Every field set to "any" asks for all the modes the library offers.
    const GrResolution any{kGlideQueryAny, kGlideQueryAny, kGlideQueryAny, kGlideQueryAny};
    // Called with no buffer, the query answers with the size in bytes of the records it would
    // write.
    const int32_t bytes = query(&any, nullptr);
    std::vector<GrResolution> list;
    // A size of 0 or less, or beyond 1024 records, leaves the list empty; the device is still
    // added, with no modes.
    if (bytes > 0 && bytes <= static_cast<int32_t>(sizeof(GrResolution) * 1024)) {
        // Whole records, rounded up: the library writes as many bytes as it
        // reported, and a count that ends inside a record must still fit.
        list.resize((static_cast<size_t>(bytes) + sizeof(GrResolution) - 1) / sizeof(GrResolution));
        query(&any, list.data());
    }
    shutdown();
    device->name = "Glide 3.0";
    device->is3d = true;
    for (const auto& r : list) {
        const GlideResolution* size = FindGlideResolution(r.resolution);
        if (size == nullptr) {
            continue;
        }
        DisplayMode mode{size->width, size->height, 16, DisplayModeName(size->width, size->height, 16)};
        Trace("Glide3 DispMode: %s, %d, %d, %d\n", mode.name.c_str(), mode.width, mode.height, mode.depth);
        device->modes.push_back(std::move(mode));
    }
    return true;
}

// Glide 2 has no resolution query: its boards run the classic 640 x 480 and 800 x 600.
bool ProbeGlide2(DisplayDevice* device) {
    DynamicLibrary library;
    if (!library.Load("glide2x")) {
        return false;
    }
    // This only checks that both entry points exist; nothing is called, so the library is never
    // initialised.
    if (library.Symbol("grGlideInit") == nullptr || library.Symbol("grSstQueryHardware") == nullptr) {
        return false;
    }
    device->name = "Glide 2.0";
    device->is3d = true;
    for (const auto& [w, h] : {std::pair{640, 480}, {800, 600}}) {
        DisplayMode mode{w, h, 16, DisplayModeName(w, h, 16)};
        Trace("Glide2 DispMode: %s, %d, %d, %d\n", mode.name.c_str(), mode.width, mode.height, mode.depth);
        device->modes.push_back(std::move(mode));
    }
    return true;
}

} // namespace

std::string DeviceNameFromDescription(std::string_view description) {
    std::string name(description);
    const size_t at = name.find("DirectX 5");
    if (at != std::string::npos) {
        // at + 7 is just past "DirectX", so the erase removes " 5": "DirectX 5 driver" becomes
        // "DirectX driver". Only the first occurrence changes.
        name.erase(at + 7, 2);
    }
    return name;
}

std::string DisplayModeName(int width, int height, int depth) {
    char text[64];
    // 64 bytes hold the longest text, three 11-character ints and the fixed words, so nothing is
    // cut.
    std::snprintf(text, sizeof text, "%dx%d %dbit color", width, height, depth);
    return text;
}

bool EnumerateDisplayDevices() {
    auto& devices = Devices();
    // Cleared first, so a repeated call rebuilds the list rather than appending to it; when the
    // displays cannot be read, the list stays empty.
    devices.clear();
    std::vector<DisplayInfo> displays;
    std::string error;
    if (!QueryDisplays(displays, &error)) {
        Trace("%s\n", error.c_str());
        return false;
    }
    for (const auto& display : displays) {
        DisplayDevice device;
        device.name = DeviceNameFromDescription(display.name);
        Trace("EnumDisplayDevicesCallBack: '%s'\n", device.name.c_str());
        // Every display of a modern machine renders 3D; a display that reports
        // no modes counts as one that cannot.
        device.is3d = !display.modes.empty();
        for (const auto& m : display.modes) {
            DisplayMode mode{m.width, m.height, m.depth, DisplayModeName(m.width, m.height, m.depth)};
            Trace("Mode found: %s\n", mode.name.c_str());
            device.modes.push_back(std::move(mode));
        }
        devices.push_back(std::move(device));
    }
    DisplayDevice glide;
    // Glide 2 is tried only when Glide 3 fails, and a failing probe returns before touching the
    // device, so glide holds one library's data at most.
    if (ProbeGlide3(&glide) || ProbeGlide2(&glide)) {
        devices.push_back(std::move(glide));
    }
    // True even when no display and no Glide library was found, leaving the list empty.
    return true;
}

const std::vector<DisplayDevice>& DisplayDevices() {
    return Devices();
}

void SetDisplayDevices(std::vector<DisplayDevice> devices) {
    // Replaces the whole list; a later EnumerateDisplayDevices clears it again.
    Devices() = std::move(devices);
}

} // namespace vt2
