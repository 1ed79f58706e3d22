#pragma once

// The Video page: the player's 3D card (from the video card database), the
// driver the game runs on and its screen resolution, the jungle's canopy, and
// the graphics features. Choosing a card switches each feature to what the
// card should have and greys out what it cannot do; without the
// high-resolution texture archive neither texture resolution can be chosen.
//
// Resolutions are the four the game runs at, stored as Mode 0 to 3; a driver
// offers those its device has a display mode for.

#include "hub/options/OptionPage.h"
#include "hub/options/VideoCardDatabase.h"

namespace vt2 {

class CheckBox;
class RadioBox;
struct DisplayDevice;

class VideoPage : public OptionPage {
public:
    static constexpr const char kTypeName[] = "VideoPage";
    static constexpr const char kLoadFailedText[] = "Failed to load Videocard Database";
    static constexpr const char kHiresArchive[] = "hires.slb";
    static constexpr const char* kCanopies[] = {"00 No Canopy", "01 Light Canopy", "02 Medium Canopy",
                                                "03 Heavy Canopy"};
    struct Resolution {
        int width;
        int height;
    };
    // By Mode: 512 x 384, 640 x 400, 640 x 480 (the default) and 800 x 600.
    static constexpr Resolution kResolutions[] = {{512, 384}, {640, 400}, {640, 480}, {800, 600}};
    static constexpr int32_t kDefaultMode = 2;

    explicit VideoPage(GameSettings& settings) : OptionPage(OptionPageKind::Video, settings) {}

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || OptionPage::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    // Reads "vidcards.dat" first (from the working directory, else from the
    // resource directories): without it the program cannot go on.
    void Build() override;

    const VideoCardDatabase& Database() const { return m_database; }
    // What the card last chosen (or shown when the page was built) can do.
    const VideoCard& CurrentCard() const { return m_card; }
    bool HiresAvailable() const { return m_hiresAvailable; }

    // Whether a device has a display mode for a resolution.
    static bool Offers(const DisplayDevice& device, const Resolution& resolution);

protected:
    void Chosen(ComboBox* combo, const std::string& key) override;

private:
    void FillCards();
    void FillDrivers();
    // The resolutions of the device the settings name, with theirs chosen.
    void FillResolutionsCombo();
    // Makes a card the current one; with its defaults, its features take them.
    void ApplyCard(const VideoCard& card, bool takeDefaults);
    // Shows each feature's setting, enabled as the card and the archive allow.
    void RefreshFeatures();

    VideoCardDatabase m_database;
    VideoCard m_card;
    bool m_hiresAvailable = false;
    ComboBox* m_cards = nullptr;
    ComboBox* m_drivers = nullptr;
    ComboBox* m_resolutions = nullptr;
    RadioBox* m_hires = nullptr;
    RadioBox* m_lores = nullptr;
    RadioBox* m_8bit = nullptr;
    RadioBox* m_16bit = nullptr;
    CheckBox* m_dynamicLighting = nullptr;
    CheckBox* m_skyDome = nullptr;
    CheckBox* m_fog = nullptr;
    CheckBox* m_filter = nullptr;
    CheckBox* m_glow = nullptr;
    CheckBox* m_detailMap = nullptr;
};

} // namespace vt2
