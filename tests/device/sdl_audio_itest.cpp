#include "device/Audio.h"
#include "tests/device/AudioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vt2 {
namespace {

using test::ScopedEnv;

// Sets environment variables for one test and restores them after.
TEST(SdlAudioTest, TheSilentDummyDriverCountsAsNoDevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    EXPECT_EQ(OpenSdlAudio(), nullptr);
}

TEST(SdlAudioTest, AnUnknownDriverCountsAsNoDevice) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_EQ(OpenSdlAudio(), nullptr);
}

// SDL's "disk" driver is a real device as far as the program can tell: its
// audio thread calls the mixer in real time and writes what it gets to a file.
TEST(SdlAudioTest, TheDeviceThreadPlaysWhatTheMainThreadStarts) {
    test::TempDir dir;
    const std::string output = dir / "out.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", output);
    {
        auto audio = OpenSdlAudio();
        ASSERT_NE(audio, nullptr);
        const auto wav = test::ConstantWav(kAudioRate / 10, 3000, -3000);
        const AudioHandle h = audio->LoadMem(wav.data(), wav.size());
        ASSERT_NE(h, 0u);
        ASSERT_TRUE(audio->Play(h, 2));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (audio->Status(h) == kAudioPlaying && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(audio->Status(h), kAudioDone);
    }
    const auto bytes = test::ReadFile(output);
    ASSERT_EQ(bytes.size() % 4, 0u);
    size_t sounding = 0;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const auto left = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
        const auto right = static_cast<int16_t>(bytes[i + 2] | bytes[i + 3] << 8);
        if (left != 0 || right != 0) {
            EXPECT_EQ(left, 3000) << i / 4;
            EXPECT_EQ(right, -3000) << i / 4;
            ++sounding;
        }
    }
    EXPECT_EQ(sounding, 2u * kAudioRate / 10);
}

} // namespace
} // namespace vt2
