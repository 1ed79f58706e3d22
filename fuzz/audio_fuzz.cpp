// Feeds arbitrary bytes to the audio back end as a sound file: decode and
// convert it, then play it with a few positions, volumes and loop counts.

#include "device/AudioRecorder.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vt2::RecordingAudio audio;
    const vt2::AudioHandle h = audio.LoadMem(data, size);
    if (h == 0) {
        return 0;
    }
    const vt2::AudioHandle copy = audio.LoadCopy(h);
    audio.SetVolume(h, 127, 0);
    audio.SetVolume(copy, 90, 127);
    audio.SetMsPosition(copy, static_cast<int>(size % 500));
    audio.Play(h, 2);
    audio.Play(copy, 0);
    audio.Render(3000);
    audio.SetMsPosition(h, 1 << 30);
    audio.Render(100);
    audio.Unload(h);
    audio.Render(100);
    return audio.MsPosition(copy) >= 0 ? 0 : 1;
}
