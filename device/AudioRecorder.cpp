/*
 * Render grows the recording by the requested number of stereo frames, then has Mix overwrite that
 * new tail with the mixed output.
 */
#include "device/AudioRecorder.h"

namespace vt2 {

void RecordingAudio::Render(size_t frames) {
    const size_t start = m_recording.size();
    m_recording.resize(start + frames * kAudioChannels);
    Mix(m_recording.data() + start, frames);
}

} // namespace vt2
