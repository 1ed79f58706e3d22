#pragma once

// Display backends: the window (or its stand-in), the frame it shows, input,
// the system cursor, the clipboard and waiting for something to do.
//
// The framework draws each frame into an off-screen surface and hands the
// changed area to Present, which copies it into the backend's front surface
// (the frame as last presented, which screenshots read) and shows it. Two
// backends exist, chosen by VT2_VIDEO:
//   "sdl" (the default)  a real window through SDL2; the frame is scaled by an
//                        integer factor on large desktops, letterboxed in full
//                        screen, and pointer positions are mapped back;
//   "headless"           no window at all: the frame lives in memory and input
//                        comes only from PushEvent (scripted input).
// Both deliver events through one queue.

#include "device/Geometry.h"
#include "device/Input.h"
#include "device/Region.h"
#include "device/Surface.h"
#include "platform/MessageBox.h"

#include <poll.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace vt2 {

// Which modes a display offers: those for a window, or those for the whole screen.
enum class DriverFamily : uint8_t { Windowed, FullScreen };

// Where and how a window opens. The default is the hub's: centred on the
// desktop and scaled up on large desktops. A small utility window asks for its
// frame shown pixel for pixel, perhaps at the desktop's top-left corner and
// above other windows; a window system may ignore the position and the
// stacking request (they are requests, never errors).
struct WindowPlacement {
    bool topLeft = false;     // at the desktop's top-left corner instead of centred
    bool alwaysOnTop = false; // kept above other windows
    bool unscaled = false;    // one window pixel per frame pixel, the client area exactly the frame
    friend bool operator==(const WindowPlacement&, const WindowPlacement&) = default;
};

struct DisplayStats {
    uint64_t presents = 0;        // Present calls that showed something
    uint64_t presentedPixels = 0; // frame pixels copied to the front surface
    uint64_t waits = 0;           // Wait calls that could block (a time-out other than 0)
};

class DisplayBackend {
public:
    virtual ~DisplayBackend();
    DisplayBackend(const DisplayBackend&) = delete;
    DisplayBackend& operator=(const DisplayBackend&) = delete;

    virtual const char* Name() const = 0;

    // Whether a frame of width x height at depth bits (8, 15 or 16) can be
    // shown by the family.
    virtual bool HasMode(DriverFamily family, int width, int height, int depth) const = 0;

    // Opens the window (or full screen) for a frame of width x height pixels in
    // the current display format (see Surface.h). False with LastError() set
    // when it cannot. A window gets the frame size WindowedFrameSize gives
    // (FrameWidth and FrameHeight tell), unless its placement is unscaled;
    // full screen takes the size as asked.
    bool OpenWindow(const std::string& title, int width, int height, bool windowed);
    // Applies to the windows opened from now on (not to one already open).
    void SetWindowPlacement(const WindowPlacement& placement) { m_placement = placement; }
    const WindowPlacement& Placement() const { return m_placement; }
    void CloseWindow();
    bool IsWindowOpen() const { return m_front != nullptr; }
    bool IsFullScreen() const { return IsWindowOpen() && !m_windowed; }
    int FrameWidth() const { return m_front ? m_front->Width() : 0; }
    int FrameHeight() const { return m_front ? m_front->Height() : 0; }
    // Pages the display flips between; ours present from one.
    int Pages() const { return 1; }

    // Copies the area of frame (clipped to it) into the front surface and shows it.
    void Present(const Surface& frame, const Region& area);
    // The frame as last presented (null while no window is open).
    const Surface* Front() const { return m_front.get(); }

    // The next pending event, without waiting. False when there is none.
    bool NextEvent(InputEvent* event);
    bool HasPendingEvent();
    // Queues an event as if the user had made it (scripted input).
    void PushEvent(const InputEvent& event);
    // Blocks until an event is pending, one of fds is ready (their revents are
    // set) or timeoutMs passed; 0 does not block, a negative time-out waits
    // without limit.
    void Wait(int timeoutMs, std::vector<pollfd>& fds);

    // Whether the pointer is over the window's frame area.
    virtual bool PointerInWindow() const { return m_pointerSeen; }
    virtual void SetSystemCursorVisible(bool visible) { m_cursorVisible = visible; }
    bool SystemCursorVisible() const { return m_cursorVisible; }

    virtual std::string ClipboardText() const { return m_clipboard; }
    virtual void SetClipboardText(const std::string& text) { m_clipboard = text; }

    // Gives the desktop its own mode back (before a message box in full screen).
    virtual void RestoreDesktopMode() {}

    const std::string& LastError() const { return m_lastError; }
    const DisplayStats& Stats() const { return m_stats; }

protected:
    DisplayBackend() = default;

    virtual bool DoOpen(const std::string& title, int width, int height, bool windowed) = 0;
    virtual void DoClose() = 0;
    // Shows the given rectangles of the front surface.
    virtual void Show(const std::vector<Rect>& rects) = 0;
    // Moves native events into the queue.
    virtual void Pump() {}
    // Blocks as Wait describes; called only when the queue is empty.
    virtual void DoWait(int timeoutMs, std::vector<pollfd>& fds);

    void SetError(std::string text) { m_lastError = std::move(text); }
    void Queue(const InputEvent& event) { m_queue.push_back(event); }
    bool Windowed() const { return m_windowed; }
    Surface* FrontSurface() { return m_front.get(); }

private:
    std::unique_ptr<Surface> m_front;
    bool m_windowed = true;
    bool m_pointerSeen = false;
    bool m_cursorVisible = true;
    std::deque<InputEvent> m_queue;
    std::string m_clipboard;
    std::string m_lastError;
    DisplayStats m_stats;
    WindowPlacement m_placement;
};

// The frame a window is opened with for a requested width x height (changed in
// place): the old low-resolution sizes 320 x 200, 320 x 400 and 320 x 480 get
// 320 x 240, any request 640 pixels wide gets 640 x 480, every other size
// stays as it is.
void WindowedFrameSize(int* width, int* height);

// Waits for any of fds (revents set) for up to timeoutMs; 0 returns at once, a
// negative time-out waits without limit. Interruptions count as time-outs.
void WaitForDescriptors(std::vector<pollfd>& fds, int timeoutMs);

// A message box for when no window of ours is open (at start-up, before the
// display exists): a real one on the desktop when there is a display to show
// it on (DISPLAY or WAYLAND_DISPLAY set, VT2_VIDEO not "headless"), else the
// console box of platform/MessageBox.h.
MessageBoxResult DesktopMessageBox(const std::string& text, const std::string& caption,
                                   MessageBoxButtons buttons);

// The backend VT2_VIDEO asks for ("sdl" when unset). Null with *error set when
// the name is unknown or the backend cannot start (no display for SDL).
std::unique_ptr<DisplayBackend> CreateDisplayBackend(std::string* error);
std::unique_ptr<DisplayBackend> CreateHeadlessDisplay();
std::unique_ptr<DisplayBackend> CreateSdlDisplay(std::string* error);

} // namespace vt2
