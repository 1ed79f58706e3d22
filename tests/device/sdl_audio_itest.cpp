#include "device/Audio.h"
#include "platform/Trace.h"
#include "tests/device/AudioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

// A machine without a sound card (here: an ALSA configuration that names no
// card at all) gives no device, and nothing on the terminal: ALSA's own
// complaints are silenced while the device is opened; the trace says why.
TEST(SdlAudioTest, NoSoundCardIsQuietOnTheTerminalAndOneLineInTheTrace) {
    test::TempDir dir;
    const std::string trace = dir / "trace.txt";
    ScopedEnv traceFile("VT2_TRACE", trace);
    ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
    ScopedEnv config("ALSA_CONFIG_PATH", dir / "no-cards.conf");
    std::fflush(stderr);
    const int saved = ::dup(2);
    const int captured = ::open((dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(captured, 0);
    ::dup2(captured, 2);
    auto audio = OpenSdlAudio();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(captured);
    EXPECT_EQ(audio, nullptr);
    const auto terminal = test::ReadFile(dir / "stderr.txt");
    EXPECT_EQ(std::string(terminal.begin(), terminal.end()), "");
    if (TraceEnabled()) { // the trace is set up once per process, by its first line
        const std::vector<std::string> lines = test::ReadLines(trace);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("sound: no audio ", 0), 0u) << lines[0];
    }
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
