/*
 * Supplies the program's millisecond tick and its sleep. Each one goes through a replaceable
 * function when one is set, and otherwise uses the steady clock or a plain thread sleep.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace vt2 {

namespace {
// The function-local statics are built on first use, so a hook can be set or read even from
// another static object's constructor.
std::function<uint32_t()>& Source() {
    static std::function<uint32_t()> source;
    return source;
}
std::function<void(uint32_t)>& SleepHook() {
    static std::function<void(uint32_t)> hook;
    return hook;
}
} // namespace

uint32_t GetTickCount() {
    if (auto& source = Source()) {
        return source();
    }
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SleepMs(uint32_t ms) {
    if (auto& hook = SleepHook()) {
        hook(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetTickSource(std::function<uint32_t()> source) {
    Source() = std::move(source);
}

void SetSleepHook(std::function<void(uint32_t ms)> hook) {
    SleepHook() = std::move(hook);
}

} // namespace vt2
