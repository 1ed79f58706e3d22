#pragma once

// A headless application with the built fonts, a clock the test moves, and a
// parent gadget that records the memos its children send.

#include "framework/Font.h"
#include "framework/Resource.h"
#include "tests/framework/AppFixture.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2::test {

// A colour as it comes back from the 16-bit frame.
inline Colour Shown(Colour c) {
    return FromRgb565(ToRgb565(c));
}

// Keeps every memo it gets (type name and source name) and consumes none;
// fills itself with kFill.
class MemoRecorder : public Gadget {
public:
    static constexpr Colour kFill{200, 50, 50};
    explicit MemoRecorder(const char* name = "recorder") : Gadget(name) {}
    void Draw(const Rect& clip) override {
        device::SetColor(kFill);
        device::FillRect(clip);
    }
    bool HandleMemo(GadgetMemo& memo) override {
        memos.push_back(std::string(memo.TypeName()) + " " + memo.Source()->Name());
        OnMemo(memo);
        return false;
    }
    virtual void OnMemo(GadgetMemo&) {}
    std::vector<std::string> memos;
};

class GadgetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitResources(2, 2));
        ASSERT_GE(AddDirectory(BuildDir() + "/data/fonts"), 0);
        app.Initialise();
        root = app.Root();
        app.Pass();
    }
    void TearDown() override {
        FreeFonts();
        ShutdownResources();
    }

    // Lets ms pass and runs one pass of the loop (ticks, then paints).
    void Step(uint32_t ms = 1) {
        clock.Advance(ms);
        app.Pass();
    }
    void Key(int virtualKey, int character = 0, uint32_t modifiers = 0) {
        app.PushKey(virtualKey, character, modifiers);
        Step();
    }
    // Each character as the key that types it.
    void Type(const std::string& text) {
        for (const char c : text) {
            bool shift = false;
            const int key = VirtualKeyForChar(static_cast<unsigned char>(c), &shift);
            app.PushKey(key, static_cast<unsigned char>(c), shift ? kModLeftShift : 0);
        }
        Step();
    }
    void Press(int x, int y) {
        app.Push(EventKind::MouseMove, x, y);
        app.Push(EventKind::MouseDown, x, y, kButtonLeft);
        Step();
    }
    void MoveTo(int x, int y) {
        app.Push(EventKind::MouseMove, x, y, kButtonLeft);
        Step();
    }
    void Release(int x, int y) {
        app.Push(EventKind::MouseMove, x, y, kButtonLeft);
        app.Push(EventKind::MouseUp, x, y, kButtonLeft);
        Step();
    }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    Colour Pixel(int x, int y) const { return app.Display()->Front()->GetColour(x, y); }

    ManualClock clock;
    TestApp app{400, 300};
    Gadget* root = nullptr;
};

} // namespace vt2::test
