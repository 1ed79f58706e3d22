#pragma once

// A headless application whose clock the test moves, the fonts of the build
// and pictures made by the test in an archive, sound on a recording back end,
// and a host gadget that writes down every memo its children send.

#include "device/AudioRecorder.h"
#include "framework/Memo.h"
#include "framework/Sound.h"
#include "tests/framework/AppFixture.h"
#include "tests/framework/DrawingFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vt2::test {

// Writes every memo down as "<type> [details]" and consumes it.
class MemoLog : public Gadget {
public:
    MemoLog() : Gadget("host") {}
    bool HandleMemo(GadgetMemo& memo) override {
        std::string line = memo.TypeName();
        if (auto* m = dynamic_cast<ClickMemo*>(&memo)) {
            line += " " + std::to_string(m->Buttons());
        } else if (auto* m = dynamic_cast<DblClickMemo*>(&memo)) {
            line += " " + std::to_string(m->Buttons());
        } else if (auto* m = dynamic_cast<MouseDownMemo*>(&memo)) {
            line += " " + std::to_string(m->Buttons()) + " " + Point(m->X(), m->Y());
        } else if (auto* m = dynamic_cast<MouseUpMemo*>(&memo)) {
            line += " " + std::to_string(m->Buttons()) + " " + Point(m->X(), m->Y());
        } else if (auto* m = dynamic_cast<MouseMoveMemo*>(&memo)) {
            line += std::string(m->Pressed() ? " pressed " : " ") + Point(m->X(), m->Y());
        }
        memos.push_back(line);
        return true;
    }
    // The memos whose line starts with one of the types, in order.
    std::vector<std::string> Only(const std::vector<std::string>& types) const {
        std::vector<std::string> out;
        for (const std::string& line : memos) {
            for (const std::string& type : types) {
                if (line.rfind(type, 0) == 0 && (line.size() == type.size() || line[type.size()] == ' ')) {
                    out.push_back(line);
                }
            }
        }
        return out;
    }
    std::vector<std::string> memos;

private:
    static std::string Point(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
};

// A picture of one colour (the top-left pixel can be given another).
inline std::vector<uint8_t> SolidBmp(int w, int h, Colour colour, Colour corner) {
    auto s = Surface::Create(w, h, PixelFormat::Rgb565);
    s->Clear(ToRgb565(colour));
    s->SetPixel(0, 0, ToRgb565(corner));
    return Bmp24(*s);
}
inline std::vector<uint8_t> SolidBmp(int w, int h, Colour colour) {
    return SolidBmp(w, h, colour, colour);
}

class GadgetFixture : public DrawingFixture {
protected:
    explicit GadgetFixture(int width = 200, int height = 150) : app(width, height) {}

    void SetUp() override {
        DrawingFixture::SetUp();
        SetAudioBackendFactory([this] {
            auto audio = std::make_unique<RecordingAudio>();
            m_audio = audio.get();
            return audio;
        });
        ASSERT_TRUE(SoundStartup(true, false, false));
        app.SetSoftwarePointer(false); // the pointer would cover what the tests look at
        app.Initialise();
        app.SetEffectsEnabled(true);
        root = app.Root();
        host = new MemoLog;
        host->SetSize(app.DisplayWidth(), app.DisplayHeight());
        host->SetVisible(true);
        root->AddChildBack(host);
        app.Pass();
    }

    void TearDown() override {
        SoundShutdown();
        SetAudioBackendFactory(nullptr);
        DrawingFixture::TearDown();
    }

    // Mounts the fonts the gadgets use by default and any other members.
    void MountWith(std::vector<std::pair<std::string, std::vector<uint8_t>>> members) {
        members.push_back({"helv11.fnt", BuiltFont("helv11")});
        members.push_back({"fix6x12.fnt", BuiltFont("fix6x12")});
        Mount(members);
    }

    // Lets ms milliseconds pass in one tick (no input).
    void Advance(uint32_t ms) {
        clock.Advance(ms);
        app.Pass();
    }
    void Move(int x, int y) { Input(EventKind::MouseMove, x, y, 0); }
    void Press(int x, int y) { Input(EventKind::MouseDown, x, y, kButtonLeft); }
    void Release(int x, int y) { Input(EventKind::MouseUp, x, y, kButtonLeft); }
    void Input(EventKind kind, int x, int y, uint32_t buttons) {
        app.Push(kind, x, y, buttons);
        app.Pass();
    }
    Colour Pixel(int x, int y) const { return app.Offscreen()->GetColour(x, y); }
    // What mixing the sounds playing now gives for one frame (left channel).
    int Heard() {
        m_audio->ClearRecording();
        m_audio->Render(1);
        return m_audio->Recording()[0];
    }

    ManualClock clock;
    TestApp app;
    Gadget* root = nullptr;
    MemoLog* host = nullptr;
    RecordingAudio* m_audio = nullptr; // owned by the sound system
};

// A colour as it comes back from the 16-bit frame.
inline Colour Shown(Colour c) {
    return FromRgb565(ToRgb565(c));
}

} // namespace vt2::test
