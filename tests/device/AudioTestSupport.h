#pragma once

// Small RIFF WAVE files built in memory, and a check on recorded output, for
// the sound tests.

#include "device/AudioRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vt2::test {

struct WavFormat {
    uint16_t tag = 1; // 1 = integer PCM
    uint16_t channels = 2;
    uint32_t rate = 22050;
    uint16_t bits = 16;
};

inline void PutLe(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

// A canonical file: "RIFF", "WAVE", a 16-byte "fmt " chunk and a "data" chunk.
inline std::vector<uint8_t> MakeWav(const WavFormat& f, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b;
    b.reserve(44 + data.size());
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) {
            b.push_back(static_cast<uint8_t>(t[i]));
        }
    };
    tag("RIFF");
    PutLe(b, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()), 4);
    tag("WAVE");
    tag("fmt ");
    PutLe(b, 16, 4);
    PutLe(b, f.tag, 2);
    PutLe(b, f.channels, 2);
    PutLe(b, f.rate, 4);
    const uint32_t blockAlign = f.channels * f.bits / 8u;
    PutLe(b, f.rate * blockAlign, 4);
    PutLe(b, blockAlign, 2);
    PutLe(b, f.bits, 2);
    tag("data");
    PutLe(b, static_cast<uint32_t>(data.size()), 4);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// 16-bit stereo at the output rate, every frame (left, right).
inline std::vector<uint8_t> ConstantWav(uint32_t frames, int16_t left, int16_t right) {
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < frames; ++i) {
        PutLe(data, static_cast<uint16_t>(left), 2);
        PutLe(data, static_cast<uint16_t>(right), 2);
    }
    return MakeWav(WavFormat{}, data);
}

// 16-bit stereo at the output rate whose frame i holds the value i in both channels.
inline std::vector<uint8_t> RampWav(uint32_t frames) {
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < frames; ++i) {
        PutLe(data, static_cast<uint16_t>(i), 2);
        PutLe(data, static_cast<uint16_t>(i), 2);
    }
    return MakeWav(WavFormat{}, data);
}

// Checks that frames [from, from + count) of the recording all hold (left, right).
inline ::testing::AssertionResult Frames(const RecordingAudio& audio, size_t from, size_t count, int left,
                                         int right) {
    const auto& rec = audio.Recording();
    if ((from + count) * 2 > rec.size()) {
        return ::testing::AssertionFailure() << "recording has only " << rec.size() / 2 << " frames";
    }
    for (size_t i = from; i < from + count; ++i) {
        if (rec[2 * i] != left || rec[2 * i + 1] != right) {
            return ::testing::AssertionFailure()
                   << "frame " << i << " is (" << rec[2 * i] << ", " << rec[2 * i + 1] << "), expected ("
                   << left << ", " << right << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace vt2::test
