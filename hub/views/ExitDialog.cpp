#include "hub/views/ExitDialog.h"

#include "framework/Draw.h"
#include "framework/Font.h"

namespace vt2 {

namespace {

constexpr Colour kFace{156, 154, 156};
constexpr Colour kLight{230, 230, 230};
constexpr Colour kDark{70, 70, 70};

void DrawButtonBox(const Rect& r, const char* label, bool pressed) {
    SetColor(kFace);
    FillRect(r.left, r.top, r.right, r.bottom);
    Bevel(r.left, r.top, r.right, r.bottom, pressed ? kDark : kLight, pressed ? kLight : kDark, 2);
    Font(7).Use();
    const int w = TextWidth(label);
    SetColor(0, 0, 0);
    const int shift = pressed ? 1 : 0;
    DrawText(r.left + (r.Width() - w) / 2 + shift, r.top + (r.Height() - FontHeight()) / 2 + shift, label);
}

} // namespace

std::vector<std::string> WrapText(const std::string& text, int width) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string paragraph = text.substr(start, end - start);
        std::string line;
        size_t at = 0;
        while (at < paragraph.size()) {
            size_t space = paragraph.find(' ', at);
            if (space == std::string::npos) {
                space = paragraph.size();
            }
            const std::string word = paragraph.substr(at, space - at);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && TextWidth(candidate) > width) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
            at = space + 1;
        }
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

ExitDialog::ExitDialog(std::string message, bool safe, std::function<void(bool)> onClose)
    : Gadget("exit"), m_message(std::move(message)), m_safe(safe), m_onClose(std::move(onClose)) {}

Rect ExitDialog::OkayRect() const {
    return m_safe ? Rect{199, 159, 299, 179} : Rect{1, 159, 101, 179};
}

Rect ExitDialog::CancelRect() const {
    return m_safe ? Rect{0, 0, 0, 0} : Rect{199, 159, 299, 179};
}

void ExitDialog::Draw(const Rect& clip) {
    SetColor(0, 0, 0);
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    SetColor(255, 255, 255);
    FrameRect(0, 0, Width(), Height());
    Font(8).Use();
    int y = 1;
    for (const auto& line : WrapText(m_message, 298)) {
        DrawText(1, y, line);
        y += FontHeight();
    }
    DrawButtonBox(OkayRect(), m_safe ? "Exit" : "Exit Anyway", m_pressed == 1);
    if (!m_safe) {
        DrawButtonBox(CancelRect(), "Cancel", m_pressed == 2);
    }
}

void ExitDialog::MouseDown(int x, int y, int buttons) {
    if ((buttons & 1) == 0) {
        return;
    }
    if (OkayRect().Contains(x, y)) {
        m_pressed = 1;
    } else if (!m_safe && CancelRect().Contains(x, y)) {
        m_pressed = 2;
    } else {
        m_dragging = true;
        m_grabX = x;
        m_grabY = y;
        return;
    }
    Invalidate(false);
}

void ExitDialog::MouseMove(int x, int y) {
    if (m_dragging) {
        MoveTo(X() + x - m_grabX, Y() + y - m_grabY);
    }
}

void ExitDialog::MouseUp(int x, int y, int /*buttons*/) {
    m_dragging = false;
    const int pressed = m_pressed;
    m_pressed = 0;
    if (pressed == 0) {
        return;
    }
    Invalidate(false);
    const bool confirmed = pressed == 1 && OkayRect().Contains(x, y);
    const bool cancelled = pressed == 2 && CancelRect().Contains(x, y);
    if ((confirmed || cancelled) && m_onClose) {
        // The handler may destroy this dialog; it stays alive until the next tick.
        m_onClose(confirmed);
    }
}

} // namespace vt2
