/*
 * Supplies a GameApplication on the headless display that a test drives one loop pass at a time, a
 * ManualClock that replaces the tick source so time moves only when the test advances it, and
 * Probe, a gadget that paints a solid colour and appends each event to a shared text log. Events
 * pushed with Push or PushKey sit in the display queue until the next Pass pumps them, and Place
 * builds shown gadgets and attaches them to a parent for a test to inspect.
 */
#pragma once

// An application on the headless display with a clock the test moves, and a
// gadget that records what happens to it.

#include "device/Display.h"
#include "device/Raster.h"
#include "framework/Gadget.h"
#include "framework/GameApplication.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2::test {

class TestApp : public GameApplication {
public:
    // Size, 16-bit depth and windowed mode are stored as members before the headless backend is
    // attached.
    explicit TestApp(int width = 200, int height = 150, bool windowed = true) {
        m_width = width;
        m_height = height;
        m_depth = 16;
        m_windowed = windowed;
        UseDisplayBackend(CreateHeadlessDisplay());
    }
    // One pass of the loop without waiting.
    void Pass() {
        // The loop's steps run in this fixed order: script, queued input, timers, then drawing.
        RunScriptStep();
        PumpEvents();
        TimerStep();
        FrameStep();
    }
    void Push(EventKind kind, int x = 0, int y = 0, uint32_t buttons = 0) {
        InputEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.buttons = buttons;
        Display()->PushEvent(e);
    }
    void PushKey(int virtualKey, int character, uint32_t modifiers = 0) {
        InputEvent e;
        e.kind = EventKind::KeyDown;
        e.virtualKey = virtualKey;
        e.character = character;
        e.modifiers = modifiers;
        Display()->PushEvent(e);
    }
    void SetSoftwarePointer(bool on) {
        // Only the kSoftwarePointer bit changes; the other bits of m_state are kept.
        m_state = on ? m_state | kSoftwarePointer : m_state & ~kSoftwarePointer;
    }
    void SetEscapeQuits(bool on) { m_escapeQuits = on; }
    uint64_t PresentedPixels() const { return Display()->Stats().presentedPixels; }
};

// A clock that only moves when the test says so.
class ManualClock {
public:
    ManualClock() {
        // The lambda captures this, so the clock must outlive every tick read.
        SetTickSource([this] { return m_now; });
    }
    // Installing an empty source on destruction keeps later reads from calling into a destroyed
    // clock.
    ~ManualClock() { SetTickSource({}); }
    void Advance(uint32_t ms) { m_now += ms; }
    uint32_t Now() const { return m_now; }

private:
    // Time starts at 100000 and changes only through Advance.
    uint32_t m_now = 100000;
};

// Fills itself with a colour and records its events as text.
class Probe : public Gadget {
public:
    Probe(const char* name, std::vector<std::string>* log, Colour colour = {200, 50, 50})
        : Gadget(name), m_colour(colour), m_log(log) {}
    // A null log turns every record, including this one, into a no-op.
    ~Probe() override {
        if (m_log != nullptr) {
            m_log->push_back(std::string(Name()) + " deleted");
        }
    }
    // The clip is kept for tests to check what was redrawn, then the whole gadget is filled in its
    // own coordinates.
    void Draw(const Rect& clip) override {
        m_drawClips.push_back(clip);
        Note("draw");
        device::SetColor(m_colour);
        device::FillRect({0, 0, Width(), Height()});
    }
    void MouseDown(int x, int y, int buttons) override {
        Note("down " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(buttons));
    }
    void MouseUp(int x, int y, int buttons) override {
        Note("up " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(buttons));
    }
    void MouseMove(int x, int y) override { Note("move " + std::to_string(x) + "," + std::to_string(y)); }
    // The base handler runs first, then the entry is logged.
    void MouseEnter() override {
        Gadget::MouseEnter();
        Note("enter");
    }
    void MouseLeave() override {
        Gadget::MouseLeave();
        Note("leave");
    }
    void KeyDown(const KeyEvent& key) override { Note("key " + std::to_string(key.virtualKey)); }
    void ChildLost(Gadget* gadget) override {
        Note(std::string("lost ") + gadget->Name());
        Gadget::ChildLost(gadget);
    }
    // Entries read "<name> <what>", such as "a down 3,4 1".
    void Note(const std::string& what) {
        if (m_log != nullptr) {
            m_log->push_back(std::string(Name()) + " " + what);
        }
    }

    Colour m_colour;
    std::vector<Rect> m_drawClips;

private:
    std::vector<std::string>* m_log;
};

// A shown gadget at (x, y) of size w x h, added at the back of parent.
template <typename T = Probe, typename... Args>
T* Place(Gadget* parent, int x, int y, int w, int h, Args&&... args) {
    // The gadget is made with new and handed to parent through AddChildBack; the pointer returned
    // is only for the test to look at.
    auto* g = new T(std::forward<Args>(args)...);
    g->MoveTo(x, y);
    g->SetSize(w, h);
    g->SetVisible(true);
    parent->AddChildBack(g);
    return g;
}

} // namespace vt2::test
