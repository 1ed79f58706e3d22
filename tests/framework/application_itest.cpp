#include "AppFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::Place;
using test::Probe;

// Ticks a while with its window, gives the display up, keeps ticking without
// it, takes it back and quits once the window is there again.
class GivingUpApp : public test::TestApp {
public:
    void Tick(uint32_t elapsedMs) override {
        GameApplication::Tick(elapsedMs);
        WakeIn(1); // every tick it can get: the loop would sleep for good otherwise
        const bool window = Display()->IsWindowOpen();
        switch (phase) {
        case 0:
            if (++ticksWithWindow >= 3) {
                phase = 1;
                SetDisplayActive(false);
            }
            break;
        case 1:
            if (!window) {
                ++ticksWithoutWindow;
                msWithoutWindow += elapsedMs;
            }
            if (ticksWithoutWindow >= 4) {
                phase = 2;
                presentsBefore = Display()->Stats().presents;
                SetDisplayActive(true);
            }
            break;
        default:
            // Back with a window, and it has shown a frame.
            if (window && Display()->Stats().presents > presentsBefore) {
                Quit();
            }
            break;
        }
    }
    void LeaveDisplay() override {
        ++leaves;
        GameApplication::LeaveDisplay();
    }
    void EnterDisplay() override {
        ++enters;
        GameApplication::EnterDisplay();
    }
    void AppendWaitDescriptors(std::vector<pollfd>&) override { ++waitHooks; }

    int phase = 0;
    uint64_t presentsBefore = 0;
    int ticksWithWindow = 0;
    int ticksWithoutWindow = 0;
    uint32_t msWithoutWindow = 0;
    int leaves = 0;
    int enters = 0;
    int waitHooks = 0;
};

TEST(InactiveWaitTest, KeepsTickingWithoutAWindowAndComesBackToPaint) {
    std::vector<std::string> log;
    GivingUpApp app;
    app.Initialise();
    auto* probe = Place(app.Root(), 0, 0, 200, 150, "probe", &log);
    app.MainLoop();

    EXPECT_EQ(app.leaves, 1);
    EXPECT_EQ(app.enters, 1);
    EXPECT_EQ(app.ticksWithoutWindow, 4);
    // The inactive wait sleeps between its ticks instead of spinning.
    EXPECT_GE(app.msWithoutWindow, 4u * 20u);
    EXPECT_GT(app.waitHooks, 4);
    EXPECT_TRUE(app.QuitRequested());
    EXPECT_FALSE(app.Display()->IsWindowOpen());
    // Painted once with the first window and again, whole, with the second.
    EXPECT_EQ(std::count(log.begin(), log.end(), "probe draw"), 2);
    EXPECT_EQ(app.Root(), probe->Parent());
}

TEST(DisplayWaitTest, ADescriptorThatBecomesReadyEndsTheWait) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    auto display = CreateHeadlessDisplay();
    std::vector<pollfd> wait{{fds[0], POLLIN, 0}};
    ASSERT_EQ(::write(fds[1], "x", 1), 1);
    // Ten minutes if the descriptor were not looked at; the test would time out.
    display->Wait(600000, wait);
    EXPECT_EQ(wait[0].revents & POLLIN, POLLIN);
    ::close(fds[0]);
    ::close(fds[1]);
}

} // namespace
} // namespace vt2
