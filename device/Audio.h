#pragma once

// The audio back end beneath the framework's sound wrapper: a handful of
// handle-based calls to load a sample from memory and play, position, pan and
// stop it. Output is always 22,050 Hz, 16-bit, stereo; every sample is
// converted to that format once, when it is loaded.
//
// Handles are non-zero numbers; 0 means "no handle". A handle stays valid
// until Unload and is not handed out again soon after (not even by another
// back end of the same process), so a stale handle is harmless: calls on it do
// nothing and report 0 (status, position) or false.
//
// Volumes and pans run from 0 to 127 (pan 64 is the centre); values outside
// are clamped. Loop counts: 0 plays endlessly, n > 0 plays n times in a row.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vt2 {

using AudioHandle = uint32_t;

inline constexpr int kAudioRate = 22050;
inline constexpr int kAudioChannels = 2;
inline constexpr int kAudioBits = 16;

// Status values of a handle.
inline constexpr int kAudioInvalid = 0; // not a live handle
inline constexpr int kAudioDone = 1;    // halted, or played to the end
inline constexpr int kAudioLoaded = 2;  // loaded, never started
inline constexpr int kAudioPlaying = 3;

inline constexpr int kAudioMaxVolume = 127;
inline constexpr int kAudioCentrePan = 64;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Decodes a RIFF WAVE file held in memory (the bytes are not kept) and
    // returns a new handle on it, or 0 when the data is not a usable sound.
    virtual AudioHandle LoadMem(const void* data, size_t size) = 0;
    // A new handle sharing the decoded sound of an existing one, so the same
    // sound can play several times at once without decoding it again.
    virtual AudioHandle LoadCopy(AudioHandle source) = 0;
    virtual void Unload(AudioHandle handle) = 0;

    // Starts playing from the current position with the given loop count.
    virtual bool Play(AudioHandle handle, int loops) = 0;
    // Stops the sound and rewinds it to the start.
    virtual void Halt(AudioHandle handle) = 0;
    virtual int Status(AudioHandle handle) = 0;

    virtual void SetVolume(AudioHandle handle, int volume, int pan) = 0;
    // Position inside the current pass, in milliseconds from the start of the sound.
    virtual int MsPosition(AudioHandle handle) = 0;
    // Moves the play position; values past the end are taken as the end.
    virtual void SetMsPosition(AudioHandle handle, int ms) = 0;

    // Periodic housekeeping from the main loop.
    virtual void Serve() = 0;
};

// Opens the default audio device through SDL, or returns null when there is no
// device to play on (no audio driver, no device, or SDL's silent "dummy" driver).
std::unique_ptr<AudioBackend> OpenSdlAudio();

// A back end with no output: nothing loads, nothing plays.
std::unique_ptr<AudioBackend> MakeNullAudio();

} // namespace vt2
