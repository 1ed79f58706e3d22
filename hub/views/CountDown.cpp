#include "hub/views/CountDown.h"

#include "framework/GameApplication.h"

#include <cstdio>

namespace vt2 {

CountDown::CountDown(const char* name) : StaticText(name, "") {}

std::string CountDown::Format(int seconds) {
    if (seconds < 0) {
        return std::string();
    }
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

void CountDown::Set(int seconds) {
    m_seconds = seconds < 0 ? kNoTime : seconds;
    m_elapsed = 0;
    Show(Format(m_seconds));
}

void CountDown::Tick(uint32_t elapsedMs) {
    StaticText::Tick(elapsedMs);
    if (m_seconds < 0) {
        return;
    }
    m_elapsed += elapsedMs;
    if (m_elapsed > 1000) {
        if (m_seconds > 0) {
            // A long stall counts every second that went by, but never below zero.
            const uint64_t whole = m_elapsed / 1000;
            m_seconds = whole >= static_cast<uint64_t>(m_seconds) ? 0 : m_seconds - static_cast<int>(whole);
            m_elapsed %= 1000;
            Show(Format(m_seconds));
        } else if (m_elapsed >= 2001) {
            m_elapsed = 0;
            Show("0:00");
        } else if (m_elapsed - elapsedMs <= 1000) {
            Show("-:--");
        }
    }
    // The loop sleeps between changes: ask for the tick of the next one (the
    // next whole second, or at zero the other half of the blink).
    GameApplication::WakeIn(static_cast<uint32_t>((m_elapsed <= 1000 ? 1001 : 2001) - m_elapsed));
}

void CountDown::Show(const std::string& text) {
    // Most ticks change nothing; only a new text is repainted.
    if (text != Text()) {
        SetText(text.c_str());
    }
}

} // namespace vt2
