/*
 * The parts of a display shared by every backend: opening and closing the window, Present's copy
 * into the front surface, the one event queue that Pump fills, and waiting. Backends supply
 * DoOpen, DoClose and Show, and may replace Pump and DoWait. CreateDisplayBackend picks the
 * backend by the VT2_VIDEO variable.
 */
#include "device/Display.h"

#include "platform/Text.h"

#include <cerrno>
#include <cstdlib>

namespace vt2 {

DisplayBackend::~DisplayBackend() = default;

void WindowedFrameSize(int* width, int* height) {
    // 320 x 400 becomes 320 x 240; a request 640 wide, say 640 x 350, becomes 640 x 480 whatever
    // its height.
    if (*width == 320 && (*height == 200 || *height == 400 || *height == 480)) {
        *height = 240;
    } else if (*width == 640) {
        *height = 480;
    }
}

bool DisplayBackend::OpenWindow(const std::string& title, int width, int height, bool windowed) {
    CloseWindow();
    // A window the program places pixel for pixel keeps the size it asked for.
    if (windowed && !m_placement.unscaled) {
        WindowedFrameSize(&width, &height);
    }
    // The surface is made before DoOpen, so running out of memory opens nothing; it becomes the
    // front only when DoOpen succeeds.
    auto front = CreateDisplaySurface(width, height);
    if (!front) {
        SetError("Out of memory");
        return false;
    }
    m_windowed = windowed;
    if (!DoOpen(title, width, height, windowed)) {
        return false;
    }
    m_front = std::move(front);
    return true;
}

void DisplayBackend::CloseWindow() {
    if (m_front) {
        DoClose();
        m_front.reset();
    }
    // Input meant for the window that went away must not reach the next one.
    m_queue.clear();
    m_pointerSeen = false;
}

void DisplayBackend::Present(const Surface& frame, const Region& area) {
    if (!m_front) {
        return;
    }
    Region clipped = area;
    // Clipping to both surfaces keeps every CopyRect inside each of them.
    clipped.Intersect(m_front->Bounds().Intersect(frame.Bounds()));
    if (clipped.IsEmpty()) {
        return;
    }
    // The frame's palette is passed on when it differs, so the front shows its indices in the same
    // colours.
    if (frame.GetPalette() && m_front->GetPalette() != frame.GetPalette()) {
        m_front->SetPalette(frame.GetPalette());
    }
    clipped.ForEach([&](const Rect& r) { CopyRect(frame, r, *m_front, r.left, r.top); });
    ++m_stats.presents;
    m_stats.presentedPixels += static_cast<uint64_t>(clipped.Area());
    Show(clipped.Rects());
}

bool DisplayBackend::NextEvent(InputEvent* event) {
    if (m_queue.empty()) {
        // Pump runs only when the queue is empty, so queued and pushed events come out before
        // newer native ones.
        Pump();
    }
    if (m_queue.empty()) {
        return false;
    }
    *event = m_queue.front();
    m_queue.pop_front();
    // Any pointer event taken from the queue counts as the pointer being seen, which the default
    // PointerInWindow reports.
    if (event->IsPointer()) {
        m_pointerSeen = true;
    }
    return true;
}

bool DisplayBackend::HasPendingEvent() {
    if (m_queue.empty()) {
        Pump();
    }
    return !m_queue.empty();
}

void DisplayBackend::PushEvent(const InputEvent& event) {
    m_queue.push_back(event);
}

void DisplayBackend::Wait(int timeoutMs, std::vector<pollfd>& fds) {
    for (pollfd& fd : fds) {
        // Cleared first, so a return because an event is pending leaves no descriptor marked
        // ready.
        fd.revents = 0;
    }
    if (HasPendingEvent()) {
        return;
    }
    if (timeoutMs != 0) {
        ++m_stats.waits;
    }
    DoWait(timeoutMs, fds);
}

void DisplayBackend::DoWait(int timeoutMs, std::vector<pollfd>& fds) {
    WaitForDescriptors(fds, timeoutMs);
}

void WaitForDescriptors(std::vector<pollfd>& fds, int timeoutMs) {
    if (timeoutMs < 0) {
        timeoutMs = -1;
    }
    // With nothing to watch and no time to wait, poll is not called at all.
    if (fds.empty() && timeoutMs == 0) {
        return;
    }
    // An interrupted wait simply ends early; the caller's loop looks again.
    (void)::poll(fds.data(), static_cast<nfds_t>(fds.size()), timeoutMs);
}

std::unique_ptr<DisplayBackend> CreateDisplayBackend(std::string* error) {
    const char* choice = std::getenv("VT2_VIDEO");
    // Case does not matter, so "Headless" selects headless; unset or empty means sdl.
    const std::string name = choice != nullptr && *choice != '\0' ? ToLowerAscii(choice) : "sdl";
    if (name == "headless") {
        return CreateHeadlessDisplay();
    }
    if (name == "sdl") {
        return CreateSdlDisplay(error);
    }
    if (error != nullptr) {
        *error = "Unknown video backend '" + name + "' in VT2_VIDEO (use sdl or headless)";
    }
    return nullptr;
}

} // namespace vt2
