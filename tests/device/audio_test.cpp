/*
 * Tests RecordingAudio, which renders into an in-memory recording of interleaved 16-bit stereo
 * frames. Each test loads WAVE bytes built by the support header, then sets volume, position or
 * loop count, calls Render for a number of frames and checks runs of frames with Frames. Render
 * appends to one recording per object, so frame indices in later checks count from that object's
 * first Render. A handle of 0 means the load failed. Statuses go from loaded to playing to done,
 * and a handle that has been unloaded reports invalid.
 */
#include "device/AudioRecorder.h"
#include "tests/device/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::ConstantWav;
using test::Frames;
using test::MakeWav;
using test::RampWav;
using test::WavFormat;

// A tenth of a second at the output rate, so it matches the 100 ms length used in the position
// test.
constexpr uint32_t kTenthSecond = kAudioRate / 10; // 2205 frames

AudioHandle Load(RecordingAudio& audio, const std::vector<uint8_t>& wav) {
    return audio.LoadMem(wav.data(), wav.size());
}

// Every malformed case must give handle 0. The good file, loaded last on the same object, shows
// that the refusals left it usable.
TEST(AudioTest, RejectsDataThatIsNotAPlayableWave) {
    const auto good = ConstantWav(100, 1, 1);
    WavFormat badTag;
    badTag.tag = 99;
    WavFormat noChannels;
    noChannels.channels = 0;
    WavFormat oddBits;
    oddBits.bits = 12;
    // "text" includes the literal's terminating zero byte, since std::end reaches past it. The
    // 12-byte cut keeps only "RIFF", the size and "WAVE". The 30-byte cut stops 10 bytes into the
    // 16-byte fmt body, which begins at byte 20.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"text", std::vector<uint8_t>(std::begin("not a sound at all"), std::end("not a sound at all"))},
        {"riff header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)},
        {"cut inside fmt", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"no samples", MakeWav(WavFormat{}, {})},
        {"unknown encoding", MakeWav(badTag, std::vector<uint8_t>(400, 0))},
        {"zero channels", MakeWav(noChannels, std::vector<uint8_t>(400, 0))},
        {"12-bit samples", MakeWav(oddBits, std::vector<uint8_t>(400, 0))},
    };
    RecordingAudio audio;
    for (const auto& [name, bytes] : cases) {
        EXPECT_EQ(Load(audio, bytes), 0u) << name;
    }
    EXPECT_NE(Load(audio, good), 0u);
}

TEST(AudioTest, ChunksLongerThanTheFileAreCutToWhatIsThere) {
    // A file cut short, or one lying about its sizes: the RIFF and data
    // lengths claim about 2 GB, the file holds 100 frames.
    auto wav = ConstantWav(100, 300, 300);
    // Offset 4 is the RIFF length. The data length sits in the 4 bytes just before the 400 sample
    // bytes (100 frames of 4 bytes). F0 FF FF 7F, read little-endian, is 0x7FFFFFF0.
    for (size_t at : {size_t{4}, wav.size() - 400 - 4}) {
        wav[at] = 0xF0;
        wav[at + 1] = 0xFF;
        wav[at + 2] = 0xFF;
        wav[at + 3] = 0x7F;
    }
    RecordingAudio audio;
    const AudioHandle h = Load(audio, wav);
    ASSERT_NE(h, 0u);
    audio.Play(h, 1);
    // Rendering 200 frames shows the 100 real frames and then silence, rather than reads past the
    // buffer.
    audio.Render(200);
    EXPECT_TRUE(Frames(audio, 0, 100, 300, 300));
    EXPECT_TRUE(Frames(audio, 100, 100, 0, 0));
}

TEST(AudioTest, CentredFullVolumePlaysTheSampleUnchangedThenSilence) {
    RecordingAudio audio;
    const AudioHandle h = Load(audio, ConstantWav(kTenthSecond, 1234, -4321));
    ASSERT_NE(h, 0u);
    EXPECT_EQ(audio.Status(h), kAudioLoaded);
    // Volume 127 with pan 64 is the setting under which samples pass unchanged.
    audio.SetVolume(h, 127, 64);
    ASSERT_TRUE(audio.Play(h, 1));
    EXPECT_EQ(audio.Status(h), kAudioPlaying);
    audio.Render(kTenthSecond + 500);
    EXPECT_TRUE(Frames(audio, 0, kTenthSecond, 1234, -4321));
    EXPECT_TRUE(Frames(audio, kTenthSecond, 500, 0, 0));
    EXPECT_EQ(audio.Status(h), kAudioDone);
}

TEST(AudioTest, VolumeAndPanScaleEachSide) {
    struct Case {
        int volume, pan, left, right;
    };
    // The expected figures fit volume / 127 with truncation: 16384 × 64 / 127 = 8256.5 gives 8256.
    // Pan below 64 scales the right side by pan / 64 (32 gives 8192). Pan above 64 scales the left
    // side by (127 − pan) / 63 (96 gives 16384 × 31 / 63 ≈ 8061.7, so 8061).
    const Case cases[] = {
        {127, 64, 16384, 16384}, // centre: both sides at full level
        {0, 64, 0, 0},           {64, 64, 8256, 8256},   {127, 0, 16384, 0},  {127, 127, 0, 16384},
        {127, 32, 16384, 8192},  {127, 96, 8061, 16384}, {500, -3, 16384, 0}, // out of range: clamped to 127
                                                                              // and 0
    };
    for (const Case& c : cases) {
        RecordingAudio audio;
        const AudioHandle h = Load(audio, ConstantWav(100, 16384, 16384));
        audio.SetVolume(h, c.volume, c.pan);
        audio.Play(h, 1);
        audio.Render(100);
        EXPECT_TRUE(Frames(audio, 0, 100, c.left, c.right)) << "volume " << c.volume << " pan " << c.pan;
    }
}

TEST(AudioTest, OverlappingVoicesAreSummedAndClamped) {
    RecordingAudio audio;
    const AudioHandle a = Load(audio, ConstantWav(1000, 20000, -20000));
    // LoadCopy gives a separate handle over the same sound, so b plays at its own position
    // alongside a.
    const AudioHandle b = audio.LoadCopy(a);
    const AudioHandle c = Load(audio, ConstantWav(1000, 100, 100));
    ASSERT_NE(b, 0u);
    ASSERT_NE(b, a);
    audio.Play(c, 1);
    audio.Play(a, 1);
    audio.Render(300);
    audio.Play(b, 1);
    audio.Render(1500);
    // a and c start together: 20000 + 100 and −20000 + 100. From frame 300, b adds a second copy
    // of a, giving 40100 and −39900, which clamp to 32767 and −32768 until a and c end at frame
    // 1000. b alone sounds until frame 1300, then silence lasts to frame 1800.
    EXPECT_TRUE(Frames(audio, 0, 300, 20100, -19900));
    EXPECT_TRUE(Frames(audio, 300, 700, 32767, -32768));
    EXPECT_TRUE(Frames(audio, 1000, 300, 20000, -20000));
    EXPECT_TRUE(Frames(audio, 1300, 500, 0, 0));
}

TEST(AudioTest, LoopCountsRepeatTheSound) {
    struct Case {
        int loops;
        uint32_t passes; // 0: still playing after the rendered stretch
    };
    // A loop count of −1 plays once, like 1, while 0 keeps repeating through all ten passes.
    const Case cases[] = {{1, 1}, {2, 2}, {3, 3}, {-1, 1}, {0, 0}};
    constexpr uint32_t kFrames = 300;
    for (const Case& c : cases) {
        RecordingAudio audio;
        const AudioHandle h = Load(audio, ConstantWav(kFrames, 7, 7));
        audio.Play(h, c.loops);
        // Ten lengths of the sound, so every case either finishes inside the stretch or is still
        // playing at its end.
        audio.Render(kFrames * 10);
        if (c.passes == 0) {
            EXPECT_TRUE(Frames(audio, 0, kFrames * 10, 7, 7)) << c.loops;
            EXPECT_EQ(audio.Status(h), kAudioPlaying);
        } else {
            EXPECT_TRUE(Frames(audio, 0, kFrames * c.passes, 7, 7)) << c.loops;
            EXPECT_TRUE(Frames(audio, kFrames * c.passes, kFrames * (10 - c.passes), 0, 0)) << c.loops;
            EXPECT_EQ(audio.Status(h), kAudioDone);
        }
    }
}

TEST(AudioTest, PositionInMillisecondsReadsBackAndStartsPlayThere) {
    RecordingAudio audio;
    const AudioHandle h = Load(audio, RampWav(kTenthSecond));
    const std::pair<int, int> positions[] = {{0, 0},   {1, 1},     {7, 7},     {50, 50},
                                             {99, 99}, {100, 100}, {250, 100}, {-5, 0}};
    for (const auto& [set, expected] : positions) {
        audio.SetMsPosition(h, set);
        EXPECT_EQ(audio.MsPosition(h), expected) << set;
    }
    // 50 ms × 22050 / 1000 = 1102.5, so play starts at frame 1103. The ramp holds value i at frame
    // i, so the first rendered frame is 1103 and the 441st is 1543. The position then stands at
    // frame 1544, which is 1544 / 22.05 ≈ 70.02 ms, read back as 70.
    audio.SetMsPosition(h, 50); // frame 1102.5, rounded up
    audio.Play(h, 1);
    audio.Render(441);
    EXPECT_TRUE(Frames(audio, 0, 1, 1103, 1103));
    EXPECT_TRUE(Frames(audio, 440, 1, 1543, 1543));
    EXPECT_EQ(audio.MsPosition(h), 70);
}

TEST(AudioTest, HaltStopsAndRewinds) {
    RecordingAudio audio;
    const AudioHandle h = Load(audio, RampWav(kTenthSecond));
    // A loop count of 0 keeps the sound going until Halt.
    audio.Play(h, 0);
    audio.Render(1000);
    audio.Halt(h);
    EXPECT_EQ(audio.Status(h), kAudioDone);
    EXPECT_EQ(audio.MsPosition(h), 0);
    audio.Render(10);
    EXPECT_TRUE(Frames(audio, 1000, 10, 0, 0));
    audio.Play(h, 1);
    audio.Render(1);
    // The ramp's first frame holds 0, so a silent-looking frame followed by value 1 proves play
    // restarted from frame 0 after the halt.
    EXPECT_TRUE(Frames(audio, 1010, 1, 0, 0));
    audio.Render(1);
    EXPECT_TRUE(Frames(audio, 1011, 1, 1, 1));
}

TEST(AudioTest, UnloadedHandlesStayDeadWhenTheirSlotIsReused) {
    RecordingAudio audio;
    const auto wav = ConstantWav(100, 5, 5);
    const AudioHandle first = Load(audio, wav);
    audio.Unload(first);
    // The second load may take the freed slot, but its handle must differ, so anything still held
    // as first stays invalid.
    const AudioHandle second = Load(audio, wav);
    ASSERT_NE(second, 0u);
    EXPECT_NE(second, first);
    EXPECT_EQ(audio.Status(first), kAudioInvalid);
    EXPECT_FALSE(audio.Play(first, 1));
    EXPECT_EQ(audio.LoadCopy(first), 0u);
    EXPECT_EQ(audio.Status(second), kAudioLoaded);
    audio.Unload(first); // a second unload of a dead handle leaves the live one alone
    EXPECT_EQ(audio.Status(second), kAudioLoaded);
}

// 0xC0 is 192; minus the unsigned midpoint 128 it is 64, and 64 / 128 of 32768 is 16384. At half
// the output rate, 1000 input frames become about 2000 output frames; the margin of 40 allows for
// the ends of the conversion. The single channel must appear on both sides.
TEST(AudioTest, OtherFormatsAreConvertedToTheOutputFormat) {
    // 8-bit unsigned mono at half the output rate: 0xC0 is +64/128 of full scale.
    WavFormat format;
    format.channels = 1;
    format.rate = kAudioRate / 2;
    format.bits = 8;
    RecordingAudio audio;
    const AudioHandle h = Load(audio, MakeWav(format, std::vector<uint8_t>(1000, 0xC0)));
    ASSERT_NE(h, 0u);
    audio.Play(h, 1);
    audio.Render(3000);
    size_t sounding = 0;
    const auto& rec = audio.Recording();
    for (size_t i = 0; i < rec.size(); i += 2) {
        sounding += rec[i] != 0 ? 1 : 0;
        EXPECT_EQ(rec[i], rec[i + 1]) << i / 2;
    }
    EXPECT_NEAR(static_cast<double>(sounding), 2000.0, 40.0);
    // Frame 1000 lies in the middle of the sounding stretch, away from its ends.
    EXPECT_NEAR(rec[2 * 1000], 16384, 64);
}

} // namespace
} // namespace vt2
