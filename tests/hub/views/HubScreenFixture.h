#pragma once

// The hub application in this process with its real screens, headless, in a
// directory with the default archives, its own settings store and machine
// id, against a server the test names. The test drives it one pass of the
// main loop at a time and waits for states, never for a time.

#include "device/Input.h"
#include "framework/Gadget.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "hub/views/HubRoot.h"
#include "hub/views/HubViews.h"
#include "tests/hub/HubProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace vt2::test {

class HubScreenFixture : public ::testing::Test {
protected:
    // How long a state may take to come about before the test gives up on it.
    static constexpr auto kPatience = std::chrono::seconds(10);

    void SetUp() override {
        LinkDefaultData(m_dir, VT2_DATA_DIR);
        WriteFile(m_dir / "machine-id", std::string("3f9c1a7e52d84b06a1e7c3925b0d6f48\n"));
    }
    void TearDown() override { StopHub(); }

    // Makes a hub and starts it against port (connecting, opening the display).
    void StartHub(const std::string& port, const std::string& key = {}) {
        m_views.reset();
        m_hub = std::make_unique<HubApplication>();
        m_views = std::make_unique<HubViews>(*m_hub);
        m_hub->SetScreens(m_views.get());
        m_hub->HandleOption("/H", "127.0.0.1");
        m_hub->HandleOption("/P", port.c_str());
        if (!key.empty()) {
            m_hub->HandleOption("/K", key.c_str());
        }
        m_hub->Initialise();
    }
    void StopHub() {
        m_hub.reset();
        m_views.reset();
    }

    // One pass of the main loop.
    void Pass() {
        m_hub->RunScriptStep();
        m_hub->PumpEvents();
        m_hub->TimerStep();
        m_hub->FrameStep();
    }
    // Runs the loop, waiting on the server connection between passes, until
    // done() holds; false when it never does.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (;;) {
            Pass();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            m_hub->WaitForWork();
        }
    }

    void Key(int virtualKey) {
        InputEvent e;
        e.kind = EventKind::KeyDown;
        e.virtualKey = virtualKey;
        m_hub->Display()->PushEvent(e);
        Pass();
    }
    void Type(const std::string& text) {
        for (const char c : text) {
            bool shift = false;
            InputEvent e;
            e.kind = EventKind::KeyDown;
            e.virtualKey = VirtualKeyForChar(static_cast<unsigned char>(c), &shift);
            e.character = static_cast<unsigned char>(c);
            e.modifiers = shift ? kModLeftShift : 0;
            m_hub->Display()->PushEvent(e);
        }
        Pass();
    }
    void Pointer(EventKind kind, int x, int y, uint32_t buttons) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.buttons = buttons;
        m_hub->Display()->PushEvent(e);
        Pass();
    }
    void Click(int x, int y) {
        Pointer(EventKind::MouseMove, x, y, 0);
        Pointer(EventKind::MouseDown, x, y, kButtonLeft);
        Pointer(EventKind::MouseUp, x, y, kButtonLeft);
    }
    // Clicks the middle of a gadget.
    void Click(const Gadget* gadget) {
        const Rect& r = gadget->ScreenRect();
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }

    VT2HRoot* Root() const { return CurrentHubRoot(); }
    HubSession* Session() const { return m_hub->Session(); }

    TempDir m_dir;
    ScopedCwd m_cwd{m_dir.Path()};
    ScopedEnv m_video{"VT2_VIDEO", "headless"};
    ScopedEnv m_pause{"VT2_OPEN_PAUSE_MS", "0"};
    ScopedEnv m_registry{"VT2_REGISTRY", m_dir / "registry"};
    ScopedEnv m_machineId{"VT2_MACHINE_ID_FILE", m_dir / "machine-id"};
    std::unique_ptr<HubApplication> m_hub;
    std::unique_ptr<HubViews> m_views;
};

} // namespace vt2::test
