/*
 * Checks how display devices are named and listed: the name helpers directly, the headless display
 * in this process, and the Glide device through a separate helper program, run once per library
 * path because a process takes in its library path only at its start. ListDevices runs that
 * program with the chosen environment and splits its output into lines. GlideLines keeps the lines
 * from the Glide device on, so each test compares only the part it is about.
 */
#include "hub/options/DisplayDevices.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace vt2 {
namespace {

// Only a " 5" after "DirectX" is removed from a description; "DirectX 6 Driver" keeps its number.
TEST(DisplayDevicesTest, DeviceNamesAndModeNames) {
    EXPECT_EQ(DeviceNameFromDescription("Primary Display Driver"), "Primary Display Driver");
    EXPECT_EQ(DeviceNameFromDescription("Voodoo DirectX 5 Driver"), "Voodoo DirectX Driver");
    EXPECT_EQ(DeviceNameFromDescription("DirectX 5"), "DirectX");
    EXPECT_EQ(DeviceNameFromDescription("DirectX 6 Driver"), "DirectX 6 Driver");
    EXPECT_EQ(DisplayModeName(800, 600, 16), "800x600 16bit color");
}

TEST(DisplayDevicesTest, HeadlessMachineWithoutGlideListsItsDisplayOnly) {
    // Set with setenv, so it stays set for later tests in this process, unlike the scoped settings
    // ListDevices uses.
    setenv("VT2_VIDEO", "headless", 1);
    ASSERT_TRUE(EnumerateDisplayDevices());
    const auto& devices = DisplayDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "Headless display");
    EXPECT_TRUE(devices[0].is3d);
    // The headless device counts as 3D and must offer 800x600 at 16 bits, with each mode named by
    // DisplayModeName.
    ASSERT_FALSE(devices[0].modes.empty());
    bool has800 = false;
    for (const auto& mode : devices[0].modes) {
        EXPECT_EQ(mode.name, DisplayModeName(mode.width, mode.height, mode.depth));
        has800 = has800 || (mode.width == 800 && mode.height == 600 && mode.depth == 16);
    }
    EXPECT_TRUE(has800);
    // Building the list again replaces it.
    ASSERT_TRUE(EnumerateDisplayDevices());
    EXPECT_EQ(DisplayDevices().size(), 1u);
}

// The device list another process builds with the library path and the
// stand-in Glide's settings given (an empty path: the variable unset).
std::vector<std::string> ListDevices(const std::string& libraryDir, std::optional<std::string> shortBy = {}) {
    test::ScopedEnv video("VT2_VIDEO", "headless");
    // An empty directory unsets LD_LIBRARY_PATH, which leaves no Glide library to find; otherwise
    // the path points into the build's lib directory.
    test::ScopedEnv path("LD_LIBRARY_PATH", libraryDir.empty()
                                                ? std::nullopt
                                                : std::optional(test::BuildDir() + "/lib/" + libraryDir));
    test::ScopedEnv cut("VT2_GLIDE_SHORT_BY", shortBy);
    std::string output;
    // A nonzero exit from the helper fails the test, with its output shown.
    EXPECT_EQ(test::RunProgram({test::BuildDir() + "/tests/hub/display_devices_list"}, &output), 0) << output;
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The lines from the Glide device on (none when there is no Glide device).
std::vector<std::string> GlideLines(const std::vector<std::string>& lines) {
    // rfind from position 0 tests for a prefix. When nothing matches, the iterator is end and the
    // result is empty.
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("device Glide", 0) == 0; });
    return std::vector<std::string>(at, lines.end());
}

// With "glide" the 3.0 device is listed with three modes. "glide2" gives 2.0 with only two. In
// each case the headless display comes first.
TEST(DisplayDevicesTest, GlideThreeIsPreferredGlideTwoIsTheFallBackAndTheDeviceComesLast) {
    const std::vector<std::string> both = ListDevices("glide");
    ASSERT_FALSE(both.empty());
    EXPECT_EQ(both.front(), "device Headless display") << "the displays come first";
    EXPECT_EQ(GlideLines(both),
              (std::vector<std::string>{"device Glide 3.0", "  mode 640x480 16bit color",
                                        "  mode 800x600 16bit color", "  mode 1024x768 16bit color"}));

    const std::vector<std::string> two = ListDevices("glide2");
    ASSERT_FALSE(two.empty());
    EXPECT_EQ(two.front(), "device Headless display");
    EXPECT_EQ(GlideLines(two), (std::vector<std::string>{"device Glide 2.0", "  mode 640x480 16bit color",
                                                         "  mode 800x600 16bit color"}));

    EXPECT_TRUE(GlideLines(ListDevices("")).empty()) << "no Glide library, no Glide device";
}

// The expected lines equal the uncut "glide" list above, so the zero-filled third record still
// yields the 1024x768 mode.
TEST(DisplayDevicesTest, AGlideListThatEndsInPartOfARecordIsReadWhole) {
    // Two records and the first four bytes of a third (its resolution code):
    // the list is read into whole records, the cut one filled with zeros.
    EXPECT_EQ(GlideLines(ListDevices("glide", "12")),
              (std::vector<std::string>{"device Glide 3.0", "  mode 640x480 16bit color",
                                        "  mode 800x600 16bit color", "  mode 1024x768 16bit color"}));
}

} // namespace
} // namespace vt2
