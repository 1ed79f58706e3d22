#pragma once

// A sound system on a recording back end, with sounds served as loose files
// from a temporary directory the test fills.

#include "device/AudioRecorder.h"
#include "framework/Resource.h"
#include "framework/Sound.h"
#include "tests/device/AudioTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vt2::test {

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitResources(2, 2));
        WriteFile(m_dir / "readme.txt", std::string("sounds for the test"));
        m_directory = AddDirectory(m_dir.Path().string());
        ASSERT_GE(m_directory, 0);
        SetAudioBackendFactory([this] {
            auto audio = std::make_unique<RecordingAudio>();
            m_audio = audio.get();
            return audio;
        });
        ASSERT_TRUE(SoundStartup(true, false, false));
    }

    void TearDown() override {
        SoundShutdown();
        SetAudioBackendFactory(nullptr);
        ShutdownResources();
    }

    void AddSound(const std::string& name, const std::vector<uint8_t>& bytes) {
        WriteFile(m_dir / name, bytes);
        ASSERT_TRUE(RescanDirectory(m_directory));
    }

    RecordingAudio& Audio() { return *m_audio; }

    TempDir m_dir;
    int m_directory = -1;
    RecordingAudio* m_audio = nullptr; // owned by the sound system while it is on
};

} // namespace vt2::test
