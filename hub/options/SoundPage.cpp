/*
 * Builds the sound page: a track list for the hub's music when there is music, volume sliders and
 * on/off boxes tied to GameSettings, and the sound output radios. Choosing a track plays it at
 * once through the application's sound.
 */
#include "hub/options/SoundPage.h"

#include "framework/GameApplication.h"
#include "gadgets/ComboBox.h"
#include "gadgets/StaticText.h"

#include <iterator>
#include <string>

namespace vt2 {

namespace {

constexpr int kVolumeColumn = 270;

// Null when there is no application instance, so every caller checks before use.
ApplicationSound* HubSound() {
    GameApplication* app = GameApplication::Instance();
    return app != nullptr ? &app->Sound() : nullptr;
}

} // namespace

void SoundPage::Build() {
    const int x = kFirstColumn;
    // The hub's own music: only offered when the hub has music to play.
    ApplicationSound* sound = HubSound();
    if (sound != nullptr && sound->MusicAvailable()) {
        AddLabel("musiclistlabel", "Music Selection", x, 10);
        m_music = AddCombo("musiclist", kVolumeColumn, 10, kControlWidth, {},
                           {std::begin(kMusicTracks), std::end(kMusicTracks)});
        const int track = sound->CurrentTrack();
        // The current track's index doubles as its key; an index outside the four tracks leaves
        // nothing selected.
        if (track >= 0 && track < static_cast<int>(std::size(kMusicTracks))) {
            m_music->Select(std::to_string(track), false);
        }
    }

    AddLabel("label2", "Volume", kVolumeColumn, 50);
    AddCheckBox("music", "Music", x, 72, &GameSettings::musicOn);
    AddSlider("musicvolume", kVolumeColumn, 72, kSliderWidth, 0, kVolumeMax, &GameSettings::musicVolume, 16);
    AddCheckBox("hubsoundeffects", "HUB Sound Effects", x, 100, &GameSettings::hubSoundEffectsOn);
    AddCheckBox("soundeffects", "Game Sound Effects", x, 128, &GameSettings::soundEffectsOn);
    AddSlider("soundvolume", kVolumeColumn, 128, kSliderWidth, 0, kVolumeMax,
              &GameSettings::soundEffectsVolume, 16);

    // directSound stores 1 for Direct Sound and 0 for WaveOut.
    AddRadio("directsound", "soundoutput", "Use Direct Sound", x, 170, &GameSettings::directSound, 1);
    AddRadio("waveout", "soundoutput", "Use WaveOut", x, 194, &GameSettings::directSound, 0);
}

void SoundPage::Chosen(ComboBox* combo, const std::string& key) {
    ApplicationSound* sound = HubSound();
    // m_music stays null when the list was not built, so only that list's choices reach PlayMusic.
    if (combo == m_music && sound != nullptr) {
        sound->PlayMusic(KeyNumber(key), true);
    }
}

} // namespace vt2
