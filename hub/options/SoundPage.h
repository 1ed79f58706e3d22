#pragma once

// The Sound page: the hub's music track (while the hub has music), the game's
// music and sound effects with their volumes, the hub's own effects, and the
// game's sound output.

#include "hub/options/OptionPage.h"

namespace vt2 {

class SoundPage : public OptionPage {
public:
    static constexpr const char kTypeName[] = "SoundPage";
    static constexpr const char* kMusicTracks[] = {"00 Prelude", "01 Beneath The Towers", "02 Ready",
                                                   "03 Tidal Oath"};
    static constexpr int kVolumeMax = 127;
    static constexpr int kSliderWidth = 300;

    explicit SoundPage(GameSettings& settings) : OptionPage(OptionPageKind::Sound, settings) {}

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || OptionPage::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    void Build() override;

protected:
    void Chosen(ComboBox* combo, const std::string& key) override;

private:
    ComboBox* m_music = nullptr;
};

} // namespace vt2
