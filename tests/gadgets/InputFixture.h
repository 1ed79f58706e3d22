#pragma once

// The gadget fixture on a larger screen with the proportional fonts mounted,
// typing and clicking in whole passes of the loop, and a parent that notes
// the memos its children send without consuming them.

#include "GadgetFixture.h"

#include "framework/Font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2::test {

// Notes every memo as "<type> <source name>", consumes none, and fills itself with kFill.
class MemoRecorder : public Gadget {
public:
    static constexpr Colour kFill{200, 50, 50};
    explicit MemoRecorder(const char* name = "recorder") : Gadget(name) {}
    bool HandleMemo(GadgetMemo& memo) override {
        memos.push_back(std::string(memo.TypeName()) + " " + memo.Source()->Name());
        OnMemo(memo);
        return false;
    }
    void Draw(const Rect& clip) override {
        device::SetColor(kFill);
        device::FillRect(clip);
    }
    virtual void OnMemo(GadgetMemo&) {}
    std::vector<std::string> memos;
};

class InputFixture : public GadgetFixture {
protected:
    InputFixture() : GadgetFixture(400, 300) {}

    void SetUp() override {
        GadgetFixture::SetUp();
        MountWith({{"helv13.fnt", BuiltFont("helv13")}, {"helv17.fnt", BuiltFont("helv17")}});
    }

    // Lets ms pass and runs one pass of the loop (input, ticks, then paint).
    void Step(uint32_t ms = 1) { Advance(ms); }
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
    // Pointer input, each event in a pass of its own a millisecond later.
    void Pointer(EventKind kind, int x, int y, uint32_t buttons) {
        app.Push(kind, x, y, buttons);
        Step();
    }
    void Drag(int x, int y) { Pointer(EventKind::MouseMove, x, y, kButtonLeft); }
    void Click(int x, int y) {
        Pointer(EventKind::MouseMove, x, y, 0);
        Pointer(EventKind::MouseDown, x, y, kButtonLeft);
        Pointer(EventKind::MouseUp, x, y, kButtonLeft);
    }
};

} // namespace vt2::test
