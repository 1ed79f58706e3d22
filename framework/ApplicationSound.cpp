/*
 * Keeps the sound settings and drives the music player. PlayMusic decides which track is current,
 * records it and the loop choice, and starts the track through Play only when sound, music
 * availability and music are all on. Play gets a loop count of 0 for endless and 1 for once. Tick
 * adds up elapsed time, calls Service once more than kServiceIntervalMs have passed, and while
 * sound plays asks GameApplication to wake the loop in time for the next service.
 */
#include "framework/ApplicationSound.h"

#include "framework/GameApplication.h"

#include <algorithm>

namespace vt2 {

// Seeded from the system's random device; SeedRandom can replace the seed to make choices
// repeatable.
ApplicationSound::ApplicationSound() : m_random(std::random_device{}()) {}

SoundHandle ApplicationSound::PlaySound(const char* name, int startMs) {
    if (!m_soundAvailable || !m_effectsEnabled || name == nullptr) {
        return 0;
    }
    return Play(name, m_effectsVolume, kAudioCentrePan, 1, startMs);
}

void ApplicationSound::PlayMusic(int index, bool loop) {
    const int count = static_cast<int>(m_tracks.size());
    int track = m_currentTrack;
    if (index == -1) {
        if (track < 0) {
            // With no track to choose from (or every one excluded) there is nothing to play.
            const int choices = count - std::max(m_randomExcluded, 0);
            if (choices <= 0) {
                return;
            }
            // With 5 tracks and 2 excluded, choices is 3, so the pick is track 0, 1 or 2. A
            // negative exclusion count counts as 0.
            track = static_cast<int>(m_random() % static_cast<uint32_t>(choices));
        }
    } else if (index >= 0 && index < count && index != m_currentTrack) {
        track = index;
    } else {
        return;
    }
    // The choice is stored even when nothing can play, so SetMusicEnabled(true) later replays it.
    m_currentTrack = track;
    m_musicLoop = loop;
    if (m_soundAvailable && m_musicAvailable && m_musicEnabled) {
        // Stops the old handle first so that two tracks never play at once.
        StopMusic();
        m_musicHandle =
            Play(m_tracks[static_cast<size_t>(track)], m_musicVolume, kAudioCentrePan, loop ? 0 : 1, 0);
    }
}

void ApplicationSound::StopMusic() {
    if (m_musicHandle != 0) {
        Stop(m_musicHandle);
        m_musicHandle = 0;
    }
}

void ApplicationSound::SetMusicEnabled(bool enabled) {
    if (enabled) {
        m_musicEnabled = true;
        PlayMusic(-1, m_musicLoop);
    } else {
        StopMusic();
        m_musicEnabled = false;
    }
}

void ApplicationSound::SetMusicVolume(int volume) {
    m_musicVolume = std::max(volume, 0);
    if (m_musicHandle != 0) {
        SetVolume(m_musicHandle, m_musicVolume, kAudioCentrePan);
    }
}

void ApplicationSound::SetEffectsVolume(int volume) {
    if (m_soundAvailable) {
        m_effectsVolume = volume;
    }
}

void ApplicationSound::SetEffectsEnabled(bool enabled) {
    if (m_soundAvailable) {
        m_effectsEnabled = enabled;
    }
}

void ApplicationSound::Tick(uint32_t elapsedMs) {
    m_serviceElapsed += elapsedMs;
    if (m_serviceEnabled && m_serviceElapsed > kServiceIntervalMs) {
        Service();
        m_serviceElapsed = 0;
    }
    // Silence needs no servicing: the loop is woken for it only while sound plays.
    if (m_serviceEnabled && SoundPlaying()) {
        // With 100 ms elapsed, the wait is 234 ms, which brings the total to 334, just over the
        // interval. Right after a service the wait is 334 ms.
        GameApplication::WakeIn(static_cast<uint32_t>(kServiceIntervalMs + 1 - m_serviceElapsed));
    }
}

} // namespace vt2
