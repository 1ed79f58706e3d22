#include "hub/options/DisplayDevices.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace vt2 {
namespace {

TEST(DisplayDevicesTest, DeviceNamesAndModeNames) {
    EXPECT_EQ(DeviceNameFromDescription("Primary Display Driver"), "Primary Display Driver");
    EXPECT_EQ(DeviceNameFromDescription("Voodoo DirectX 5 Driver"), "Voodoo DirectX Driver");
    EXPECT_EQ(DeviceNameFromDescription("DirectX 5"), "DirectX");
    EXPECT_EQ(DeviceNameFromDescription("DirectX 6 Driver"), "DirectX 6 Driver");
    EXPECT_EQ(DisplayModeName(800, 600, 16), "800x600 16bit color");
}

TEST(DisplayDevicesTest, HeadlessMachineWithoutGlideListsItsDisplayOnly) {
    setenv("VT2_VIDEO", "headless", 1);
    ASSERT_TRUE(EnumerateDisplayDevices());
    const auto& devices = DisplayDevices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "Headless display");
    EXPECT_TRUE(devices[0].is3d);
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

} // namespace
} // namespace vt2
