// How long the loop sleeps between passes: for good when nothing is due, until
// the earliest deadline asked for, briefly after input, a ready descriptor or
// a change of the tree, and no longer than the frame cap while something
// waits to be painted.

#include "AppFixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace vt2 {
namespace {

// An application that also waits on a pipe of its own.
class PipeApp : public test::TestApp {
public:
    PipeApp() { EXPECT_EQ(::pipe(m_pipe), 0); }
    ~PipeApp() override {
        ::close(m_pipe[0]);
        ::close(m_pipe[1]);
    }
    void AppendWaitDescriptors(std::vector<pollfd>& fds) override { fds.push_back({m_pipe[0], POLLIN, 0}); }
    void Poke() { ASSERT_EQ(::write(m_pipe[1], "x", 1), 1); }

private:
    int m_pipe[2] = {-1, -1};
};

class WaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.Initialise();
        Tick(1); // the first frame is painted and the start-up changes are seen
        ASSERT_EQ(app.WaitTimeout(), -1);
    }
    // Lets ms pass and runs one pass of the loop.
    void Tick(uint32_t ms) {
        clock.Advance(ms);
        app.Pass();
    }

    test::ManualClock clock;
    PipeApp app;
};

TEST_F(WaitTest, NothingDueSleepsForGoodAndTheEarliestDeadlineCounts) {
    GameApplication::WakeIn(300);
    EXPECT_EQ(app.WaitTimeout(), 300);
    GameApplication::WakeIn(500); // later: merged away
    EXPECT_EQ(app.WaitTimeout(), 300);
    GameApplication::WakeAt(clock.Now() + 120);
    EXPECT_EQ(app.WaitTimeout(), 120);
    uint32_t due = 0;
    ASSERT_TRUE(app.NextDeadline(&due));
    EXPECT_EQ(due, clock.Now() + 120);

    Tick(119); // not yet: the rest of the wait
    EXPECT_EQ(app.WaitTimeout(), 1);
    Tick(1); // reached: used up, and nobody asked again
    EXPECT_FALSE(app.NextDeadline(nullptr));
    EXPECT_EQ(app.WaitTimeout(), -1);

    // A time that has already come means the next tick, a millisecond on, not a spin.
    GameApplication::WakeAt(clock.Now() - 5);
    EXPECT_EQ(app.WaitTimeout(), 1);
    Tick(1);
    EXPECT_EQ(app.WaitTimeout(), -1);
}

TEST_F(WaitTest, InputATreeChangeOrAReadyDescriptorBringOneMorePassSoon) {
    app.Push(EventKind::MouseMove, 5, 5);
    app.Pass(); // the same millisecond: no tick yet
    EXPECT_EQ(app.WaitTimeout(), GameApplication::kFollowUpMs);
    Tick(1);
    EXPECT_EQ(app.WaitTimeout(), -1);

    auto* probe = test::Place(app.Root(), 10, 10, 20, 20, "probe", nullptr);
    app.FrameStep();
    EXPECT_EQ(app.WaitTimeout(), GameApplication::kFollowUpMs);
    Tick(1);
    EXPECT_EQ(app.WaitTimeout(), -1);

    app.Poke();
    app.WaitForWork(); // returns at once: the pipe is readable
    Tick(1);           // the tick that reads it...
    EXPECT_EQ(app.WaitTimeout(), GameApplication::kFollowUpMs);
    Tick(1); // ...and the one in which the gadgets see what that changed
    EXPECT_EQ(app.WaitTimeout(), -1);
    (void)probe;
}

TEST_F(WaitTest, SomethingToPaintWaitsNoLongerThanTheFrameCap) {
    clock.Advance(3); // since the last frame
    app.Invalidate(Rect{0, 0, 10, 10});
    EXPECT_EQ(app.WaitTimeout(), GameApplication::kMinFrameMs - 3); // the frame started 3 ms ago
    GameApplication::WakeIn(2);
    EXPECT_EQ(app.WaitTimeout(), 2);
    Tick(GameApplication::kMinFrameMs);
    EXPECT_EQ(app.WaitTimeout(), -1);
}

} // namespace
} // namespace vt2
