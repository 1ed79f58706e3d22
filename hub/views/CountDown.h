#pragma once

// A text that counts whole seconds down as "m:ss" (75 seconds read "1:15").
// Set starts it; every tick of the gadget tree brings it nearer to zero, and
// the text changes (and is repainted) only when a second has passed. At zero
// it blinks between "0:00" and "-:--", about a second each, until it is set
// again. Without a time (any negative number) the text is empty and ticks
// cost nothing.

#include "gadgets/StaticText.h"

#include <cstdint>
#include <string>

namespace vt2 {

class CountDown : public StaticText {
public:
    static constexpr const char kTypeName[] = "CountDown";
    // No time: the all-ones value.
    static constexpr int kNoTime = -1;

    explicit CountDown(const char* name);

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || StaticText::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    void Tick(uint32_t elapsedMs) override;

    // Counts down from seconds (negative: no time); the part of a second
    // already gone is forgotten.
    void Set(int seconds);
    // The seconds left, kNoTime when there is no time.
    int Seconds() const { return m_seconds; }

    // The text for a number of seconds: "m:ss", or empty for no time.
    static std::string Format(int seconds);

private:
    void Show(const std::string& text);

    int m_seconds = kNoTime;
    // Milliseconds since the last whole second was counted.
    uint64_t m_elapsed = 0;
};

} // namespace vt2
