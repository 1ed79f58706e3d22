#include "device/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <utility>

namespace vt2 {

namespace {

constexpr uint32_t kIndexBits = 16;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
// Index 0xFFFF would still fit, but keeping the table below it leaves the
// arithmetic in MakeHandle obviously free of overflow.
constexpr size_t kMaxVoices = kIndexMask - 1;

// Generations come from one counter for the whole process, so a handle kept
// across a shutdown and start-up of the sound system does not name a voice of
// the new back end either (short of 65,536 loads in between).
std::atomic<uint16_t> g_nextGeneration{0};

AudioHandle MakeHandle(size_t index, uint16_t generation) {
    return (static_cast<AudioHandle>(generation) << kIndexBits) | static_cast<AudioHandle>(index + 1);
}

// Output frames the converter can produce from inputFrames at inputRate,
// rounded up, plus slack for the resampler's tail.
uint64_t ConvertedFrames(uint64_t inputFrames, int inputRate) {
    return (inputFrames * kAudioRate + static_cast<uint64_t>(inputRate) - 1) /
               static_cast<uint64_t>(inputRate) +
           256;
}

uint32_t Le32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void PutLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

// SDL's reader allocates a chunk's declared length before reading it, so a
// few hundred hostile bytes claiming a 4 GB chunk would cost a 4 GB
// allocation. Chunks that run past the end of the data are cut to what is
// there (a truncated file keeps the sound it has). Returns false when the
// data is not a RIFF WAVE file at all; fills `patched` only if a length had
// to change.
bool ClampRiffChunks(const uint8_t* data, size_t size, std::vector<uint8_t>& patched) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0) {
        return false;
    }
    auto patch = [&](size_t at, uint32_t value) {
        if (patched.empty()) {
            patched.assign(data, data + size);
        }
        PutLe32(patched.data() + at, value);
    };
    if (Le32(data + 4) > size - 8) {
        patch(4, static_cast<uint32_t>(size - 8));
    }
    size_t at = 12;
    while (at + 8 <= size) {
        const uint64_t length = Le32(data + at + 4);
        const size_t room = size - at - 8;
        if (length > room) {
            patch(at + 4, static_cast<uint32_t>(room));
            break;
        }
        // Chunks are padded to even sizes; at ends at most one byte past the data.
        at += 8 + static_cast<size_t>(length) + static_cast<size_t>(length & 1);
    }
    return true;
}

struct WavBuffer {
    Uint8* data = nullptr;
    ~WavBuffer() { SDL_FreeWAV(data); }
};

} // namespace

std::shared_ptr<const AudioPcm> DecodeWav(const void* data, size_t size) {
    if (data == nullptr || size == 0 || size > static_cast<size_t>(INT_MAX)) {
        return nullptr;
    }
    std::vector<uint8_t> patched;
    if (!ClampRiffChunks(static_cast<const uint8_t*>(data), size, patched)) {
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(patched.empty() ? data : patched.data(), static_cast<int>(size));
    if (rw == nullptr) {
        return nullptr;
    }
    SDL_AudioSpec wavFormat{};
    WavBuffer wav;
    Uint32 length = 0;
    if (SDL_LoadWAV_RW(rw, 1, &wavFormat, &wav.data, &length) == nullptr) {
        return nullptr;
    }
    const int frameBytes = SDL_AUDIO_BITSIZE(wavFormat.format) / 8 * wavFormat.channels;
    if (frameBytes <= 0 || wavFormat.freq <= 0 || length < static_cast<Uint32>(frameBytes)) {
        return nullptr;
    }
    const uint64_t inputFrames = length / static_cast<Uint32>(frameBytes);
    if (ConvertedFrames(inputFrames, wavFormat.freq) * kAudioChannels * sizeof(int16_t) > kAudioMaxPcmBytes) {
        return nullptr;
    }
    // SDL_AudioCVT rather than SDL_AudioStream: the stream of SDL 2.26 drops
    // the last block of input on flush, which would cut the end off every sound.
    SDL_AudioCVT cvt{};
    if (SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS,
                          kAudioChannels, kAudioRate) < 0) {
        return nullptr;
    }
    // Only whole frames go in; a cut-off last frame of a damaged file is dropped.
    const uint64_t inputBytes = inputFrames * static_cast<uint64_t>(frameBytes);
    const uint64_t workBytes = inputBytes * static_cast<uint64_t>(std::max(cvt.len_mult, 1));
    if (workBytes > 2 * kAudioMaxPcmBytes) {
        return nullptr;
    }
    std::vector<Uint8> work(static_cast<size_t>(workBytes));
    std::copy_n(wav.data, inputBytes, work.data());
    cvt.buf = work.data();
    cvt.len = static_cast<int>(inputBytes);
    if (SDL_ConvertAudio(&cvt) != 0) {
        return nullptr;
    }
    const size_t outFrameBytes = kAudioChannels * sizeof(int16_t);
    const size_t converted = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : static_cast<size_t>(inputBytes);
    if (converted < outFrameBytes || converted > kAudioMaxPcmBytes) {
        return nullptr;
    }
    auto pcm = std::make_shared<AudioPcm>();
    pcm->samples.resize(converted / outFrameBytes * kAudioChannels);
    std::memcpy(pcm->samples.data(), work.data(), pcm->samples.size() * sizeof(int16_t));
    return pcm;
}

class MixingAudioBackend::Guard {
public:
    explicit Guard(MixingAudioBackend& backend) : m_backend(backend) { m_backend.Lock(); }
    ~Guard() { m_backend.Unlock(); }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

private:
    MixingAudioBackend& m_backend;
};

MixingAudioBackend::MixingAudioBackend() : m_accumulator(kMixChunkFrames * kAudioChannels) {}

MixingAudioBackend::Voice* MixingAudioBackend::Find(AudioHandle handle) {
    const size_t index = (handle & kIndexMask);
    if (index == 0 || index > m_voices.size()) {
        return nullptr;
    }
    Voice& voice = m_voices[index - 1];
    if (!voice.pcm || MakeHandle(index - 1, voice.generation) != handle) {
        return nullptr;
    }
    return &voice;
}

AudioHandle MixingAudioBackend::Insert(std::shared_ptr<const AudioPcm> pcm) {
    auto free = std::find_if(m_voices.begin(), m_voices.end(), [](const Voice& v) { return !v.pcm; });
    if (free == m_voices.end()) {
        if (m_voices.size() >= kMaxVoices) {
            return 0;
        }
        free = m_voices.emplace(m_voices.end());
    }
    Voice& voice = *free;
    const uint16_t generation = ++g_nextGeneration;
    voice = Voice{};
    voice.generation = generation;
    voice.samples = pcm->samples.data();
    voice.frames = pcm->Frames();
    voice.pcm = std::move(pcm);
    voice.state = kAudioLoaded;
    voice.gainLeft = voice.gainRight = 32768;
    return MakeHandle(static_cast<size_t>(free - m_voices.begin()), generation);
}

AudioHandle MixingAudioBackend::LoadMem(const void* data, size_t size) {
    // Decoding can take a while; do it before taking the lock so the audio
    // thread keeps playing meanwhile.
    auto pcm = DecodeWav(data, size);
    if (!pcm) {
        return 0;
    }
    Guard guard(*this);
    return Insert(std::move(pcm));
}

AudioHandle MixingAudioBackend::LoadCopy(AudioHandle source) {
    Guard guard(*this);
    Voice* voice = Find(source);
    if (voice == nullptr) {
        return 0;
    }
    return Insert(voice->pcm);
}

void MixingAudioBackend::Unload(AudioHandle handle) {
    std::shared_ptr<const AudioPcm> release;
    {
        Guard guard(*this);
        Voice* voice = Find(handle);
        if (voice == nullptr) {
            return;
        }
        release = std::move(voice->pcm);
        voice->samples = nullptr;
        voice->state = kAudioInvalid;
    }
    // The last reference to a sound may go here; freeing it outside the lock
    // keeps the audio thread from waiting on it.
}

bool MixingAudioBackend::Play(AudioHandle handle, int loops) {
    Guard guard(*this);
    Voice* voice = Find(handle);
    if (voice == nullptr) {
        return false;
    }
    voice->loopsLeft = loops < 0 ? 1 : loops;
    voice->state = kAudioPlaying;
    return true;
}

void MixingAudioBackend::Halt(AudioHandle handle) {
    Guard guard(*this);
    if (Voice* voice = Find(handle)) {
        voice->state = kAudioDone;
        voice->cursor = 0;
    }
}

int MixingAudioBackend::Status(AudioHandle handle) {
    Guard guard(*this);
    const Voice* voice = Find(handle);
    return voice != nullptr ? voice->state : kAudioInvalid;
}

void MixingAudioBackend::SetVolume(AudioHandle handle, int volume, int pan) {
    volume = std::clamp(volume, 0, kAudioMaxVolume);
    pan = std::clamp(pan, 0, kAudioMaxVolume);
    // Balance rather than constant-power panning: the centre leaves both sides
    // at full level, so a centred sound at full volume plays bit for bit.
    const int32_t gain = volume * 32768 / kAudioMaxVolume;
    const int32_t left =
        pan <= kAudioCentrePan ? gain : gain * (kAudioMaxVolume - pan) / (kAudioMaxVolume - kAudioCentrePan);
    const int32_t right = pan >= kAudioCentrePan ? gain : gain * pan / kAudioCentrePan;
    Guard guard(*this);
    if (Voice* voice = Find(handle)) {
        voice->gainLeft = left;
        voice->gainRight = right;
    }
}

int MixingAudioBackend::MsPosition(AudioHandle handle) {
    Guard guard(*this);
    const Voice* voice = Find(handle);
    if (voice == nullptr) {
        return 0;
    }
    return static_cast<int>(uint64_t{voice->cursor} * 1000 / kAudioRate);
}

void MixingAudioBackend::SetMsPosition(AudioHandle handle, int ms) {
    // Round the frame up so that reading the position back gives the same
    // millisecond (a frame is shorter than a millisecond).
    const uint64_t frame = (static_cast<uint64_t>(std::max(ms, 0)) * kAudioRate + 999) / 1000;
    Guard guard(*this);
    if (Voice* voice = Find(handle)) {
        voice->cursor = static_cast<uint32_t>(std::min<uint64_t>(frame, voice->frames));
    }
}

void MixingAudioBackend::HaltAll() {
    Guard guard(*this);
    for (Voice& voice : m_voices) {
        if (voice.state == kAudioPlaying) {
            voice.state = kAudioDone;
            voice.cursor = 0;
        }
    }
}

void MixingAudioBackend::MixVoice(Voice& voice, int32_t* accumulator, size_t frames) {
    size_t done = 0;
    while (done < frames && voice.state == kAudioPlaying) {
        const size_t count = std::min<size_t>(frames - done, voice.frames - voice.cursor);
        const int16_t* src = voice.samples + size_t{voice.cursor} * kAudioChannels;
        int32_t* dst = accumulator + done * kAudioChannels;
        const int32_t left = voice.gainLeft;
        const int32_t right = voice.gainRight;
        for (size_t i = 0; i < count; ++i) {
            dst[2 * i] += (src[2 * i] * left) >> 15;
            dst[2 * i + 1] += (src[2 * i + 1] * right) >> 15;
        }
        voice.cursor += static_cast<uint32_t>(count);
        done += count;
        if (voice.cursor >= voice.frames) {
            voice.cursor = 0;
            if (voice.loopsLeft != 0 && --voice.loopsLeft == 0) {
                voice.state = kAudioDone;
            }
        }
    }
}

void MixingAudioBackend::Mix(int16_t* out, size_t frames) {
    int32_t* accumulator = m_accumulator.data();
    while (frames > 0) {
        const size_t chunk = std::min(frames, kMixChunkFrames);
        const size_t samples = chunk * kAudioChannels;
        std::fill_n(accumulator, samples, 0);
        for (Voice& voice : m_voices) {
            if (voice.state == kAudioPlaying) {
                MixVoice(voice, accumulator, chunk);
            }
        }
        for (size_t i = 0; i < samples; ++i) {
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(accumulator[i], INT16_MIN, INT16_MAX));
        }
        out += samples;
        frames -= chunk;
    }
}

} // namespace vt2
