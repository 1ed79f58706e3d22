#pragma once

// The application object: owns the process from the parsed command line until
// the window is gone. It opens the display (a window or the whole screen),
// builds the root of the gadget tree and runs the one loop of the program:
// pump input into the tree, tick, repaint what was invalidated, draw the
// software pointer, present the changed area, and wait for the next thing to
// do. Programs subclass it and override the virtual operations they need;
// exactly one instance exists at a time (Instance()).
//
// The loop never spins, and it does not wake up for nothing either. Between
// passes it sleeps until input arrives, one of the descriptors a subclass adds
// (AppendWaitDescriptors; the hub's sockets) is ready, the input script is
// due, or the earliest deadline that something asked for has come. With none
// of these it sleeps for good. Ticks still carry the milliseconds that really
// passed, however long the sleep was.
//
// Deadlines. Anything that needs time to pass - a caret that blinks, a held
// button that repeats, a count-down, an animation, sound that is playing, the
// hub's keep-alive - asks the loop for the pass it needs:
//
//     GameApplication::WakeIn(500);            // in 500 ms
//     GameApplication::WakeAt(GetTickCount() + 500);   // the same
//
// A request is good for one wake-up. When its time has come the next Tick
// runs, and whatever still needs time asks again from there: a gadget asks
// from its Tick, each time, for as long as it needs to be ticked (a focused
// text field asks for its next blink; a button asks while it is held with
// auto-repeat). Requests merge - only the earliest one counts - so asking is
// cheap and nothing is ever withdrawn; asking too early costs one idle pass.
// Without an application the calls do nothing.
//
// State that a Tick only looks at (a status line that follows the session, a
// list that lays itself out again after a row left) needs no deadline: after
// a pass that took input, found a descriptor ready or changed the gadget tree
// (RequestRelayout), or when RequestTick is called, the loop comes back once
// more within kFollowUpMs, so every Tick sees what that pass changed.

#include "device/Display.h"
#include "device/InputScript.h"
#include "device/Region.h"
#include "framework/ApplicationSound.h"
#include "framework/Fatal.h"
#include "framework/KeyEvent.h"
#include "platform/MessageBox.h"

#include <poll.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vt2 {

class Gadget;

// What Initialise settles on for a requested width x height x depth.
struct DisplayModeChoice {
    int depth = 16;
    bool windowed = true;
    DriverFamily family = DriverFamily::Windowed;
};
using ModeTest = std::function<bool(DriverFamily family, int width, int height, int depth)>;
// The mode choice with its fall-backs (ending in a 16-bit window), given which
// modes exist and the driver family registered so far.
DisplayModeChoice ChooseDisplayMode(int width, int height, int depth, bool windowed, DriverFamily registered,
                                    const ModeTest& hasMode);

class GameApplication {
public:
    // State bits.
    static constexpr uint32_t kDisplayActive = 1u << 0;
    static constexpr uint32_t kQuitRequested = 1u << 1;
    static constexpr uint32_t kSoftwarePointer = 1u << 2;
    static constexpr uint32_t kSystemCursorShown = 1u << 3;
    static constexpr uint32_t kNoPointerTracking = 1u << 4;

    // How soon the loop comes back after a pass that took input, found a
    // descriptor ready or changed the tree (see above).
    static constexpr int kFollowUpMs = 16;
    // Shortest time between two painted frames while something keeps changing.
    static constexpr int kMinFrameMs = 10;
    // The inactive wait's pause between ticks.
    static constexpr int kInactiveWaitMs = 40;

    GameApplication();
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    // The one application object (null when there is none).
    static GameApplication* Instance();
    // Counts ticks and painted frames; whole-gadget invalidation happens at
    // most once per value.
    static uint32_t FrameSerial();

    // Parses the command line (false: returns 1 without opening a window),
    // then Initialise, MainLoop, Shutdown; returns the exit code.
    int Run(int argc, char** argv);

    // The virtual operations, in their fixed order.
    virtual ~GameApplication();
    virtual bool ParseCommandLine(int argc, char** argv);
    // name includes the leading "/"; value is null when the option had no "=".
    virtual void HandleOption(const char* name, const char* value);
    virtual void HandleArgument(const char* text);
    virtual void Initialise();
    virtual void Shutdown();
    virtual void MainLoop();
    virtual void OnFatalError();
    virtual void EnterDisplay();
    virtual void LeaveDisplay();
    virtual void UpdateFrameStats();
    // Traces the frames presented per second or so (see the .cpp).
    void TraceFrameRate();
    virtual void Tick(uint32_t elapsedMs);
    virtual void KeyDown(const KeyEvent& key);
    virtual void KeyRepeat(const KeyEvent& key);
    virtual void KeyUp(const KeyEvent& key);
    virtual void MouseDown(int x, int y, int buttons);
    virtual void MouseUp(int x, int y, int buttons);
    virtual void MouseMove(int x, int y);
    virtual Gadget* FindGadgetAt(int x, int y);
    virtual void DrawPointer();
    virtual Gadget* CreateRootGadget();
    virtual void GadgetRemoved(Gadget* gadget);
    virtual void SetDefaultPalette();
    virtual void LoadPalette(const char* imageName);
    virtual void WaitWhileInactive();
    virtual void SetupDisplay();
    // Descriptors the loop should wake up for, besides input (the hub adds its sockets).
    virtual void AppendWaitDescriptors(std::vector<pollfd>& fds);

    // Ends the program through vt2::FatalError (framework/Fatal.h) with the
    // formatted text; a null format gives the display's last error, or
    // "Unknown fatal error!" when it has none. While an application exists,
    // every fatal error first calls its OnFatalError, shows the system cursor
    // again and gives a full-screen desktop its own mode back before the
    // message box captioned "Error"; the exit code is 3.
    [[noreturn]] static void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Screen areas to repaint in the next frame.
    void Invalidate(const Rect& rect);
    void Invalidate(const Region& region);
    // Screen areas drawn over the gadgets that must reach the display this frame.
    void InvalidateOverlay(const Rect& rect);
    // The tree or a gadget's placement changed: hover is looked at again in the
    // next tick, which comes soon.
    void RequestRelayout() {
        m_relayoutPending = true;
        m_tickSoon = true;
    }
    void Quit();
    // false: gives up the window (the program keeps ticking); true: takes it back.
    void SetDisplayActive(bool active);

    void PushModal(Gadget* gadget);
    void PopModal();
    void RemoveModal(Gadget* gadget);
    const std::vector<Gadget*>& ModalStack() const { return m_modal; }

    bool IsDisplayActive() const { return (m_state & kDisplayActive) != 0; }
    bool QuitRequested() const { return (m_state & kQuitRequested) != 0; }
    uint32_t State() const { return m_state; }
    int ExitCode() const { return m_exitCode; }
    int ErrorCount() const { return m_errorCount; }
    int DisplayWidth() const { return m_width; }
    int DisplayHeight() const { return m_height; }
    int Depth() const { return m_depth; }
    bool Windowed() const { return m_windowed; }
    bool EscapeQuits() const { return m_escapeQuits; }
    bool ShowFrameRate() const { return m_showFrameRate; }
    const std::string& Title() const { return m_title; }
    Gadget* Root() const { return m_root; }
    Gadget* CaptureGadget() const { return m_capture; }
    Gadget* HoverGadget() const { return m_hover; }
    int PointerX() const { return m_pointerX; }
    int PointerY() const { return m_pointerY; }
    // Milliseconds of the last frame (never 0) and the smoothed figure on display.
    uint32_t FrameMs() const { return m_frameMs; }
    double DisplayedFrameMs() const { return m_displayedMs; }
    DisplayBackend* Display() const { return m_display.get(); }
    // The off-screen surface frames are painted into (null without a display).
    Surface* Offscreen() const { return m_offscreen.get(); }

    // The sound settings and music player. Sound itself starts with
    // SoundStartup (framework/Sound.h); until then every call here is silent.
    ApplicationSound& Sound() { return m_sound; }
    SoundHandle PlaySound(const char* name, int startMs = 0) { return m_sound.PlaySound(name, startMs); }
    void PlayMusic(int index, bool loop) { m_sound.PlayMusic(index, loop); }
    void StopMusic() { m_sound.StopMusic(); }
    void SetMusicEnabled(bool enabled) { m_sound.SetMusicEnabled(enabled); }
    void SetMusicVolume(int volume) { m_sound.SetMusicVolume(volume); }
    void SetEffectsVolume(int volume) { m_sound.SetEffectsVolume(volume); }
    void SetEffectsEnabled(bool enabled) { m_sound.SetEffectsEnabled(enabled); }

    // Uses this backend instead of the one VT2_VIDEO names (call before Initialise).
    void UseDisplayBackend(std::unique_ptr<DisplayBackend> display);

    // The loop's steps, for tools and tests that drive frames themselves.
    void RunScriptStep();
    void PumpEvents();
    void TimerStep();
    void FrameStep();
    // Waits for input, descriptors, the script, the earliest deadline or a
    // follow-up pass (see above); without any of them, for good.
    void WaitForWork();
    // The time-out WaitForWork would use now: -1 for none (sleep until input
    // or a descriptor), else milliseconds.
    int WaitTimeout() const;

    // Deadlines (see above). WakeAt takes a time of the tick counter
    // (platform/Clock.h); a time that has already come means the next tick.
    static void WakeAt(uint32_t tick);
    static void WakeIn(uint32_t ms);
    // Asks for one more pass soon, so that every Tick sees a change made now.
    void RequestTick() { m_tickSoon = true; }
    // The earliest deadline asked for and not yet reached (false: none).
    bool NextDeadline(uint32_t* tick) const;

    // A gadget is being deleted: forget every pointer to it.
    void GadgetDeleted(Gadget* gadget);

protected:
    // Whether frames are painted and input taken: a window exists and the
    // program is active, or it runs in a window.
    bool DrawingAllowed() const;

    int m_exitCode = 0;
    int m_errorCount = 0;
    int m_width = 640;
    int m_height = 480;
    int m_depth = 8;
    bool m_windowed = false;
    int m_pointerX = 0;
    int m_pointerY = 0;
    std::string m_title;
    // An image whose palette the display takes instead of the colour cube (8-bit displays).
    std::string m_paletteImage;
    std::vector<Gadget*> m_modal;
    Gadget* m_root = nullptr;
    Gadget* m_capture = nullptr;
    Gadget* m_hover = nullptr;
    uint32_t m_state = kSoftwarePointer;
    uint32_t m_lastTimerTick = 0;
    bool m_showFrameRate = false;
    bool m_inFrame = false;
    bool m_displayLeft = false; // SetDisplayActive(false) since the active loop began
    bool m_relayoutPending = false;
    bool m_escapeQuits = false;
    DriverFamily m_driverFamily = DriverFamily::Windowed;

private:
    void OpenDisplay();
    void ActiveLoop();
    void Dispatch(const InputEvent& event);
    void UpdateSystemCursor();
    void ShowSystemCursor();
    bool PointerWanted() const;
    void PaintRect(const Rect& rect);
    void InvalidateScreen();

    std::unique_ptr<DisplayBackend> m_display;
    std::string m_displayError;
    std::unique_ptr<Surface> m_offscreen;
    Region m_dirty;
    Region m_previousDirty;
    Region m_overlay;
    Region m_previousOverlay;
    bool m_initialised = false;
    bool m_windowGone = false;
    bool m_appActive = true;
    // The earliest deadline asked for, and whether there is one.
    bool m_hasDeadline = false;
    uint32_t m_deadline = 0;
    // A follow-up pass is wanted (input, a tree change).
    bool m_tickSoon = false;
    // The last wait ended on a ready descriptor: the tick that handles it is
    // followed by one more, in which the gadgets see what it changed.
    bool m_descriptorsReady = false;

    // The software pointer stays on the off-screen surface until something
    // repaints under it or it moves; its square is repainted only then.
    bool m_drawingPointer = false;
    Region m_pointerResidue;
    int m_pointerDrawnX = 0;
    int m_pointerDrawnY = 0;

    // Frame statistics.
    uint32_t m_frameMs = 1;
    uint32_t m_lastFrameTime = 0;
    uint32_t m_lastFrameStart = 0;
    double m_smoothedMs = 1.0;
    double m_displayedMs = 1.0;
    uint32_t m_lastRefresh = 0;
    // Frames presented, counted for the trace over windows of a second.
    bool m_frameWindowOpen = false;
    uint32_t m_frameWindowStart = 0;
    uint32_t m_framesInWindow = 0;

    ApplicationSound m_sound;
    std::unique_ptr<InputScript> m_script;
    FatalErrorHandler m_previousFatalHandler;
    MessageBoxHandler m_previousBoxHandler;
    std::vector<pollfd> m_waitFds;
};

} // namespace vt2
