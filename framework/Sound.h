#pragma once

// Sound effects and music: ".wav" resources played through the audio back end.
//
// Each resource is read and decoded once and kept for the run (until
// SoundShutdown). A sound that is still playing when it is asked for again gets
// an extra handle, so quick repeated plays overlap instead of restarting; at
// most kSoundExtraHandles extra plays sound at once, beyond that Play gives 0.
//
// Until SoundStartup succeeds every call is silent and returns 0 or false, so
// the program runs the same without a sound device. Failures are never shown.
// All calls belong to the main loop's thread.

#include "device/Audio.h"

#include <functional>
#include <memory>
#include <string_view>

namespace vt2 {

using SoundHandle = AudioHandle;

inline constexpr int kSoundExtraHandles = 64;

// Shuts sound down first. With on set, opens the audio back end; returns
// whether sound is now on. altDigital and dls choose between driver families
// and MIDI set-ups that our single digital output does not have; they are
// accepted so callers keep their meaning.
bool SoundStartup(bool on, bool altDigital, bool dls);
// Stops everything, frees every loaded sound and turns sound off.
void SoundShutdown();
bool SoundOn();

// Plays a sound resource at volume 0-127 and pan 0-127 (64 centre), loops times
// (0 endlessly), starting startMs into it. Returns its handle, or 0 when sound
// is off, the resource is missing or not a sound, or every extra handle is busy.
SoundHandle Play(std::string_view name, int volume, int pan, int loops, int startMs);
// Stops a sound and returns where it was, in milliseconds.
int Stop(SoundHandle handle);
bool IsPlaying(SoundHandle handle);
int Position(SoundHandle handle);
void SetVolume(SoundHandle handle, int volume, int pan);
void SetPosition(SoundHandle handle, int ms);
// Housekeeping for the back end; the main loop calls it every third of a second
// while sound plays.
void Service();
// Whether a sound started by Play is still playing (false while sound is off).
bool SoundPlaying();

// What SoundStartup opens: by default the SDL device. Tests install a back end
// of their own; a factory that returns null makes start-up fail. An empty
// function restores the default.
using AudioBackendFactory = std::function<std::unique_ptr<AudioBackend>()>;
void SetAudioBackendFactory(AudioBackendFactory factory);

} // namespace vt2
