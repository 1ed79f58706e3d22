/*
 * Implements the SDL display backend. It opens one window and scales the program's fixed-size
 * frame into the window surface through nearest-pixel lookup tables. It turns SDL keyboard, mouse
 * and window events into the program's input events in frame coordinates, and it waits for input
 * together with the caller's file descriptors. Start must succeed first; it installs an SDL
 * message box handler, which the destructor swaps back. DoOpen marks the layout stale, so the
 * first Show lays it out, and later Shows copy only the changed frame rectangles.
 */
#include "device/Display.h"

#include "platform/MessageBox.h"
#include "platform/Text.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vt2 {

namespace {

// Room left around a scaled window for its frame and the desktop's panels:
// a frame of 800 x 600 is doubled from a desktop of 1800 x 1300 up.
constexpr int kSpareWidth = 100;
constexpr int kSpareHeight = 50;

// Rounds toward minus infinity, where C++ division truncates toward zero, so pointer positions
// left of or above the frame map to negative coordinates instead of collapsing onto 0; -3 / 2
// truncates to -1, and with a remainder and differing signs q becomes -2.
int FloorDiv(long long a, long long b) {
    long long q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return static_cast<int>(q);
}

// Only the six left and right shift, control and alt bits are carried over; any other SDL modifier
// bit is dropped.
uint32_t Modifiers(uint16_t mod) {
    uint32_t out = 0;
    if (mod & KMOD_LSHIFT)
        out |= kModLeftShift;
    if (mod & KMOD_RSHIFT)
        out |= kModRightShift;
    if (mod & KMOD_LCTRL)
        out |= kModLeftCtrl;
    if (mod & KMOD_RCTRL)
        out |= kModRightCtrl;
    if (mod & KMOD_LALT)
        out |= kModLeftAlt;
    if (mod & KMOD_RALT)
        out |= kModRightAlt;
    return out;
}

// Letters map to upper-case ASCII, digits keep their SDL codes (the ASCII digits), and function
// keys and keypad 1 to 9 go by offset from the first key of their range; keypad 0 is handled in
// the switch.
int VirtualKey(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return key;
    }
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return vk::kF1 + (key - SDLK_F1);
    }
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) {
        // SDLK_KP_5 is four past SDLK_KP_1, giving kNumpad0 + 5.
        return vk::kNumpad0 + 1 + (key - SDLK_KP_1);
    }
    switch (key) {
    case SDLK_BACKSPACE:
        return vk::kBack;
    case SDLK_TAB:
        return vk::kTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return vk::kReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
        return vk::kShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
        return vk::kControl;
    case SDLK_LALT:
    case SDLK_RALT:
        return vk::kMenu;
    case SDLK_PAUSE:
        return vk::kPause;
    case SDLK_CAPSLOCK:
        return vk::kCapital;
    case SDLK_ESCAPE:
        return vk::kEscape;
    case SDLK_SPACE:
        return vk::kSpace;
    case SDLK_PAGEUP:
        return vk::kPrior;
    case SDLK_PAGEDOWN:
        return vk::kNext;
    case SDLK_END:
        return vk::kEnd;
    case SDLK_HOME:
        return vk::kHome;
    case SDLK_LEFT:
        return vk::kLeft;
    case SDLK_UP:
        return vk::kUp;
    case SDLK_RIGHT:
        return vk::kRight;
    case SDLK_DOWN:
        return vk::kDown;
    case SDLK_INSERT:
        return vk::kInsert;
    case SDLK_DELETE:
        return vk::kDelete;
    case SDLK_KP_0:
        return vk::kNumpad0;
    case SDLK_KP_MULTIPLY:
        return vk::kMultiply;
    case SDLK_KP_PLUS:
        return vk::kAdd;
    case SDLK_KP_MINUS:
        return vk::kSubtract;
    case SDLK_KP_PERIOD:
        return vk::kDecimal;
    case SDLK_KP_DIVIDE:
        return vk::kDivide;
    default:
        break;
    }
    // Remaining printable ASCII keys such as punctuation go through VirtualKeyForChar; 0 marks an
    // unmapped key, and Pump drops key events where both key and character are 0.
    if (key > 0 && key < 128) {
        return VirtualKeyForChar(static_cast<unsigned char>(key), nullptr);
    }
    return 0;
}

// The single byte a text-input event stands for: ASCII and Latin-1 code
// points; 0 for anything else (the program's text is single-byte).
int SingleByte(const char* utf8) {
    // Lead bytes 0xC2 and 0xC3 begin the two-byte UTF-8 forms of U+0080 to U+00FF, and the >= 0xA0
    // test rejects the C1 controls; C3 A9 gives (0x03 << 6) | 0x29 = 0xE9. Control characters
    // below space give 0.
    const auto* s = reinterpret_cast<const unsigned char*>(utf8);
    if (s[0] >= 0x20 && s[0] < 0x80 && s[1] == 0) {
        return s[0];
    }
    if ((s[0] == 0xC2 || s[0] == 0xC3) && (s[1] & 0xC0) == 0x80 && s[2] == 0) {
        const int c = ((s[0] & 0x1F) << 6) | (s[1] & 0x3F);
        return c >= 0xA0 ? c : 0;
    }
    return 0;
}

// Each button's id is its MessageBoxResult cast to int, so the pressed id casts straight back; a
// lone OK answers both Return and Escape.
MessageBoxResult SdlMessageBox(SDL_Window* parent, const std::string& text, const std::string& caption,
                               MessageBoxButtons buttons) {
    std::vector<SDL_MessageBoxButtonData> data;
    constexpr uint32_t kBoth =
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    switch (buttons) {
    case MessageBoxButtons::Ok:
        data.push_back({kBoth, static_cast<int>(MessageBoxResult::Ok), "OK"});
        break;
    case MessageBoxButtons::OkCancel:
        data.push_back(
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(MessageBoxResult::Ok), "OK"});
        data.push_back(
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(MessageBoxResult::Cancel), "Cancel"});
        break;
    case MessageBoxButtons::YesNo:
        data.push_back(
            {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, static_cast<int>(MessageBoxResult::Yes), "Yes"});
        data.push_back(
            {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, static_cast<int>(MessageBoxResult::No), "No"});
        break;
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    // A box belongs to the window only while the window is on screen: window
    // managers hide a box together with a hidden or minimised owner, and the
    // program would seem to hang behind a box nobody can see.
    if (parent != nullptr && (SDL_GetWindowFlags(parent) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) != 0) {
        parent = nullptr;
    }
    box.window = parent;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = -1;
    // If SDL cannot show the box, the question is asked on the console instead.
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        return ConsoleMessageBox(text, caption, buttons);
    }
    if (pressed < 0) { // closed without a button: the Escape answer
        return buttons == MessageBoxButtons::Ok      ? MessageBoxResult::Ok
               : buttons == MessageBoxButtons::YesNo ? MessageBoxResult::No
                                                     : MessageBoxResult::Cancel;
    }
    return static_cast<MessageBoxResult>(pressed);
}

// The program's icon, drawn here rather than shipped: a steel-blue tile with
// an amber chevron.
SDL_Surface* CreateIcon() {
    // Built pixel by pixel in RGBA32 so that alpha can cut away the corners.
    constexpr int kSize = 32;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, kSize, kSize, 32, SDL_PIXELFORMAT_RGBA32);
    if (icon == nullptr) {
        return nullptr;
    }
    const uint32_t clear = SDL_MapRGBA(icon->format, 0, 0, 0, 0);
    const uint32_t tile = SDL_MapRGBA(icon->format, 24, 40, 72, 255);
    const uint32_t rim = SDL_MapRGBA(icon->format, 80, 120, 170, 255);
    const uint32_t amber = SDL_MapRGBA(icon->format, 255, 200, 64, 255);
    for (int y = 0; y < kSize; ++y) {
        // Rows are found through pitch, since a row may be longer than its pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(icon->pixels) + y * icon->pitch);
        for (int x = 0; x < kSize; ++x) {
            // The 2 x 2 corner squares are transparent, and the rest of the outer two pixels forms
            // the rim.
            const bool corner = (x < 2 || x > kSize - 3) && (y < 2 || y > kSize - 3);
            const bool edge = x < 2 || y < 2 || x > kSize - 3 || y > kSize - 3;
            // A "V": two strokes meeting at the bottom centre.
            const int fromCentre = std::abs(2 * x - (kSize - 1));
            // fromCentre counts doubled distance from the centre line (1 to 31), and strokeX falls
            // from 31 at row 6 to 0 at row 26; at row 16 strokeX is 16, so doubled distances 13 to
            // 19 are amber, which are columns 6 to 9 and 22 to 25.
            const int strokeX = (kSize - 1) - (y - 6) * (kSize - 1) / 20;
            const bool chevron = y >= 6 && y <= 26 && std::abs(fromCentre - strokeX) <= 3;
            row[x] = corner ? clear : edge ? rim : chevron ? amber : tile;
        }
    }
    return icon;
}

class SdlDisplay final : public DisplayBackend {
public:
    SdlDisplay() = default;
    // Closes the window before putting back the handler that Start replaced. The video subsystem
    // is quit only when Start initialised it.
    ~SdlDisplay() override {
        CloseWindow();
        SetMessageBoxHandler(std::move(m_previousHandler));
        if (m_started) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    bool Start(std::string* error) {
        // Ctrl+C in a terminal should end the program as it always does, and a
        // close request must reach the window layer (which asks first) rather
        // than turn into a quit of its own.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // The frame is scaled here and only changed rectangles are sent: the
        // plain window framebuffer does that without loading a GL driver.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // Paired with the SDL_QuitSubSystem in the destructor, guarded by m_started.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *error = std::string("Cannot open the display: ") + SDL_GetError();
            return false;
        }
        m_started = true;
        // The handler reads m_window at call time, so a box attaches to whichever window is open
        // then; the destructor puts the earlier handler back before this object is gone.
        m_previousHandler = SetMessageBoxHandler(
            [this](const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
                return SdlMessageBox(m_window, text, caption, buttons);
            });
        return true;
    }

    const char* Name() const override { return "sdl"; }

    // Only depths 8 and 16 pass; a windowed size must fit the desktop of display 0, while full
    // screen accepts any size because the frame is scaled.
    bool HasMode(DriverFamily family, int width, int height, int depth) const override {
        if (depth != 8 && depth != 16) {
            return false;
        }
        if (width <= 0 || height <= 0 || width > Surface::kMaxDimension || height > Surface::kMaxDimension) {
            return false;
        }
        if (family == DriverFamily::FullScreen) {
            return true; // the whole desktop, with the frame scaled into it
        }
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
            return false;
        }
        return width <= desktop.w && height <= desktop.h;
    }

    // Tested against the scaled frame area rather than the whole window, so the black border
    // counts as outside.
    bool PointerInWindow() const override {
        if (m_window == nullptr || SDL_GetMouseFocus() != m_window) {
            return false;
        }
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        return x >= m_offsetX && x < m_offsetX + m_destWidth && y >= m_offsetY &&
               y < m_offsetY + m_destHeight;
    }

    void SetSystemCursorVisible(bool visible) override {
        DisplayBackend::SetSystemCursorVisible(visible);
        // After the base class call, SDL's own cursor is shown or hidden to match.
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }

    std::string ClipboardText() const override {
        std::string text;
        // SDL allocates the returned string, which must go back through SDL_free; a null result
        // leaves the text empty.
        if (char* clip = SDL_GetClipboardText()) {
            text = clip;
            SDL_free(clip);
        }
        return text;
    }

    void SetClipboardText(const std::string& text) override { SDL_SetClipboardText(text.c_str()); }

    void RestoreDesktopMode() override {
        if (m_window != nullptr && IsFullScreen()) {
            // The desktop comes back and the window goes out of its way; a
            // message box shown next stands on its own (see SdlMessageBox).
            SDL_SetWindowFullscreen(m_window, 0);
            SDL_HideWindow(m_window);
        }
    }

protected:
    // The frame size is kept for Layout and for mapping pointer positions.
    bool DoOpen(const std::string& title, int width, int height, bool windowed) override {
        m_frameWidth = width;
        m_frameHeight = height;
        SDL_DisplayMode desktop{};
        if (SDL_GetDesktopDisplayMode(0, &desktop) != 0) {
            SetError(std::string("No desktop display: ") + SDL_GetError());
            return false;
        }
        SDL_Rect bounds{0, 0, desktop.w, desktop.h};
        // The return value is ignored: on failure bounds keep the desktop size at the origin.
        SDL_GetDisplayBounds(0, &bounds);

        uint32_t flags = SDL_WINDOW_SHOWN;
        int windowWidth = width, windowHeight = height, x = 0, y = 0;
        const WindowPlacement& placement = Placement();
        if (placement.alwaysOnTop) {
            flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        }
        if (windowed) {
            // The frame is already the window's size (WindowedFrameSize).
            const int scale = placement.unscaled ? 1 : WindowScale(width, height, desktop.w, desktop.h);
            windowWidth = width * scale;
            windowHeight = height * scale;
            // A window wider or taller than the display starts at its edge rather than off screen;
            // a desktop of 1920 x 1080 gives a frame of 800 x 600 scale 1, and centring puts it at
            // x 560.
            x = placement.topLeft ? bounds.x : bounds.x + std::max(0, (bounds.w - windowWidth) / 2);
            y = placement.topLeft ? bounds.y : bounds.y + std::max(0, (bounds.h - windowHeight) / 2);
        } else {
            // Sized as the desktop from the start, so the frame fills it even
            // where no window manager acts on the full-screen request.
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
            x = bounds.x;
            y = bounds.y;
            windowWidth = bounds.w;
            windowHeight = bounds.h;
        }
        m_window = SDL_CreateWindow(title.c_str(), x, y, windowWidth, windowHeight, flags);
        if (m_window == nullptr) {
            SetError(std::string("Cannot create the window: ") + SDL_GetError());
            return false;
        }
        if (SDL_Surface* icon = CreateIcon()) {
            SDL_SetWindowIcon(m_window, icon);
            SDL_FreeSurface(icon);
        }
        // The X11 connection's descriptor lets DoWait poll for display activity; it stays -1 on
        // other systems.
        m_xConnection = -1;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(m_window, &info) && info.subsystem == SDL_SYSWM_X11) {
            m_xConnection = ConnectionNumber(info.info.x11.display);
        }
        m_buttons = 0;
        m_surfaceBroken = true; // laid out on the first Show
        return true;
    }

    void DoClose() override {
        if (m_window != nullptr) {
            SDL_DestroyWindow(m_window);
            m_window = nullptr;
            // Whatever the old window still had queued is not for the next one.
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        }
        // The window surface belonged to the destroyed window.
        m_surface = nullptr;
        m_xConnection = -1;
    }

    // Rectangles are in frame coordinates; Blit clips them to the front surface. A stale layout or
    // replaced window surface turns the call into a full repaint.
    void Show(const std::vector<Rect>& rects) override {
        if (m_window == nullptr) {
            return;
        }
        if (m_surfaceBroken || !LayoutCurrent()) {
            RedrawAll();
            return;
        }
        std::vector<SDL_Rect> dirty;
        dirty.reserve(rects.size());
        if (SDL_MUSTLOCK(m_surface)) {
            SDL_LockSurface(m_surface);
        }
        for (const Rect& r : rects) {
            const SDL_Rect d = Blit(r);
            if (d.w > 0 && d.h > 0) {
                dirty.push_back(d);
            }
        }
        if (SDL_MUSTLOCK(m_surface)) {
            SDL_UnlockSurface(m_surface);
        }
        if (!dirty.empty()) {
            SDL_UpdateWindowSurfaceRects(m_window, dirty.data(), static_cast<int>(dirty.size()));
        }
    }

    // Events are first drained into a local list so that a key event can look at the text-input
    // event after it. With no window they are drained and dropped.
    void Pump() override {
        // One pump, then take what it queued (SDL_PollEvent would pump again each time).
        SDL_PumpEvents();
        std::vector<SDL_Event> events;
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            events.push_back(event);
        }
        const uint32_t ours = m_window != nullptr ? SDL_GetWindowID(m_window) : 0;
        for (size_t i = 0; i < events.size(); ++i) {
            const SDL_Event& e = events[i];
            if (ours == 0) {
                continue; // no window: nothing to deliver
            }
            switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                InputEvent out;
                out.kind = e.type == SDL_KEYUP ? EventKind::KeyUp
                           : e.key.repeat      ? EventKind::KeyRepeat
                                               : EventKind::KeyDown;
                out.virtualKey = VirtualKey(e.key.keysym.sym);
                out.modifiers = Modifiers(e.key.keysym.mod);
                if (out.kind != EventKind::KeyUp) {
                    // CharacterForKey gives a character from key and modifiers; a text-input event
                    // right after replaces it when it maps to a single byte, and is consumed
                    // either way so it is not seen again.
                    out.character = CharacterForKey(out.virtualKey, out.modifiers);
                    // The text the key typed, in the user's keyboard layout,
                    // follows the key event directly.
                    if (i + 1 < events.size() && events[i + 1].type == SDL_TEXTINPUT) {
                        if (const int c = SingleByte(events[i + 1].text.text)) {
                            out.character = c;
                        }
                        ++i;
                    }
                }
                if (out.virtualKey != 0 || out.character != 0) {
                    Queue(out);
                }
                break;
            }
            case SDL_MOUSEMOTION:
                QueuePointer(EventKind::MouseMove, e.motion.x, e.motion.y, 0);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                // Only the left and right buttons are tracked; other buttons are ignored.
                const uint32_t bit = e.button.button == SDL_BUTTON_LEFT    ? kButtonLeft
                                     : e.button.button == SDL_BUTTON_RIGHT ? kButtonRight
                                                                           : 0;
                if (bit == 0) {
                    break;
                }
                // A press sets its bit before queuing, and a release still reports its bit, then
                // clears it: with left held, pressing right reports both, and releasing right
                // reports both before only left remains.
                if (e.type == SDL_MOUSEBUTTONDOWN) {
                    m_buttons |= bit;
                    QueuePointer(EventKind::MouseDown, e.button.x, e.button.y, m_buttons);
                } else {
                    QueuePointer(EventKind::MouseUp, e.button.x, e.button.y, m_buttons | bit);
                    m_buttons &= ~bit;
                }
                break;
            }
            case SDL_WINDOWEVENT:
                // Window events for any other window are ignored.
                if (e.window.windowID == ours) {
                    WindowEvent(e.window);
                }
                break;
            default:
                break;
            }
        }
    }

    // The X descriptor is pushed only for this wait and popped again, leaving the caller's vector
    // as it was.
    void DoWait(int timeoutMs, std::vector<pollfd>& fds) override {
        if (m_xConnection >= 0) {
            // Pump() has emptied the X queue, so anything new shows up as
            // activity on the connection.
            fds.push_back({m_xConnection, POLLIN, 0});
            WaitForDescriptors(fds, timeoutMs);
            fds.pop_back();
            return;
        }
        // Without a descriptor for the display (not X11), wait in SDL's own
        // way, in short slices while the caller's descriptors must be looked at.
        const uint32_t start = SDL_GetTicks();
        for (;;) {
            WaitForDescriptors(fds, 0);
            for (const pollfd& fd : fds) {
                if (fd.revents != 0) {
                    return;
                }
            }
            int left = timeoutMs < 0 ? -1 : timeoutMs - static_cast<int>(SDL_GetTicks() - start);
            if (timeoutMs >= 0 && left <= 0) {
                return;
            }
            if (!fds.empty()) {
                left = left < 0 ? 10 : std::min(left, 10);
            }
            if ((left < 0 ? SDL_WaitEvent(nullptr) : SDL_WaitEventTimeout(nullptr, left)) == 1) {
                return;
            }
        }
    }

private:
    // A VT2_SCALE of 1 to 8 overrides; other values are ignored. Otherwise the largest whole
    // factor is used whose scaled frame plus spare room fits: an 800 x 600 frame on 1920 x 1080
    // gives min(2, 1) = 1.
    static int WindowScale(int width, int height, int desktopWidth, int desktopHeight) {
        if (const char* forced = std::getenv("VT2_SCALE")) {
            const int n = std::atoi(forced);
            if (n >= 1 && n <= 8) {
                return n;
            }
        }
        return std::max(
            1, std::min(desktopWidth / (width + kSpareWidth), desktopHeight / (height + kSpareHeight)));
    }

    // Window position to frame position: take off the border offset, scale by frame size over
    // scaled size and floor; a frame 800 wide shown 1600 wide at offset 160 maps window x 100 to
    // -30. The max(1) avoids dividing by zero before any layout.
    void QueuePointer(EventKind kind, int windowX, int windowY, uint32_t buttons) {
        InputEvent out;
        out.kind = kind;
        out.x =
            FloorDiv(static_cast<long long>(windowX - m_offsetX) * m_frameWidth, std::max(1, m_destWidth));
        out.y =
            FloorDiv(static_cast<long long>(windowY - m_offsetY) * m_frameHeight, std::max(1, m_destHeight));
        // Motion reports the buttons currently held.
        out.buttons = kind == EventKind::MouseMove ? m_buttons : buttons;
        out.modifiers = Modifiers(static_cast<uint16_t>(SDL_GetModState()));
        Queue(out);
    }

    void WindowEvent(const SDL_WindowEvent& e) {
        InputEvent out;
        switch (e.event) {
        case SDL_WINDOWEVENT_CLOSE:
            out.kind = EventKind::CloseRequest;
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.kind = EventKind::Activated;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // Held buttons are forgotten on focus loss, so a release seen by another window cannot
            // leave one stuck here.
            m_buttons = 0;
            out.kind = EventKind::Deactivated;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            // A resize queues no event; the layout is redone and the window repainted.
            m_surfaceBroken = true;
            RedrawAll();
            return;
        case SDL_WINDOWEVENT_EXPOSED:
            RedrawAll();
            out.kind = EventKind::Exposed;
            break;
        default:
            return;
        }
        Queue(out);
    }

    // True when the window surface is still the one the layout was made for.
    bool LayoutCurrent() {
        // A resize can give the window a new surface, so both its address and size are checked.
        SDL_Surface* surface = SDL_GetWindowSurface(m_window);
        return surface != nullptr && surface == m_surface && surface->w == m_surfaceWidth &&
               surface->h == m_surfaceHeight;
    }

    // Fits the frame into the window: by a whole factor in a window (crisp
    // pixels), as large as the aspect allows in full screen; centred with
    // black around it.
    bool Layout() {
        m_surface = SDL_GetWindowSurface(m_window);
        if (m_surface == nullptr) {
            return false;
        }
        m_surfaceWidth = m_surface->w;
        m_surfaceHeight = m_surface->h;
        const int w = m_frameWidth, h = m_frameHeight;
        // A full-screen frame of 800 x 600 on 1920 x 1080 fails the test below (1,152,000 >
        // 864,000), so it becomes 1440 x 1080 with offset 240.
        if (Windowed()) {
            const int scale = std::max(1, std::min(m_surfaceWidth / w, m_surfaceHeight / h));
            m_destWidth = w * scale;
            m_destHeight = h * scale;
        } else if (static_cast<long long>(m_surfaceWidth) * h <=
                   static_cast<long long>(m_surfaceHeight) * w) {
            m_destWidth = m_surfaceWidth;
            m_destHeight = static_cast<int>(static_cast<long long>(m_surfaceWidth) * h / w);
        } else {
            m_destHeight = m_surfaceHeight;
            m_destWidth = static_cast<int>(static_cast<long long>(m_surfaceHeight) * w / h);
        }
        m_offsetX = (m_surfaceWidth - m_destWidth) / 2;
        m_offsetY = (m_surfaceHeight - m_destHeight) / 2;
        // Frame column x covers window columns colStart[x] .. colStart[x + 1] - 1.
        m_colStart.resize(static_cast<size_t>(w) + 1);
        m_srcCol.resize(static_cast<size_t>(m_destWidth));
        for (int x = 0; x <= w; ++x) {
            // Start column is x times the scaled width over the frame width, rounded up; at 800 to
            // 1440 columns 0, 1, 2 start at 0, 2, 4, and colStart[w] is exactly the scaled width.
            // m_srcCol is the reverse map Blit uses.
            m_colStart[x] = static_cast<int>((static_cast<long long>(x) * m_destWidth + w - 1) / w);
        }
        for (int x = 0; x < w; ++x) {
            for (int d = m_colStart[x]; d < m_colStart[x + 1]; ++d) {
                m_srcCol[d] = x;
            }
        }
        m_rowStart.resize(static_cast<size_t>(h) + 1);
        for (int y = 0; y <= h; ++y) {
            m_rowStart[y] = static_cast<int>((static_cast<long long>(y) * m_destHeight + h - 1) / h);
        }
        // The new surface may have another pixel format, so both colour tables are rebuilt on next
        // use.
        m_lut16.clear();
        m_lutPalette = nullptr;
        m_surfaceBroken = false;
        return true;
    }

    void RedrawAll() {
        if (m_window == nullptr || FrontSurface() == nullptr) {
            return;
        }
        if ((m_surfaceBroken || !LayoutCurrent()) && !Layout()) {
            return;
        }
        // Clears the border to black before the whole front surface is scaled in.
        SDL_FillRect(m_surface, nullptr, SDL_MapRGB(m_surface->format, 0, 0, 0));
        if (SDL_MUSTLOCK(m_surface)) {
            SDL_LockSurface(m_surface);
        }
        Blit(FrontSurface()->Bounds());
        if (SDL_MUSTLOCK(m_surface)) {
            SDL_UnlockSurface(m_surface);
        }
        SDL_UpdateWindowSurface(m_window);
    }

    // The colour of every frame pixel value in the window's format.
    void PrepareLookup(const Surface& front) {
        // The RGB565 table (65536 entries) is built once per layout; the indexed table is rebuilt
        // when the palette object or its version changes.
        if (front.Format() == PixelFormat::Rgb565) {
            if (m_lut16.size() != 65536) {
                m_lut16.resize(65536);
                for (uint32_t p = 0; p < 65536; ++p) {
                    const Colour c = FromRgb565(static_cast<uint16_t>(p));
                    m_lut16[p] = SDL_MapRGB(m_surface->format, c.r, c.g, c.b);
                }
            }
            return;
        }
        const Palette* palette = front.GetPalette().get();
        if (m_lutPalette != palette || m_lutVersion != palette->Version() || m_lut8.size() != 256) {
            m_lut8.resize(256);
            for (int i = 0; i < 256; ++i) {
                const Colour c = palette->Entry(i);
                m_lut8[i] = SDL_MapRGB(m_surface->format, c.r, c.g, c.b);
            }
            m_lutPalette = palette;
            m_lutVersion = palette->Version();
        }
    }

    // Scales a rectangle of the front surface into the window surface (nearest
    // pixel) and returns the window rectangle it covered.
    SDL_Rect Blit(const Rect& area) {
        const Surface& front = *FrontSurface();
        const Rect r = area.Intersect(front.Bounds());
        if (r.IsEmpty()) {
            return {0, 0, 0, 0};
        }
        PrepareLookup(front);
        const int bpp = m_surface->format->BytesPerPixel;
        const int x0 = m_colStart[r.left], x1 = m_colStart[r.right];
        const int y0 = m_rowStart[r.top], y1 = m_rowStart[r.bottom];
        auto* base = static_cast<uint8_t*>(m_surface->pixels);
        const bool wide = front.Format() == PixelFormat::Rgb565;
        int previousSource = -1;
        uint8_t* previousRow = nullptr;
        for (int sy = r.top; sy < r.bottom; ++sy) {
            for (int dy = m_rowStart[sy]; dy < m_rowStart[sy + 1]; ++dy) {
                uint8_t* out = base + static_cast<size_t>(dy + m_offsetY) * m_surface->pitch +
                               static_cast<size_t>(x0 + m_offsetX) * bpp;
                // A source row spread over several window rows is converted once; later copies
                // take the bytes of the row just written.
                if (previousSource == sy) {
                    std::memcpy(out, previousRow, static_cast<size_t>(x1 - x0) * bpp);
                    continue;
                }
                for (int dx = x0; dx < x1; ++dx) {
                    const int sx = m_srcCol[dx];
                    const uint32_t pixel = wide ? m_lut16[front.Row16(sy)[sx]] : m_lut8[front.Row(sy)[sx]];
                    uint8_t* p = out + static_cast<size_t>(dx - x0) * bpp;
                    if (bpp == 4) {
                        std::memcpy(p, &pixel, 4);
                    } else if (bpp == 2) {
                        const auto v = static_cast<uint16_t>(pixel);
                        std::memcpy(p, &v, 2);
                    } else if (bpp == 3) {
                        std::memcpy(p, &pixel, 3); // little-endian: the low three bytes
                    } else {
                        *p = static_cast<uint8_t>(pixel);
                    }
                }
                previousSource = sy;
                previousRow = out;
            }
        }
        return {x0 + m_offsetX, y0 + m_offsetY, x1 - x0, y1 - y0};
    }

    bool m_started = false;
    MessageBoxHandler m_previousHandler;
    SDL_Window* m_window = nullptr;
    SDL_Surface* m_surface = nullptr;
    // Set on open and on resize; forces Layout before the next copy.
    bool m_surfaceBroken = true;
    int m_surfaceWidth = 0;
    int m_surfaceHeight = 0;
    int m_xConnection = -1;
    int m_frameWidth = 1;
    int m_frameHeight = 1;
    int m_destWidth = 1;
    int m_destHeight = 1;
    int m_offsetX = 0;
    int m_offsetY = 0;
    std::vector<int> m_colStart;
    std::vector<int> m_srcCol;
    std::vector<int> m_rowStart;
    std::vector<uint32_t> m_lut16;
    std::vector<uint32_t> m_lut8;
    const Palette* m_lutPalette = nullptr;
    uint32_t m_lutVersion = 0;
    // Left and right button bits from SDL press and release events, reported with motion.
    uint32_t m_buttons = 0;
};

} // namespace

MessageBoxResult DesktopMessageBox(const std::string& text, const std::string& caption,
                                   MessageBoxButtons buttons) {
    const char* video = std::getenv("VT2_VIDEO");
    // Headless mode (VT2_VIDEO, any case) or no X11 or Wayland display variable sends the question
    // to the console.
    const bool headless = video != nullptr && ToLowerAscii(video) == "headless";
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool desktop = (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
    if (headless || !desktop) {
        return ConsoleMessageBox(text, caption, buttons);
    }
    // SDL shows its boxes without being started, and without a window.
    return SdlMessageBox(nullptr, text, caption, buttons);
}

// The error string is optional. A display that fails to start is destroyed here, and its
// destructor skips quitting SDL because m_started is still false.
std::unique_ptr<DisplayBackend> CreateSdlDisplay(std::string* error) {
    auto display = std::make_unique<SdlDisplay>();
    std::string why;
    if (!display->Start(&why)) {
        if (error != nullptr) {
            *error = why;
        }
        return nullptr;
    }
    return display;
}

} // namespace vt2
