#pragma once

#include <cstdint>
#include <functional>

namespace vt2 {

// Milliseconds on a steady clock, wrapping at 2^32 like the old system tick
// counter. Code that compares tick values subtracts them as uint32_t.
uint32_t GetTickCount();

// Blocks the calling thread for about ms milliseconds.
void SleepMs(uint32_t ms);

// Tests replace the clock to drive time-outs without waiting; an empty function
// restores the real clock.
void SetTickSource(std::function<uint32_t()> source);

// Tests replace SleepMs to watch a bounded wait without spending its time; an
// empty function restores the real sleep.
void SetSleepHook(std::function<void(uint32_t ms)> hook);

} // namespace vt2
