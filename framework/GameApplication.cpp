#include "framework/GameApplication.h"

#include "device/Raster.h"
#include "framework/Draw.h"
#include "framework/Font.h"
#include "framework/Gadget.h"
#include "framework/Image.h"
#include "framework/RootGadget.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace vt2 {

namespace {

GameApplication* g_application = nullptr;
uint32_t g_frameSerial = 0;

constexpr const char kDefaultTitle[] = "Generic Game App";

bool IsKeyEvent(EventKind kind) {
    return kind == EventKind::KeyDown || kind == EventKind::KeyRepeat || kind == EventKind::KeyUp;
}

} // namespace

DisplayModeChoice ChooseDisplayMode(int width, int height, int depth, bool windowed, DriverFamily registered,
                                    const ModeTest& hasMode) {
    DisplayModeChoice choice{depth, windowed, registered};
    auto has = [&](int d) { return hasMode(choice.family, width, height, d); };
    auto fallBack = [&] {
        choice.windowed = true;
        choice.family = DriverFamily::Windowed;
        choice.depth = 16;
    };
    if (depth != 15 && depth != 16) {
        if (!has(depth)) {
            fallBack();
        }
    } else {
        const int other = depth == 15 ? 16 : 15;
        choice.family = DriverFamily::FullScreen;
        if (has(depth)) {
        } else if (has(other)) {
            choice.depth = other;
        } else if (windowed) {
            choice.family = DriverFamily::Windowed;
            if (has(depth)) {
            } else if (has(other)) {
                choice.depth = other;
            } else {
                fallBack();
            }
        } else {
            fallBack();
        }
    }
    if (choice.depth != 16 && !has(choice.depth)) {
        if (has(16)) {
            choice.depth = 16;
        } else {
            fallBack();
        }
    } else if (choice.depth == 16 && !has(16)) {
        if (has(15)) {
            choice.depth = 15;
        } else {
            fallBack();
        }
    }
    return choice;
}

// What every fatal error does while the application exists, before the
// process ends: the application's own hook (once, should it fail itself), the
// system cursor back, the desktop's mode back, then the box.
static void ApplicationFatalError(const std::string& text) {
    static bool inHook = false;
    GameApplication* app = GameApplication::Instance();
    if (app != nullptr && !inHook) {
        inHook = true;
        app->OnFatalError();
    }
    if (DisplayBackend* display = app != nullptr ? app->Display() : nullptr) {
        display->SetSystemCursorVisible(true);
        if (display->IsFullScreen()) {
            display->RestoreDesktopMode();
        }
    }
    ShowMessageBox(text, "Error");
}

GameApplication::GameApplication() {
    g_application = this;
    m_previousFatalHandler = SetFatalErrorHandler(ApplicationFatalError);
    // Until a window is open (and it installs boxes of its own), message boxes
    // stand on the desktop by themselves: a player who started the program
    // from a desktop sees why it ends before its window ever opened.
    // A handler someone installed before (a test taking the boxes) keeps them.
    m_previousBoxHandler = SetMessageBoxHandler(
        [this](const std::string& text, const std::string& caption, MessageBoxButtons buttons) {
            if (m_previousBoxHandler) {
                return m_previousBoxHandler(text, caption, buttons);
            }
            if (m_display && std::strcmp(m_display->Name(), "headless") == 0) {
                return ConsoleMessageBox(text, caption, buttons);
            }
            return DesktopMessageBox(text, caption, buttons);
        });
    const uint32_t now = GetTickCount();
    m_lastTimerTick = now;
    m_lastFrameTime = now;
    m_lastFrameStart = now;
    m_lastRefresh = now - 1000;
}

GameApplication::~GameApplication() {
    delete m_root;
    m_root = nullptr;
    Gadget::DeleteDeadGadgets();
    if (device::Target() == m_offscreen.get()) {
        device::SetTarget(nullptr);
    }
    m_offscreen.reset();
    m_display.reset();
    SetMessageBoxHandler(std::move(m_previousBoxHandler));
    SetFatalErrorHandler(std::move(m_previousFatalHandler));
    if (g_application == this) {
        g_application = nullptr;
    }
}

GameApplication* GameApplication::Instance() {
    return g_application;
}

uint32_t GameApplication::FrameSerial() {
    return g_frameSerial;
}

int GameApplication::Run(int argc, char** argv) {
    if (!ParseCommandLine(argc, argv)) {
        return 1;
    }
    Initialise();
    MainLoop();
    Shutdown();
    return m_exitCode;
}

bool GameApplication::ParseCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i] != nullptr ? argv[i] : "";
        if (!arg.empty() && arg[0] == '"') {
            std::string text = arg.substr(1);
            if (!text.empty() && text.back() == '"') {
                text.pop_back();
            }
            HandleArgument(text.c_str());
            continue;
        }
        const size_t slash = arg.find('/');
        if (slash == std::string::npos) {
            HandleArgument(arg.c_str());
            continue;
        }
        const std::string options = arg.substr(slash);
        if (options.find('/', 1) == std::string::npos && options.find('=') == std::string::npos) {
            HandleOption(options.c_str(), nullptr);
        } else {
            size_t start = 0;
            while (start < options.size()) {
                size_t end = options.find('/', start + 1);
                if (end == std::string::npos) {
                    end = options.size();
                }
                const std::string piece = options.substr(start, end - start);
                const size_t equals = piece.find('=');
                if (equals == std::string::npos) {
                    HandleOption(piece.c_str(), nullptr);
                } else {
                    const std::string name = piece.substr(0, equals);
                    const std::string value = piece.substr(equals + 1);
                    HandleOption(name.c_str(), value.c_str());
                }
                start = end;
            }
        }
        if (slash > 0) {
            HandleArgument(arg.substr(0, slash).c_str());
        }
    }
    return m_errorCount == 0;
}

void GameApplication::HandleOption(const char* name, const char* value) {
    if (EqualsNoCase(name, "/F") || EqualsNoCase(name, "/FULLSCREEN")) {
        m_windowed = false;
    } else if (EqualsNoCase(name, "/W") || EqualsNoCase(name, "/WINDOW")) {
        m_windowed = true;
    } else if (EqualsNoCase(name, "/Q")) {
        m_escapeQuits = true;
    } else {
        ++m_errorCount;
        Trace("Unhandled option '%s'", name);
        if (value != nullptr) {
            Trace(" (value '%s')", value);
        }
        Trace("\n");
    }
}

void GameApplication::HandleArgument(const char* text) {
    ++m_errorCount;
    Trace("Unhandled filename (or other non-option arg type) '%s'\n", text);
}

void GameApplication::UseDisplayBackend(std::unique_ptr<DisplayBackend> display) {
    m_display = std::move(display);
}

void GameApplication::Initialise() {
    if (!m_initialised) {
        m_initialised = true;
        m_driverFamily = DriverFamily::Windowed;
        if (!m_display) {
            m_display = CreateDisplayBackend(&m_displayError);
            if (!m_display) {
                FatalError(nullptr);
            }
        }
        if (const char* path = std::getenv("VT2_SCRIPT"); path != nullptr && *path != '\0') {
            auto script = std::make_unique<InputScript>();
            std::vector<std::string> problems;
            const bool loaded = InputScript::Load(path, script.get(), &problems);
            for (const std::string& problem : problems) {
                std::fprintf(stderr, "VT2_SCRIPT %s: %s\n", path, problem.c_str());
            }
            if (loaded) {
                m_script = std::move(script);
            }
        }
    }
    const DisplayModeChoice choice = ChooseDisplayMode(
        m_width, m_height, m_depth, m_windowed, m_driverFamily,
        [this](DriverFamily family, int w, int h, int d) { return m_display->HasMode(family, w, h, d); });
    m_depth = choice.depth;
    m_windowed = choice.windowed;
    m_driverFamily = choice.family;
    OpenDisplay();
}

// Opening the window and everything that hangs on it; also the way back after
// the display was given up.
void GameApplication::OpenDisplay() {
    SetDisplayFormat(m_depth == 8 ? PixelFormat::Indexed8 : PixelFormat::Rgb565);
    const std::string title = m_title.empty() ? kDefaultTitle : m_title;
    if (!m_display->OpenWindow(title, m_width, m_height, m_windowed)) {
        m_displayError = m_display->LastError();
        FatalError(nullptr);
    }
    m_windowGone = false;
    m_appActive = true;
    SetupDisplay();
    if (!m_offscreen) {
        m_offscreen = CreateDisplaySurface(m_width, m_height);
        if (!m_offscreen) {
            FatalError("Out of memory");
        }
    }
    m_dirty.Clear();
    m_previousDirty.Clear();
    m_overlay.Clear();
    m_previousOverlay.Clear();
    m_pointerResidue.Clear();
    if (m_root == nullptr) {
        m_root = CreateRootGadget();
        if (m_root == nullptr) {
            FatalError("Failed to create root gadget");
        }
    }
    // The window starts with the system cursor shown; the software pointer
    // takes over where it is drawn.
    ShowSystemCursor();
    UpdateSystemCursor();
    device::SetTarget(m_offscreen.get());
    // A new surface holds nothing yet, whatever the gadgets think they drew.
    InvalidateScreen();
}

void GameApplication::SetupDisplay() {
    m_width = m_display->FrameWidth();
    m_height = m_display->FrameHeight();
    if (m_paletteImage.empty()) {
        SetDefaultPalette();
    } else {
        LoadPalette(m_paletteImage.c_str());
    }
    m_state |= kDisplayActive;
}

void GameApplication::SetDefaultPalette() {
    std::array<Colour, 216> cube;
    size_t i = 0;
    for (int r = 0; r < 6; ++r) {
        for (int g = 0; g < 6; ++g) {
            for (int b = 0; b < 6; ++b) {
                cube[i++] = {static_cast<uint8_t>(255 * r / 5), static_cast<uint8_t>(255 * g / 5),
                             static_cast<uint8_t>(255 * b / 5)};
            }
        }
    }
    std::array<Colour, Palette::kSize> entries{};
    std::copy(cube.begin(), cube.end(), entries.begin());
    DisplayPalette()->SetEntries(0, entries);
}

void GameApplication::LoadPalette(const char* imageName) {
    std::unique_ptr<Image> image = LoadImage(imageName != nullptr ? imageName : "");
    const Bitmap* bitmap = image ? image->GetBitmap() : nullptr;
    if (bitmap == nullptr) {
        FatalError("Cannot load the palette image '%s'", imageName != nullptr ? imageName : "");
    }
    // On a direct-colour display the picture carries no palette and none is needed.
    if (const auto& palette = bitmap->Pixels().GetPalette()) {
        DisplayPalette()->SetEntries(0, palette->Entries());
    }
}

void GameApplication::Shutdown() {
    ShowSystemCursor();
}

void GameApplication::ShowSystemCursor() {
    if (m_display) {
        m_display->SetSystemCursorVisible(true);
    }
    m_state |= kSystemCursorShown;
}

void GameApplication::MainLoop() {
    while (!QuitRequested()) {
        if (IsDisplayActive()) {
            m_displayLeft = false;
            ActiveLoop();
        }
        // The display may have been given up and taken back within the
        // loop's last pass (a game client that is done at once): that is no
        // window going away, and the display opens again below.
        if (!QuitRequested() && IsDisplayActive() && !m_displayLeft) {
            m_state |= kQuitRequested; // the window went away on its own
        }
        if (!QuitRequested() && (!IsDisplayActive() || m_displayLeft)) {
            LeaveDisplay();
            WaitWhileInactive();
        }
        if (IsDisplayActive() && !QuitRequested()) {
            EnterDisplay();
        }
    }
}

void GameApplication::ActiveLoop() {
    m_windowGone = false;
    do {
        RunScriptStep();
        PumpEvents();
        if (!QuitRequested()) {
            TimerStep();
            FrameStep();
            WaitForWork();
        } else {
            m_windowGone = true;
        }
    } while (!m_windowGone);
    // Whatever comes next (the desktop, a game client, the end) has its own pointer.
    ShowSystemCursor();
    m_display->CloseWindow();
}

void GameApplication::OnFatalError() {}

void GameApplication::EnterDisplay() {
    OpenDisplay();
}

void GameApplication::LeaveDisplay() {
    if (device::Target() == m_offscreen.get()) {
        device::SetTarget(nullptr);
    }
    m_offscreen.reset();
    m_dirty.Clear();
    m_previousDirty.Clear();
    m_overlay.Clear();
    m_previousOverlay.Clear();
    m_pointerResidue.Clear();
}

void GameApplication::WaitWhileInactive() {
    while (!QuitRequested() && !IsDisplayActive()) {
        m_waitFds.clear();
        AppendWaitDescriptors(m_waitFds);
        WaitForDescriptors(m_waitFds, kInactiveWaitMs);
        TimerStep();
    }
}

void GameApplication::AppendWaitDescriptors(std::vector<pollfd>&) {}

void GameApplication::RunScriptStep() {
    if (m_script && m_display && m_script->Step(GetTickCount(), *m_display) == InputScript::Result::Quit) {
        Quit();
    }
}

bool GameApplication::DrawingAllowed() const {
    return !m_windowGone && m_display && m_display->IsWindowOpen() && m_offscreen &&
           (m_appActive || m_windowed);
}

void GameApplication::PumpEvents() {
    if (!m_display) {
        return;
    }
    InputEvent event;
    while (!m_windowGone && m_display->NextEvent(&event)) {
        Dispatch(event);
    }
}

void GameApplication::Dispatch(const InputEvent& event) {
    // Whatever the event starts, the gadgets see it in their next ticks.
    m_tickSoon = true;
    switch (event.kind) {
    case EventKind::CloseRequest:
        // Full screen has no close box; anything asking to close it is ignored.
        if (m_windowed && ShowMessageBox("Are you sure you want to quit?", "Confirm Exit",
                                         MessageBoxButtons::YesNo) == MessageBoxResult::Yes) {
            m_windowGone = true;
        }
        return;
    case EventKind::Activated:
        m_appActive = true;
        InvalidateScreen();
        return;
    case EventKind::Deactivated:
        m_appActive = false;
        return;
    case EventKind::Exposed:
        InvalidateScreen();
        return;
    default:
        break;
    }
    if (!DrawingAllowed()) {
        return;
    }
    if (IsKeyEvent(event.kind)) {
        // Alt combinations and F10 are the system's keys: they do nothing here.
        const bool alt = (event.modifiers & kModAlt) != 0 && (event.modifiers & kModCtrl) == 0;
        if (alt || event.virtualKey == vk::kMenu || event.virtualKey == vk::kF10) {
            return;
        }
        const KeyEvent key{event.virtualKey, event.character & 0xFF, event.modifiers};
        if (event.kind == EventKind::KeyDown) {
            KeyDown(key);
        } else if (event.kind == EventKind::KeyRepeat) {
            KeyRepeat(key);
        } else {
            KeyUp(key);
        }
        return;
    }
    const int buttons = static_cast<int>(event.buttons & (kButtonLeft | kButtonRight));
    switch (event.kind) {
    case EventKind::MouseDown:
        if (buttons != 0) {
            MouseDown(event.x, event.y, buttons);
        }
        break;
    case EventKind::MouseUp:
        if (buttons != 0) {
            MouseUp(event.x, event.y, buttons);
        }
        break;
    case EventKind::MouseMove:
        m_pointerX = event.x;
        m_pointerY = event.y;
        MouseMove(event.x, event.y);
        break;
    default:
        break;
    }
}

void GameApplication::TimerStep() {
    const uint32_t now = GetTickCount();
    if (now != m_lastTimerTick) {
        const uint32_t elapsed = now - m_lastTimerTick;
        m_lastTimerTick = now;
        // A deadline that has come is used up; whoever still needs time asks
        // again from this tick.
        if (m_hasDeadline && static_cast<int32_t>(now - m_deadline) >= 0) {
            m_hasDeadline = false;
        }
        m_tickSoon = false;
        const bool descriptors = m_descriptorsReady;
        m_descriptorsReady = false;
        Tick(elapsed); // the hub reads its sockets here, after its gadgets ticked
        if (descriptors) {
            m_tickSoon = true;
        }
    }
}

void GameApplication::WakeAt(uint32_t tick) {
    GameApplication* app = g_application;
    if (app == nullptr) {
        return;
    }
    if (!app->m_hasDeadline || static_cast<int32_t>(tick - app->m_deadline) < 0) {
        app->m_deadline = tick;
        app->m_hasDeadline = true;
    }
}

void GameApplication::WakeIn(uint32_t ms) {
    WakeAt(GetTickCount() + ms);
}

bool GameApplication::NextDeadline(uint32_t* tick) const {
    if (m_hasDeadline && tick != nullptr) {
        *tick = m_deadline;
    }
    return m_hasDeadline;
}

void GameApplication::Tick(uint32_t elapsedMs) {
    ++g_frameSerial;
    m_sound.Tick(elapsedMs);
    if (m_root == nullptr) {
        Gadget::DeleteDeadGadgets();
        return;
    }
    if (m_relayoutPending) {
        // Gadgets moved or vanished under a still pointer: hover follows them.
        m_relayoutPending = false;
        MouseMove(m_pointerX, m_pointerY);
    }
    // Handlers may change the tree while it ticks, so the walk is taken first.
    std::vector<Gadget*> order;
    for (Gadget* g = m_root; g != nullptr; g = g->NextInReverseOrder()) {
        order.push_back(g);
    }
    for (Gadget* g : order) {
        if (g->IsActive() && !g->IsDead()) {
            g->Tick(elapsedMs);
        }
    }
    Gadget::DeleteDeadGadgets();
}

// Never two pointers, never none: the system cursor is hidden exactly while
// the software pointer stands in for it - always in full screen, and in a
// window while the pointer is over the frame (outside it the desktop's own
// cursor shows). Without a software pointer the system cursor always shows.
void GameApplication::UpdateSystemCursor() {
    bool shown = true;
    if ((m_state & kSoftwarePointer) != 0) {
        if (!m_windowed) {
            shown = false;
        } else if ((m_state & kNoPointerTracking) != 0) {
            return;
        } else {
            shown = !m_display->PointerInWindow();
        }
    }
    if (shown != ((m_state & kSystemCursorShown) != 0)) {
        m_state ^= kSystemCursorShown;
        m_display->SetSystemCursorVisible(shown);
    }
}

bool GameApplication::PointerWanted() const {
    if ((m_state & kSoftwarePointer) == 0) {
        return false;
    }
    return !m_windowed || (m_state & kSystemCursorShown) == 0;
}

void GameApplication::FrameStep() {
    if (!DrawingAllowed()) {
        return;
    }
    m_inFrame = true;
    m_lastFrameStart = GetTickCount();
    if (m_root != nullptr) {
        for (Gadget* g = m_root; g != nullptr; g = g->NextInOrder()) {
            if (!g->HasFlag(Gadget::kDrawn) && g->IsShownInTree()) {
                g->Invalidate(false);
                g->MarkDrawn();
            }
        }
    }
    Region paint = std::move(m_dirty);
    m_dirty.Clear();
    if (m_display->Pages() > 1) {
        const Region collected = paint;
        paint.Union(m_previousDirty);
        m_previousDirty = collected;
    }

    UpdateSystemCursor();
    const bool pointerWanted = PointerWanted();
    bool pointerKept = false;
    if (!m_pointerResidue.IsEmpty()) {
        Region under = paint;
        under.Intersect(m_pointerResidue.Bounds());
        pointerKept = pointerWanted && !m_showFrameRate && under.IsEmpty() && m_pointerX == m_pointerDrawnX &&
                      m_pointerY == m_pointerDrawnY;
        if (!pointerKept) {
            paint.Union(m_pointerResidue);
            m_pointerResidue.Clear();
        }
    }

    const Rect screen{0, 0, m_offscreen->Width(), m_offscreen->Height()};
    paint.Intersect(screen);
    device::SetTarget(m_offscreen.get());
    if (m_root != nullptr) {
        paint.ForEach([this](const Rect& r) { PaintRect(r); });
    }
    device::ResetViewportAndClip();
    m_overlay.Union(paint);

    UpdateFrameStats();

    if (pointerWanted && !pointerKept) {
        m_drawingPointer = true;
        DrawPointer();
        m_drawingPointer = false;
        m_pointerDrawnX = m_pointerX;
        m_pointerDrawnY = m_pointerY;
    }

    Region update = m_overlay;
    if (m_display->Pages() > 1) {
        update.Union(m_previousOverlay);
        m_previousOverlay = m_overlay;
    }
    m_display->Present(*m_offscreen, update);
    m_overlay.Clear();
    m_inFrame = false;
    TraceFrameRate();
    // Whole-gadget invalidations made from here on belong to the next frame,
    // even when no tick comes between.
    ++g_frameSerial;
}

void GameApplication::PaintRect(const Rect& rect) {
    Gadget* g = m_root;
    while (g != nullptr) {
        if (!g->IsShown() || g->IsDead() || !g->ScreenRect().Intersects(rect)) {
            // Nothing of its subtree can show inside the rectangle: skip it.
            Gadget* next = nullptr;
            for (Gadget* up = g; up != nullptr && next == nullptr; up = up->Parent()) {
                next = up->PrevSibling();
            }
            g = next;
            continue;
        }
        Rect clip = rect.Intersect(g->ScreenRect());
        for (Gadget* a = g->Parent(); a != nullptr && !clip.IsEmpty(); a = a->Parent()) {
            clip = clip.Intersect(a->ScreenRect());
        }
        if (!clip.IsEmpty()) {
            const Rect& r = g->ScreenRect();
            device::SetViewport(r);
            device::SetClip(clip);
            g->Draw(clip.Offset(-r.left, -r.top));
        }
        g = g->NextInReverseOrder();
    }
}

// With tracing on, how many frames were presented in each second or so
// ("Frames presented: N in MS ms"): how a busy program keeps painting can be
// read from the trace, whatever the speed of the machine. A window ends with
// the first frame a second or more after it began, so a stall shows as one
// long window with few frames.
void GameApplication::TraceFrameRate() {
    if (!TraceEnabled()) {
        return;
    }
    const uint32_t now = GetTickCount();
    if (!m_frameWindowOpen) {
        m_frameWindowOpen = true;
        m_frameWindowStart = now;
        m_framesInWindow = 0;
        return;
    }
    ++m_framesInWindow;
    if (now - m_frameWindowStart >= 1000) {
        Trace("Frames presented: %u in %u ms\n", m_framesInWindow, now - m_frameWindowStart);
        m_frameWindowStart = now;
        m_framesInWindow = 0;
    }
}

void GameApplication::UpdateFrameStats() {
    const uint32_t now = GetTickCount();
    uint32_t dt = now - m_lastFrameTime;
    if (dt == 0) {
        dt = 1;
    }
    m_lastFrameTime = now;
    m_frameMs = dt;
    m_smoothedMs = (dt + 3.0 * m_smoothedMs) / 4.0;
    if (now - m_lastRefresh > 999) {
        m_displayedMs = m_smoothedMs;
        m_lastRefresh = now;
    }
    if (!m_showFrameRate || !m_offscreen) {
        return;
    }
    vt2::SetFont("helv17.fnt");
    const Rect box{1, 1, 1 + TextWidth("FrameRate: WWWWW (WWWWW ms/frame)"), 1 + FontHeight()};
    Invalidate(box);
    vt2::SetColor(100, 100, 0);
    vt2::FillRect(box.left, box.top, box.right, box.bottom);
    char text[64];
    std::snprintf(text, sizeof text, "FrameRate: %5.2f (%5.2f ms/frame)", 1000.0 / m_displayedMs,
                  m_displayedMs);
    vt2::SetColor(0, 200, 200);
    DrawText(1, 1, text);
    InvalidateOverlay(box);
}

void GameApplication::DrawPointer() {
    const int x = m_pointerX, y = m_pointerY;
    const Point arrow[] = {{x, y}, {x + 6, y + 14}, {x + 8, y + 8}, {x + 14, y + 6}};
    const Point outline[] = {{x, y}, {x + 6, y + 14}, {x + 8, y + 8}, {x + 14, y + 6}, {x, y}};
    const Point shine[] = {{x + 2, y + 2}, {x + 10, y + 7}, {x + 5, y + 5}};
    device::SetColor({160, 160, 160});
    device::FillPolygon(arrow);
    device::SetColor({0, 0, 0});
    device::Polyline(outline);
    device::SetColor({255, 255, 255});
    device::FillPolygon(shine);
    const Rect square{x, y, x + 16, y + 16};
    Invalidate(square);
    InvalidateOverlay(square);
}

void GameApplication::KeyDown(const KeyEvent& key) {
    if (m_escapeQuits && key.character == 27) {
        Quit();
    } else if (key.virtualKey == vk::kF2 && key.Ctrl()) {
        m_showFrameRate = !m_showFrameRate;
    } else if (m_root != nullptr) {
        m_root->KeyDown(key);
    }
}

void GameApplication::KeyRepeat(const KeyEvent& key) {
    if (m_root != nullptr) {
        m_root->KeyRepeat(key);
    }
}

void GameApplication::KeyUp(const KeyEvent& key) {
    if (m_root != nullptr) {
        m_root->KeyUp(key);
    }
}

void GameApplication::MouseDown(int x, int y, int buttons) {
    Gadget* target = FindGadgetAt(x, y);
    if (target == nullptr) {
        return;
    }
    if (target->CapturesPointer() && m_capture == nullptr) {
        m_capture = target;
    }
    const Rect& r = target->ScreenRect();
    target->MouseDown(x - r.left, y - r.top, buttons);
}

void GameApplication::MouseUp(int x, int y, int buttons) {
    Gadget* target = FindGadgetAt(x, y);
    if (target == nullptr) {
        return;
    }
    m_capture = nullptr;
    const Rect& r = target->ScreenRect();
    target->MouseUp(x - r.left, y - r.top, buttons);
    RequestRelayout();
}

void GameApplication::MouseMove(int x, int y) {
    Gadget* target = FindGadgetAt(x, y);
    if (target != m_hover) {
        if (m_hover != nullptr) {
            m_hover->MouseLeave();
            // Leaving may destroy what the pointer has moved onto (a button's
            // help tag goes when the pointer leaves the button): look again.
            if (target != nullptr && target->IsDead()) {
                target = FindGadgetAt(x, y);
            }
        }
        m_hover = target;
        if (target == nullptr) {
            return;
        }
        target->MouseEnter();
    }
    if (target == nullptr) {
        return;
    }
    const Rect& r = target->ScreenRect();
    target->MouseMove(x - r.left, y - r.top);
}

Gadget* GameApplication::FindGadgetAt(int x, int y) {
    // A root that ignores the pointer keeps it from the whole tree, modal
    // gadgets included (a program that is busy takes no clicks).
    if (m_root != nullptr && m_root->HasFlag(Gadget::kIgnoresPointer)) {
        return nullptr;
    }
    if (m_capture != nullptr) {
        return m_capture;
    }
    if (!m_modal.empty()) {
        Gadget* top = m_modal.back();
        return top->ScreenRect().Contains(x, y) ? top->HitTest(x, y) : top;
    }
    if (m_root == nullptr || !m_root->IsShown() || !m_root->ScreenRect().Contains(x, y)) {
        return nullptr;
    }
    return m_root->HitTest(x, y);
}

Gadget* GameApplication::CreateRootGadget() {
    return new RootGadget(m_width, m_height);
}

void GameApplication::GadgetRemoved(Gadget* gadget) {
    if (gadget == nullptr) {
        return;
    }
    if (gadget == m_capture) {
        m_capture = nullptr;
        RequestRelayout();
    }
    if (gadget == m_hover) {
        m_hover = nullptr; // cleared first: the leave handler may change the tree
        gadget->MouseLeave();
        RequestRelayout();
    }
    if (gadget == m_root) {
        m_root = nullptr;
    }
}

void GameApplication::GadgetDeleted(Gadget* gadget) {
    if (gadget == m_capture) {
        m_capture = nullptr;
    }
    if (gadget == m_hover) {
        m_hover = nullptr;
    }
    if (gadget == m_root) {
        m_root = nullptr;
    }
    // A modal gadget deleted without being taken off the stack must not stay on it.
    std::erase(m_modal, gadget);
}

void GameApplication::Invalidate(const Rect& rect) {
    if (rect.IsEmpty()) {
        return;
    }
    if (m_drawingPointer) {
        m_pointerResidue.Union(rect);
    } else {
        m_dirty.Union(rect);
    }
}

void GameApplication::Invalidate(const Region& region) {
    if (m_drawingPointer) {
        m_pointerResidue.Union(region);
    } else {
        m_dirty.Union(region);
    }
}

void GameApplication::InvalidateOverlay(const Rect& rect) {
    if (!rect.IsEmpty()) {
        m_overlay.Union(rect);
    }
}

void GameApplication::InvalidateScreen() {
    if (m_offscreen) {
        m_dirty.Union(m_offscreen->Bounds());
    }
}

void GameApplication::Quit() {
    if (!QuitRequested()) {
        SetDisplayActive(false);
        m_state |= kQuitRequested;
    }
}

void GameApplication::SetDisplayActive(bool active) {
    if (active) {
        m_state |= kDisplayActive;
        return;
    }
    m_state &= ~kDisplayActive;
    ReleaseDeviceImages();
    m_windowGone = true;
    m_displayLeft = true;
}

void GameApplication::PushModal(Gadget* gadget) {
    m_modal.push_back(gadget);
}

void GameApplication::PopModal() {
    if (!m_modal.empty()) {
        m_modal.pop_back();
    }
}

void GameApplication::RemoveModal(Gadget* gadget) {
    const auto it = std::find(m_modal.begin(), m_modal.end(), gadget);
    if (it != m_modal.end()) {
        m_modal.erase(it);
    }
}

int GameApplication::WaitTimeout() const {
    const uint32_t now = GetTickCount();
    int timeout = -1;
    auto bound = [&timeout](int ms) { timeout = timeout < 0 ? ms : std::min(timeout, ms); };
    if (!m_dirty.IsEmpty()) {
        // Something is waiting to be painted: paint it, but not faster than
        // the frame cap allows.
        bound(std::max(0, kMinFrameMs - static_cast<int>(now - m_lastFrameStart)));
    }
    if (m_tickSoon) {
        bound(kFollowUpMs);
    }
    if (m_hasDeadline) {
        // A deadline at or before the tick that just ran means the next tick:
        // at least a millisecond away, or the wait would spin until the
        // counter moves on.
        const int due = static_cast<int32_t>(m_deadline - now);
        bound(std::max(due, now == m_lastTimerTick ? 1 : 0));
    }
    if (m_script) {
        const int due = m_script->MsUntilDue(now);
        if (due >= 0) {
            bound(due);
        }
    }
    return timeout;
}

void GameApplication::WaitForWork() {
    if (!m_display || m_windowGone || QuitRequested()) {
        return;
    }
    m_waitFds.clear();
    AppendWaitDescriptors(m_waitFds);
    m_display->Wait(WaitTimeout(), m_waitFds);
    // Work on a descriptor is handled in the next tick; what it changes is
    // looked at by the gadgets in the tick after.
    for (const pollfd& fd : m_waitFds) {
        if (fd.revents != 0) {
            m_descriptorsReady = true;
            break;
        }
    }
}

void GameApplication::FatalError(const char* format, ...) {
    if (format == nullptr) {
        GameApplication* app = g_application;
        if (app != nullptr && !app->m_displayError.empty()) {
            vt2::FatalError("%s", app->m_displayError.c_str());
        }
        vt2::FatalError(nullptr);
    }
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    vt2::FatalError("%s", text);
}

} // namespace vt2
