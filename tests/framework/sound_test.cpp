/*
 * Checks the sound module through the SoundFixture. Its Audio() back end records the mixed frames
 * when a test renders them, and Frames compares a stretch of that recording with expected left and
 * right values. Play looks a sound up in the fixture's archive by name and returns a handle, or
 * zero. Each test renders frames to move playback on. The cases cover overlapping plays and the
 * shared pool of extra handles, keeping decoded sounds until shutdown, control through a handle,
 * and what happens with no device or after shutdown.
 */
#include "tests/framework/SoundFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace vt2 {
namespace {

using test::ConstantWav;
using test::Frames;
using test::RampWav;

// Frames in a tenth of a second at the mixing rate; the click sound below lasts exactly this long.
constexpr uint32_t kTenthSecond = kAudioRate / 10;

class SoundTest : public test::SoundFixture {};

TEST_F(SoundTest, QuickRepeatedPlaysOverlapInsteadOfRestarting) {
    AddSound("click.wav", ConstantWav(kTenthSecond, 1000, 1000));
    const SoundHandle first = Play("click.wav", 127, 64, 1, 0);
    ASSERT_NE(first, 0u);
    Audio().Render(441);
    const SoundHandle second = Play("click.wav", 127, 64, 1, 0);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    // The first play started 441 frames before the second. So the recording holds 441 frames of
    // the first alone at 1000, then both summed to 2000 until the first ends at kTenthSecond, then
    // the second alone for its last 441 frames, then silence.
    Audio().Render(2 * kTenthSecond);
    EXPECT_TRUE(Frames(Audio(), 0, 441, 1000, 1000));
    EXPECT_TRUE(Frames(Audio(), 441, kTenthSecond - 441, 2000, 2000));
    EXPECT_TRUE(Frames(Audio(), kTenthSecond, 441, 1000, 1000));
    EXPECT_TRUE(Frames(Audio(), kTenthSecond + 441, kTenthSecond - 441, 0, 0));
}

TEST_F(SoundTest, TheSixtyFifthOverlappingPlayGetsNoHandle) {
    AddSound("hum.wav", ConstantWav(100, 10, 10));
    AddSound("beep.wav", ConstantWav(100, 10, 10));
    std::set<SoundHandle> handles;
    for (int i = 0; i < 1 + kSoundExtraHandles; ++i) { // the sound's own handle, then the pool
        handles.insert(Play("hum.wav", 127, 64, 0, 0));
    }
    // Every play up to that count gets its own non-zero handle, so the set holds one entry per
    // play.
    EXPECT_EQ(handles.size(), 1u + kSoundExtraHandles);
    EXPECT_EQ(handles.count(0), 0u);
    EXPECT_EQ(Play("hum.wav", 127, 64, 0, 0), 0u);
    // The pool is shared by all sounds; another sound still has its own handle.
    EXPECT_NE(Play("beep.wav", 127, 64, 0, 0), 0u);
    EXPECT_EQ(Play("beep.wav", 127, 64, 0, 0), 0u);
    // Each voice adds its constant sample value of 10, so the recorded level counts the voices
    // being mixed.
    Audio().Render(10);
    EXPECT_TRUE(Frames(Audio(), 0, 10, 660, 660)); // 66 voices summed
    // Stopping one overlapping play frees its slot for the next.
    Stop(*handles.rbegin());
    EXPECT_NE(Play("beep.wav", 127, 64, 0, 0), 0u);
}

TEST_F(SoundTest, FinishedPlaysGiveTheirHandlesBack) {
    AddSound("tick.wav", ConstantWav(10, 1, 1));
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 1 + kSoundExtraHandles; ++i) {
            ASSERT_NE(Play("tick.wav", 127, 64, 1, 0), 0u) << "round " << round << " play " << i;
        }
        EXPECT_EQ(Play("tick.wav", 127, 64, 1, 0), 0u);
        // Each play lasts ten frames, so rendering ten frames ends them all. The next round
        // getting handles again shows that finished plays give theirs back to the pool.
        Audio().Render(10);
    }
}

TEST_F(SoundTest, ASoundIsReadOnceAndKeptUntilShutdown) {
    AddSound("alert.wav", ConstantWav(100, 1000, 1000));
    ASSERT_NE(Play("alert.wav", 127, 64, 1, 0), 0u);
    Audio().Render(100);
    // Replacing the archive file does not change what plays: the sound decoded on first use is
    // kept, so all 200 frames are still at 1000.
    AddSound("alert.wav", ConstantWav(100, 2000, 2000));
    ASSERT_NE(Play("alert.wav", 127, 64, 1, 0), 0u);
    Audio().Render(100);
    EXPECT_TRUE(Frames(Audio(), 0, 200, 1000, 1000));

    ASSERT_TRUE(SoundStartup(true, false, false)); // shuts down first, forgetting every sound
    ASSERT_NE(Play("alert.wav", 127, 64, 1, 0), 0u);
    Audio().Render(100);
    EXPECT_TRUE(Frames(Audio(), 0, 100, 2000, 2000));
}

TEST_F(SoundTest, MissingOrBrokenSoundsPlayNothingAndAreNotKept) {
    AddSound("broken.wav", std::vector<uint8_t>{'R', 'I', 'F', 'F', 1, 2, 3});
    EXPECT_EQ(Play("missing.wav", 127, 64, 1, 0), 0u);
    EXPECT_EQ(Play("", 127, 64, 1, 0), 0u);
    EXPECT_EQ(Play("broken.wav", 127, 64, 1, 0), 0u);
    AddSound("broken.wav", ConstantWav(100, 5, 5));
    // The failed read was not kept, so valid contents added under the same name now play.
    EXPECT_NE(Play("broken.wav", 127, 64, 1, 0), 0u);
}

TEST_F(SoundTest, PositionVolumeAndStopActOnAPlayingSound) {
    AddSound("ramp.wav", RampWav(kTenthSecond));
    const SoundHandle h = Play("ramp.wav", 127, 64, 1, 20);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(IsPlaying(h));
    EXPECT_EQ(Position(h), 20);
    Audio().Render(1);
    EXPECT_TRUE(Frames(Audio(), 0, 1, 441, 441));
    SetPosition(h, 50);
    EXPECT_EQ(Position(h), 50);
    Audio().Render(441);
    // Rendering 441 frames moved the position from 50 to 70, so 441 frames advance it by 20.
    EXPECT_EQ(Position(h), 70);
    SetVolume(h, 0, 64);
    Audio().Render(10);
    EXPECT_TRUE(Frames(Audio(), 442, 10, 0, 0));
    // Stop returns the position the play had reached. Afterwards the handle reports nothing
    // playing and position zero.
    EXPECT_EQ(Stop(h), 70);
    EXPECT_FALSE(IsPlaying(h));
    EXPECT_EQ(Position(h), 0);
}

TEST_F(SoundTest, ServiceReachesTheBackEnd) {
    Service();
    Service();
    EXPECT_EQ(Audio().ServeCount(), 2);
}

TEST_F(SoundTest, WithoutADeviceEveryCallIsSilent) {
    AddSound("click.wav", ConstantWav(100, 5, 5));
    // A factory that yields no back end makes start-up fail; every call after that returns zero or
    // false and does nothing.
    SetAudioBackendFactory([] { return std::unique_ptr<AudioBackend>(); });
    EXPECT_FALSE(SoundStartup(true, false, false));
    EXPECT_FALSE(SoundOn());
    EXPECT_EQ(Play("click.wav", 127, 64, 1, 0), 0u);
    EXPECT_FALSE(IsPlaying(1));
    EXPECT_EQ(Position(1), 0);
    EXPECT_EQ(Stop(1), 0);
    SetVolume(1, 127, 64);
    SetPosition(1, 10);
    Service();

    // Asking for no sound never opens a device, however good it is.
    bool opened = false;
    SetAudioBackendFactory([&opened] {
        opened = true;
        return std::make_unique<RecordingAudio>();
    });
    // With the first argument false, start-up never invokes the factory.
    EXPECT_FALSE(SoundStartup(false, false, false));
    EXPECT_FALSE(opened);
    EXPECT_EQ(Play("click.wav", 127, 64, 1, 0), 0u);
}

TEST_F(SoundTest, ShutdownStopsEverything) {
    AddSound("click.wav", ConstantWav(100, 5, 5));
    const SoundHandle h = Play("click.wav", 127, 64, 0, 0);
    ASSERT_NE(h, 0u);
    SoundShutdown();
    EXPECT_FALSE(SoundOn());
    EXPECT_FALSE(IsPlaying(h));
    EXPECT_EQ(Play("click.wav", 127, 64, 1, 0), 0u);

    // A handle kept from before does not reach a sound of the next start-up.
    ASSERT_TRUE(SoundStartup(true, false, false));
    const SoundHandle next = Play("click.wav", 127, 64, 0, 0);
    ASSERT_NE(next, 0u);
    // The old handle neither reports the new play nor stops it.
    EXPECT_FALSE(IsPlaying(h));
    Stop(h);
    EXPECT_TRUE(IsPlaying(next));
}

} // namespace
} // namespace vt2
