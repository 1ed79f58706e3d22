/*
 * Tests ApplicationSound, which keeps a list of music tracks, the music and effects settings, and
 * a timer for servicing the sound back end. The fixture writes three one-second WAV tracks, each
 * with a constant left-channel level of its own (1000, 2000 and 3000), so the recording back end's
 * last frame shows which track is heard. Tests render audio through Audio().Render and then check
 * track positions, playing state, heard levels and serve counts. The last tests run a TestApp with
 * a manual clock, to show that the application's pass services sound only while something plays.
 */
#include "AppFixture.h"

#include "framework/ApplicationSound.h"
#include "tests/framework/SoundFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace vt2 {
namespace {

using test::ConstantWav;
using test::Frames;

class ApplicationSoundTest : public test::SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        // Each track a steady tone of its own, so the recording tells them apart.
        for (int i = 0; i < 3; ++i) {
            const std::string name = "track" + std::to_string(i) + ".wav";
            // kAudioRate frames at level 1000 * (i + 1) on the left and 0 on the right: track 0
            // gives 1000, track 2 gives 3000.
            AddSound(name, ConstantWav(kAudioRate, static_cast<int16_t>(1000 * (i + 1)), 0));
            m_sound.AddTrack(name);
        }
        // A fresh ApplicationSound starts with music unavailable, as the next test checks, and
        // then no track gets a handle.
        m_sound.SetMusicAvailable(true);
    }

    // The left channel of the last rendered frame: which track is audible.
    int Heard() const { return m_audio->Recording().empty() ? 0 : m_audio->Recording().end()[-2]; }

    ApplicationSound m_sound;
};

TEST_F(ApplicationSoundTest, StartsWithEffectsOffAndMusicOnAtFullVolume) {
    // A separate object, so the defaults are not affected by the fixture's SetUp.
    ApplicationSound fresh;
    EXPECT_TRUE(fresh.SoundAvailable());
    EXPECT_FALSE(fresh.MusicAvailable());
    EXPECT_TRUE(fresh.MusicEnabled());
    EXPECT_FALSE(fresh.EffectsEnabled());
    EXPECT_EQ(fresh.MusicVolume(), 127);
    EXPECT_EQ(fresh.EffectsVolume(), 127);
    EXPECT_EQ(fresh.CurrentTrack(), -1);
    EXPECT_EQ(fresh.MusicHandle(), 0u);
}

TEST_F(ApplicationSoundTest, PlayMusicWithoutTracksPlaysNothing) {
    ApplicationSound empty;
    empty.SetMusicAvailable(true);
    empty.PlayMusic(-1, true);
    EXPECT_EQ(empty.CurrentTrack(), -1);
    EXPECT_EQ(empty.MusicHandle(), 0u);
    // Excluding every track from the random choice leaves nothing to choose either.
    m_sound.SetRandomExcludedTracks(3);
    m_sound.PlayMusic(-1, true);
    EXPECT_EQ(m_sound.CurrentTrack(), -1);
    EXPECT_EQ(m_sound.MusicHandle(), 0u);
}

TEST_F(ApplicationSoundTest, PlayMusicMinusOneReplaysTheCurrentTrack) {
    m_sound.PlayMusic(1, true);
    ASSERT_EQ(m_sound.CurrentTrack(), 1);
    Audio().Render(kAudioRate / 2);
    // Half a second of frames reads back as 500, so positions are in milliseconds.
    ASSERT_EQ(Position(m_sound.MusicHandle()), 500);
    // With a current track, -1 restarts that track from 0 instead of choosing one.
    m_sound.PlayMusic(-1, true);
    EXPECT_EQ(m_sound.CurrentTrack(), 1);
    EXPECT_TRUE(IsPlaying(m_sound.MusicHandle()));
    EXPECT_EQ(Position(m_sound.MusicHandle()), 0);
    Audio().Render(1);
    EXPECT_EQ(Heard(), 2000);
}

TEST_F(ApplicationSoundTest, AnotherIndexSwitchesTracksOnlyWhenValidAndNew) {
    m_sound.PlayMusic(0, true);
    Audio().Render(kAudioRate / 10);
    const SoundHandle first = m_sound.MusicHandle();
    // 0 is already playing, 3 and 99 are past the three tracks, and -2 is negative without being
    // -1: none of them changes or restarts the music.
    for (int ignored : {0, 3, -2, 99}) {
        m_sound.PlayMusic(ignored, true);
        EXPECT_EQ(m_sound.CurrentTrack(), 0) << ignored;
        EXPECT_EQ(m_sound.MusicHandle(), first) << ignored;
    }
    EXPECT_EQ(Position(first), 100); // never restarted
    m_sound.PlayMusic(2, true);
    EXPECT_EQ(m_sound.CurrentTrack(), 2);
    EXPECT_FALSE(IsPlaying(first));
    Audio().Render(10);
    // The ten frames rendered after the first kAudioRate / 10 carry track 2's level of 3000.
    EXPECT_TRUE(Frames(Audio(), kAudioRate / 10, 10, 3000, 0));
}

TEST_F(ApplicationSoundTest, ARandomTrackIsChosenAmongAllButTheExcludedOnes) {
    // In these cases excluding n leaves out the n highest indices, and -1 excludes nothing.
    const std::pair<int, std::set<int>> cases[] = {
        {0, {0, 1, 2}}, {1, {0, 1}}, {2, {0}}, {-1, {0, 1, 2}}, // a negative count excludes nothing
    };
    for (const auto& [excluded, expected] : cases) {
        std::set<int> chosen;
        // A fresh object per seed, so each choice depends only on the seed and the exclusion.
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            ApplicationSound a;
            a.AddTrack("track0.wav");
            a.AddTrack("track1.wav");
            a.AddTrack("track2.wav");
            a.SetRandomExcludedTracks(excluded);
            a.SeedRandom(seed);
            a.PlayMusic(-1, false);
            chosen.insert(a.CurrentTrack());
        }
        EXPECT_EQ(chosen, expected) << excluded;
    }
}

TEST_F(ApplicationSoundTest, MusicSoundsOnlyWithSoundMusicAndAvailabilityAllOn) {
    struct Case {
        bool sound, available, enabled;
    };
    // The first case has everything on, and each other case turns exactly one condition off. The
    // track is recorded as current even when no handle is made.
    const Case cases[] = {{true, true, true}, {false, true, true}, {true, false, true}, {true, true, false}};
    for (const Case& c : cases) {
        ApplicationSound a;
        a.AddTrack("track0.wav");
        a.SetSoundAvailable(c.sound);
        a.SetMusicAvailable(c.available);
        if (!c.enabled) {
            a.SetMusicEnabled(false);
        }
        a.PlayMusic(0, true);
        EXPECT_EQ(a.CurrentTrack(), 0);
        EXPECT_EQ(a.MusicHandle() != 0, c.sound && c.available && c.enabled)
            << c.sound << c.available << c.enabled;
        // Stopped so that a looping track from one case does not go on into the next.
        a.StopMusic();
    }
}

TEST_F(ApplicationSoundTest, DisablingMusicStopsItAndEnablingPlaysTheCurrentTrackAgain) {
    m_sound.PlayMusic(2, false);
    const SoundHandle h = m_sound.MusicHandle();
    m_sound.SetMusicEnabled(false);
    EXPECT_FALSE(m_sound.MusicEnabled());
    EXPECT_FALSE(IsPlaying(h));
    EXPECT_EQ(m_sound.MusicHandle(), 0u);
    // While disabled, PlayMusic still records the request, and enabling music later plays it with
    // that request's loop flag.
    m_sound.PlayMusic(-1, false); // disabled: nothing plays
    EXPECT_EQ(m_sound.MusicHandle(), 0u);

    // Enabling plays as the last request asked: once.
    m_sound.SetMusicEnabled(true);
    EXPECT_EQ(m_sound.CurrentTrack(), 2);
    ASSERT_TRUE(IsPlaying(m_sound.MusicHandle()));
    // One and a half seconds passes the end of the non-looping one-second track.
    Audio().Render(kAudioRate * 3 / 2); // the track is one second long
    EXPECT_FALSE(IsPlaying(m_sound.MusicHandle()));

    m_sound.SetMusicEnabled(false);
    // Looping is asked for while music is disabled, so after three seconds of rendering track 2 is
    // still heard.
    m_sound.PlayMusic(-1, true);
    m_sound.SetMusicEnabled(true);
    Audio().Render(kAudioRate * 3);
    EXPECT_TRUE(IsPlaying(m_sound.MusicHandle()));
    EXPECT_EQ(Heard(), 3000);
}

TEST_F(ApplicationSoundTest, MusicVolumeAppliesAtOnceAndNegativeMeansSilent) {
    m_sound.PlayMusic(0, true);
    // A negative volume is stored as 0.
    m_sound.SetMusicVolume(-5);
    EXPECT_EQ(m_sound.MusicVolume(), 0);
    Audio().Render(1);
    EXPECT_EQ(Heard(), 0);
    m_sound.SetMusicVolume(64);
    EXPECT_EQ(m_sound.MusicVolume(), 64);
    Audio().Render(1);
    // Volume 64 scales by 64 * 32768 / 127 = 16512 in Q15, so 1000 * 16512 >> 15 gives 503. Track
    // 1 below gives 1007.
    EXPECT_EQ(Heard(), 1000 * (64 * 32768 / 127) >> 15);
    // The next track starts at the stored volume.
    m_sound.PlayMusic(1, true);
    Audio().Render(1);
    EXPECT_EQ(Heard(), 2000 * (64 * 32768 / 127) >> 15);
}

TEST_F(ApplicationSoundTest, EffectsPlayOnceAtTheEffectsVolumeWhenEnabled) {
    AddSound("click.wav", ConstantWav(100, 16384, 16384));
    // 0 here because effects start disabled, not because the sound is missing.
    EXPECT_EQ(m_sound.PlaySound("click.wav"), 0u); // effects start disabled
    m_sound.SetEffectsEnabled(true);
    m_sound.SetEffectsVolume(64);
    EXPECT_EQ(m_sound.PlaySound(nullptr), 0u);
    const SoundHandle h = m_sound.PlaySound("click.wav", 0);
    ASSERT_NE(h, 0u);
    Audio().Render(200);
    // 16384 at volume 64 gives 16384 * 16512 >> 15 = 8256 for 100 frames, then silence, because
    // the effect plays once.
    EXPECT_TRUE(Frames(Audio(), 0, 100, 8256, 8256));
    EXPECT_TRUE(Frames(Audio(), 100, 100, 0, 0));
    EXPECT_FALSE(IsPlaying(h));
}

TEST_F(ApplicationSoundTest, EffectSettingsAreKeptOnlyWhileSoundIsAvailable) {
    // While sound is unavailable, the effect setters leave the getters at their defaults.
    m_sound.SetSoundAvailable(false);
    m_sound.SetEffectsEnabled(true);
    m_sound.SetEffectsVolume(10);
    EXPECT_FALSE(m_sound.EffectsEnabled());
    EXPECT_EQ(m_sound.EffectsVolume(), 127);
    m_sound.SetMusicVolume(10); // music volume is kept regardless
    EXPECT_EQ(m_sound.MusicVolume(), 10);
}

TEST_F(ApplicationSoundTest, TickServicesSoundOnceMoreThanAThirdOfASecondHasPassed) {
    struct Step {
        bool flag;
        uint32_t elapsed;
        int serves; // total after the step
    };
    const Step steps[] = {
        {true, 300, 0},  {true, 33, 0},   {true, 1, 1}, // 334 > 333
        {true, 333, 1},  {true, 1, 2},                  // the count restarts after each service
        {false, 500, 2}, {false, 500, 2},               // no service while the flag is clear...
        {true, 1, 3},                                   // ...but the time still counts
        {true, 5000, 4}, {true, 0, 4},                  // one service however long the gap
    };
    // The flag is set before each Tick, so each step's own flag decides whether that tick may
    // serve.
    for (const Step& s : steps) {
        m_sound.SetServiceEnabled(s.flag);
        m_sound.Tick(s.elapsed);
        EXPECT_EQ(Audio().ServeCount(), s.serves) << s.flag << " " << s.elapsed;
    }
}

TEST_F(ApplicationSoundTest, TheApplicationPlaysEffectsAndItsTickServicesSound) {
    // The manual clock makes each pass's elapsed time exactly what Advance adds.
    test::ManualClock clock;
    test::TestApp app;
    app.Initialise();
    app.Sound().SetServiceEnabled(true);
    app.SetEffectsEnabled(true);
    // track0 is one second long, so it is still playing at the 334 ms pass.
    EXPECT_NE(app.PlaySound("track0.wav"), 0u);
    clock.Advance(334);
    app.Pass();
    EXPECT_EQ(Audio().ServeCount(), 1);
}

TEST_F(ApplicationSoundTest, OnlySoundThatPlaysWakesTheLoopForItsService) {
    test::ManualClock clock;
    test::TestApp app;
    app.Initialise();
    app.Sound().SetServiceEnabled(true);
    app.SetEffectsEnabled(true);
    clock.Advance(1);
    app.Pass();
    // With nothing playing, no deadline is reported, so the main loop has no reason to wake for
    // service.
    EXPECT_FALSE(app.NextDeadline(nullptr)) << "silence needs no service";

    const SoundHandle handle = app.PlaySound("track0.wav");
    ASSERT_NE(handle, 0u);
    clock.Advance(1);
    app.Pass();
    uint32_t due = 0;
    ASSERT_TRUE(app.NextDeadline(&due));
    // The 1 ms passed in silence counts as well, so the service falls due 334 - 2 = 332 ms later.
    EXPECT_EQ(due - clock.Now(), 332u); // 2 of the 334 ms have passed
    clock.Advance(332);
    app.Pass();
    EXPECT_EQ(Audio().ServeCount(), 1);
    ASSERT_TRUE(app.NextDeadline(&due));
    // Serving restarts the count, so the next service is a full 334 ms away.
    EXPECT_EQ(due - clock.Now(), 334u);

    // Once the sound is stopped, the service already counting still runs once, and after that no
    // deadline is reported.
    Stop(handle);
    clock.Advance(334);
    app.Pass();
    EXPECT_EQ(Audio().ServeCount(), 2);
    EXPECT_FALSE(app.NextDeadline(nullptr));
}

} // namespace
} // namespace vt2
