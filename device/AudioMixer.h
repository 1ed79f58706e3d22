#pragma once

// The software mixer shared by the real and the recording back ends: a table
// of voices, each a handle on a decoded sound with its own position, loop
// count and stereo gains, summed into 16-bit stereo output.
//
// Mixing may run on another thread (SDL's audio callback). Every public call
// takes the back end's lock; Mix is called with the lock already held and
// neither allocates nor frees, so the audio thread never waits on the heap.

#include "device/Audio.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vt2 {

// A sound in the output format: interleaved stereo frames.
struct AudioPcm {
    std::vector<int16_t> samples; // 2 per frame
    uint32_t Frames() const { return static_cast<uint32_t>(samples.size() / kAudioChannels); }
};

// Decodes a RIFF WAVE file held in memory and converts it to the output
// format. Null when the data is not a WAVE file SDL can read, holds no sound,
// or would decode to more than kAudioMaxPcmBytes.
std::shared_ptr<const AudioPcm> DecodeWav(const void* data, size_t size);

// About 25 minutes of output: far beyond any sound or music track the hub
// plays, small enough that a hostile header cannot make us allocate gigabytes.
inline constexpr size_t kAudioMaxPcmBytes = size_t{128} << 20;

class MixingAudioBackend : public AudioBackend {
public:
    AudioHandle LoadMem(const void* data, size_t size) override;
    AudioHandle LoadCopy(AudioHandle source) override;
    void Unload(AudioHandle handle) override;
    bool Play(AudioHandle handle, int loops) override;
    void Halt(AudioHandle handle) override;
    int Status(AudioHandle handle) override;
    void SetVolume(AudioHandle handle, int volume, int pan) override;
    int MsPosition(AudioHandle handle) override;
    void SetMsPosition(AudioHandle handle, int ms) override;

    // Frames mixed per pass over the voices; longer requests are cut into passes.
    static constexpr size_t kMixChunkFrames = 1024;

protected:
    MixingAudioBackend();

    // Overwrites out (frames × 2 samples) with the sum of every playing voice,
    // clamped to 16 bits, and advances the voices. The caller holds the lock.
    void Mix(int16_t* out, size_t frames);
    // Ends every playing voice, as if it had played to its end.
    void HaltAll();

    // Back ends whose mixing runs on another thread guard the voice table here.
    virtual void Lock() {}
    virtual void Unlock() {}

private:
    struct Voice {
        std::shared_ptr<const AudioPcm> pcm; // null: the slot is free
        const int16_t* samples = nullptr;    // pcm's data, read by Mix without touching the shared_ptr
        uint32_t frames = 0;
        uint32_t cursor = 0; // next frame to play
        int loopsLeft = 0;   // 0 while playing endlessly
        int state = kAudioInvalid;
        int32_t gainLeft = 0; // Q15: 32768 plays the sample unchanged
        int32_t gainRight = 0;
        uint16_t generation = 0;
    };

    class Guard;

    AudioHandle Insert(std::shared_ptr<const AudioPcm> pcm);
    Voice* Find(AudioHandle handle);
    void MixVoice(Voice& voice, int32_t* accumulator, size_t frames);

    std::vector<Voice> m_voices;
    std::vector<int32_t> m_accumulator; // kMixChunkFrames stereo frames, allocated once
};

} // namespace vt2
