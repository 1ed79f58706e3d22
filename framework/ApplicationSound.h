#pragma once

// The application's sound settings and its music player: whether sound and
// music can play at all, the player's choices (music and effects on or off,
// their volumes), the list of music tracks and the one playing now. The
// application object owns one and forwards its sound calls and its Tick here.

#include "framework/Sound.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace vt2 {

class ApplicationSound {
public:
    // Sound is serviced when more than this many milliseconds have gone by.
    static constexpr uint32_t kServiceIntervalMs = 333;

    ApplicationSound();

    bool SoundAvailable() const { return m_soundAvailable; }
    void SetSoundAvailable(bool available) { m_soundAvailable = available; }
    bool MusicAvailable() const { return m_musicAvailable; }
    void SetMusicAvailable(bool available) { m_musicAvailable = available; }
    bool MusicEnabled() const { return m_musicEnabled; }
    bool EffectsEnabled() const { return m_effectsEnabled; }
    int MusicVolume() const { return m_musicVolume; }
    int EffectsVolume() const { return m_effectsVolume; }

    // While set, Tick services the sound system every third of a second.
    bool ServiceEnabled() const { return m_serviceEnabled; }
    void SetServiceEnabled(bool enabled) { m_serviceEnabled = enabled; }

    // Music tracks are sound resource names, chosen by their index in this list.
    void AddTrack(std::string name) { m_tracks.push_back(std::move(name)); }
    const std::vector<std::string>& Tracks() const { return m_tracks; }
    int CurrentTrack() const { return m_currentTrack; }
    SoundHandle MusicHandle() const { return m_musicHandle; }
    // The last `count` tracks are never chosen at random; they only play when asked for by index.
    void SetRandomExcludedTracks(int count) { m_randomExcluded = count; }
    int RandomExcludedTracks() const { return m_randomExcluded; }
    void SeedRandom(uint32_t seed) { m_random.seed(seed); }

    // Plays an effect once at the effects volume, when sound is available and
    // effects are enabled. A null name plays nothing.
    SoundHandle PlaySound(const char* name, int startMs = 0);
    // index -1 plays the current track again, or a random one when none was
    // chosen yet; another index switches to that track unless it is the
    // current one or not in the list. The track plays (endlessly with loop)
    // only while sound, music availability and music are all on.
    void PlayMusic(int index, bool loop);
    void StopMusic();
    // Enabling plays the current track again, looping as the last PlayMusic asked.
    void SetMusicEnabled(bool enabled);
    // Negative volumes are taken as 0; applies to the playing track at once.
    void SetMusicVolume(int volume);
    // Both are kept only while sound is available.
    void SetEffectsVolume(int volume);
    void SetEffectsEnabled(bool enabled);

    void Tick(uint32_t elapsedMs);

private:
    bool m_soundAvailable = true;
    bool m_musicAvailable = false;
    bool m_musicEnabled = true;
    bool m_effectsEnabled = false;
    int m_musicVolume = kAudioMaxVolume;
    int m_effectsVolume = kAudioMaxVolume;
    bool m_serviceEnabled = false;
    uint64_t m_serviceElapsed = 0;
    std::vector<std::string> m_tracks;
    int m_currentTrack = -1;
    SoundHandle m_musicHandle = 0;
    bool m_musicLoop = true;
    int m_randomExcluded = 0;
    std::minstd_rand m_random;
};

} // namespace vt2
