#pragma once

// A headless application with a clock the test moves, the build's fonts, a
// registry store of the test's own, and helpers to point and click at a
// gadget placed on the screen.

#include "device/Codec.h"
#include "device/Input.h"
#include "tests/framework/AppFixture.h"
#include "tests/framework/DrawingFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vt2::test {

class ViewFixture : public DrawingFixture {
protected:
    ViewFixture(int width, int height) : app(width, height) {}

    void SetUp() override {
        DrawingFixture::SetUp();
        app.SetSoftwarePointer(false); // it would cover what the tests look at
        app.Initialise();
        Mount({{"helv15.fnt", BuiltFont("helv15")}, {"helv17.fnt", BuiltFont("helv17")}});
    }

    // Puts a gadget on the screen at (x, y) with the size it will have in the hub.
    template <typename T>
    T* Show(T* gadget, int x, int y, int w, int h) {
        gadget->MoveTo(x, y);
        gadget->SetSize(w, h);
        gadget->SetVisible(true);
        app.Root()->AddChildBack(gadget);
        app.Pass();
        return gadget;
    }

    // Lets ms milliseconds pass in one pass of the loop.
    void Advance(uint32_t ms) {
        clock.Advance(ms);
        app.Pass();
    }
    void Move(int x, int y) {
        app.Push(EventKind::MouseMove, x, y, 0);
        Advance(1);
    }
    void Click(int x, int y, uint32_t button = kButtonLeft) {
        app.Push(EventKind::MouseMove, x, y, 0);
        app.Push(EventKind::MouseDown, x, y, button);
        app.Push(EventKind::MouseUp, x, y, button);
        Advance(1);
    }
    Colour Pixel(int x, int y) const { return app.Offscreen()->GetColour(x, y); }

    // Compares a part of the screen with a picture in tests/hub/views/golden
    // (VT2_UPDATE_GOLDEN=1 writes it anew).
    void ExpectGolden(const Rect& area, const std::string& name) {
        auto part = Surface::Create(area.Width(), area.Height(), PixelFormat::Rgb565);
        CopyRect(*app.Offscreen(), area, *part, 0, 0);
        const std::string golden = SourceDir() + "/tests/hub/views/golden/" + name;
        if (std::getenv("VT2_UPDATE_GOLDEN") != nullptr) {
            ASSERT_TRUE(WritePng(*part, golden));
        }
        RgbImage expected;
        ASSERT_TRUE(ReadPng(golden, &expected)) << "no golden picture; run once with VT2_UPDATE_GOLDEN=1";
        const RgbImage actual = SurfaceToRgb(*part);
        ASSERT_EQ(actual.width, expected.width);
        ASSERT_EQ(actual.height, expected.height);
        if (actual.rgb != expected.rgb) {
            const std::string path =
                (std::filesystem::temp_directory_path() / ("vt2-actual-" + name)).string();
            WritePng(*part, path);
            ADD_FAILURE() << "the picture differs from " << golden << "; this run drew " << path;
        }
    }

    TempDir registryDir;
    ScopedEnv registry{"VT2_REGISTRY", registryDir / "registry"};
    ManualClock clock;
    TestApp app;
};

// A colour as it comes back from the 16-bit frame.
inline Colour Shown(Colour c) {
    return FromRgb565(ToRgb565(c));
}

} // namespace vt2::test
