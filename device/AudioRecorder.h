#pragma once

// A back end without a device: output is mixed only when Render is called and
// kept in memory, so tests can play sounds and look at exactly what a speaker
// would have received, sample by sample, without timing or hardware.

#include "device/AudioMixer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vt2 {

class RecordingAudio final : public MixingAudioBackend {
public:
    // Mixes the next frames of output and appends them to the recording.
    void Render(size_t frames);
    // Interleaved stereo samples rendered so far.
    const std::vector<int16_t>& Recording() const { return m_recording; }
    void ClearRecording() { m_recording.clear(); }

    void Serve() override { ++m_serveCount; }
    int ServeCount() const { return m_serveCount; }

private:
    std::vector<int16_t> m_recording;
    int m_serveCount = 0;
};

} // namespace vt2
