#pragma once

// A resource archive made by the test, a drawing target, and a clean slate of
// caches and drawing state afterwards.

#include "device/Raster.h"
#include "device/Surface.h"
#include "framework/Archive.h"
#include "framework/Font.h"
#include "framework/Image.h"
#include "framework/Resource.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vt2::test {

// A 24-bit bottom-up BMP of a surface's colours.
inline std::vector<uint8_t> Bmp24(const Surface& s) {
    const uint32_t stride = (static_cast<uint32_t>(s.Width()) * 3 + 3) / 4 * 4;
    const uint32_t size = 54 + stride * static_cast<uint32_t>(s.Height());
    std::vector<uint8_t> b(size, 0);
    const uint32_t header[] = {
        size, 0, 54, 40, static_cast<uint32_t>(s.Width()), static_cast<uint32_t>(s.Height()), 1 | 24 << 16};
    b[0] = 'B', b[1] = 'M';
    std::memcpy(&b[2], header, sizeof header);
    for (int y = 0; y < s.Height(); ++y) {
        uint8_t* row = &b[54 + stride * static_cast<uint32_t>(s.Height() - 1 - y)];
        for (int x = 0; x < s.Width(); ++x) {
            const Colour c = s.GetColour(x, y);
            row[3 * x] = c.b, row[3 * x + 1] = c.g, row[3 * x + 2] = c.r;
        }
    }
    return b;
}

inline std::vector<uint8_t> BuiltFont(const std::string& name) {
    return ReadFile(std::string(VT2_FONT_DIR) + "/" + name + ".fnt");
}

class DrawingFixture : public ::testing::Test {
protected:
    // The caches and the display format are process-wide, and not every test
    // that ran before in this process used this fixture: start from the same
    // clean slate that TearDown leaves.
    void SetUp() override {
        ReleaseDeviceImages();
        FreeFonts();
        device::SetTarget(nullptr);
        SetDisplayFormat(PixelFormat::Rgb565);
        ASSERT_TRUE(InitResources(4, 4));
    }

    void TearDown() override {
        ReleaseDeviceImages();
        FreeFonts();
        device::SetTarget(nullptr);
        SetDisplayFormat(PixelFormat::Rgb565);
        ShutdownResources();
    }

    // Opens an archive holding the given members.
    void Mount(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& members) {
        std::vector<ArchiveInput> inputs;
        for (const auto& [name, bytes] : members) {
            ArchiveInput in;
            in.longName = name;
            in.bytes = bytes;
            inputs.push_back(std::move(in));
        }
        const std::string path = m_dir / ("a" + std::to_string(m_archives++) + ".slb");
        std::string error;
        ASSERT_TRUE(WriteArchive(path, std::move(inputs), &error)) << error;
        ASSERT_GE(OpenArchive(path), 0);
    }

    // A new RGB565 target filled with one colour.
    Surface& Target(int w, int h, Colour fill = {}) {
        m_target = Surface::Create(w, h, PixelFormat::Rgb565);
        m_target->Clear(ToRgb565(fill));
        device::SetTarget(m_target.get());
        return *m_target;
    }

    TempDir m_dir;
    int m_archives = 0;
    std::unique_ptr<Surface> m_target;
};

} // namespace vt2::test
