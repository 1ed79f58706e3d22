/*
 * Builds and drives the Video options page. Build loads the card database, stops the program when
 * it cannot be read, and lays out the combos and feature controls. It then fills the lists and
 * shows the features. The page and GameSettings share state: the chosen card, device and mode are
 * written to the settings, and the current card's copy in m_card decides which feature controls
 * are greyed out. Choosing a card resets the features to its defaults. Choosing a driver refills
 * the resolutions and, when needed, picks one the driver offers.
 */
#include "hub/options/VideoPage.h"

#include "framework/Fatal.h"
#include "gadgets/CheckBox.h"
#include "gadgets/ComboBox.h"
#include "gadgets/RadioBox.h"
#include "hub/options/DisplayDevices.h"
#include "hub/options/OptionsScreen.h"
#include "platform/Trace.h"

#include <iterator>
#include <string>

namespace vt2 {

namespace {

// The x position of the right-hand column of texture radios and feature check boxes; the combos
// stand in the kFirstColumn column.
constexpr int kFeatureColumn = 330;

// Decided by the device name alone: any name containing "Glide" counts, and every other device is
// treated as Direct3D when a driver is chosen.
bool IsGlide(const DisplayDevice& device) {
    return device.name.find("Glide") != std::string::npos;
}

} // namespace

// A linear search; the first mode of the right size with at least 16 bits of depth answers true.
// For example, a 640 x 480 mode at 8 bits does not offer 640 x 480.
bool VideoPage::Offers(const DisplayDevice& device, const Resolution& resolution) {
    for (const DisplayMode& mode : device.modes) {
        // The game draws in 16-bit colour; any mode at least that deep will do.
        if (mode.width == resolution.width && mode.height == resolution.height && mode.depth >= 16) {
            return true;
        }
    }
    return false;
}

void VideoPage::Build() {
    // The working directory's file first; an installed hub has its shipped
    // copy among the resource directories, behind the player's own.
    if (!m_database.Load() && !m_database.LoadResource()) {
        // Neither the working directory nor the resources gave a readable database, so there are
        // no cards to offer and the program stops here.
        FatalError("%s", kLoadFailedText);
    }
    // Checked once per build. ApplyCard and RefreshFeatures both read this flag, so without the
    // archive both texture radios stay greyed out and high resolution is never taken from a card's
    // defaults.
    m_hiresAvailable = HiresArchiveAvailable(kHiresArchive);

    const int x = kFirstColumn;
    AddLabel("videocardslabel", "3D Video Cards", x, 10);
    // The three combos are kept so that Chosen can tell which one fired by comparing pointers; the
    // canopy combo is bound straight to its setting and needs no handling here.
    m_cards = AddCombo("videocards", x, 32);
    AddLabel("3dcardslabel", "3D Card Drivers", x, 62);
    m_drivers = AddCombo("3dcards", x, 84);
    AddLabel("cardresolutionslabel", "Card Resolutions", x, 114);
    m_resolutions = AddCombo("cardresolutions", x, 136);
    AddLabel("junglecanopylabel", "Jungle Canopy Density", x, 166);
    AddCombo("junglecanopy", x, 188, kControlWidth, &GameSettings::jungleCanopy,
             {std::begin(kCanopies), std::end(kCanopies)});

    const int f = kFeatureColumn;
    // Each radio pair shares a group name and one setting: the first radio stands for the value 1
    // and the second for 0, so exactly one of each pair matches the setting.
    m_hires = AddRadio("hirestextures", "texture", "Use High Resolution Textures (Better textures)", f, 10,
                       &GameSettings::hiresTextures, 1);
    m_lores = AddRadio("lorestextures", "texture", "Use Low Resolution Textures (Higher frame rate)", f, 32,
                       &GameSettings::hiresTextures, 0);
    m_8bit = AddRadio("8bittextures", "texturepixeldepth", "Use 8 Bit Textures", f, 64,
                      &GameSettings::eightBitTextures, 1);
    m_16bit = AddRadio("16bittextures", "texturepixeldepth", "Use 16 Bit Textures", f, 86,
                       &GameSettings::eightBitTextures, 0);
    m_dynamicLighting =
        AddCheckBox("dynamiclighting", "Dynamic Lighting", f, 118, &GameSettings::dynamicLighting);
    m_skyDome = AddCheckBox("skydome", "Background Sky", f, 140, &GameSettings::skyDome);
    // Fog is a card feature like the others, so the player may switch it
    // too, where the card allows it.
    m_fog = AddCheckBox("fog", "Fog", f, 162, &GameSettings::fog);
    m_filter = AddCheckBox("filter", "Texture Filtering", f, 184, &GameSettings::filter);
    m_glow = AddCheckBox("glow", "Glow Effects", f, 206, &GameSettings::glow);
    m_detailMap = AddCheckBox("detailmap", "Detail Mapping", f, 228, &GameSettings::detailMap);
    // The info box is not a card feature, so no card enables, disables or resets it, and it is not
    // kept in a member.
    AddCheckBox("infobox", "Walkerpod Info Box", f, 250, &GameSettings::infoBox);

    // The order matters: FillCards sets m_card through ApplyCard before RefreshFeatures reads its
    // disabled flags, and FillResolutionsCombo needs the drivers' saved device.
    FillCards();
    FillDrivers();
    FillResolutionsCombo();
    RefreshFeatures();
}

void VideoPage::FillCards() {
    const std::vector<VideoCard>& cards = m_database.Cards();
    for (size_t i = 0; i < cards.size(); ++i) {
        // The key is the card's index as text; Chosen turns it back with KeyNumber to find the
        // card in the database.
        m_cards->AddItem(std::to_string(i), cards[i].name);
    }
    // The card the player named before, or the reference card for one who has not.
    const std::string& named = Settings().videoCard;
    // Find returns the first card of that name, so with two cards of one name the first is always
    // the one shown.
    const VideoCard* card = m_database.Find(named.empty() ? std::string_view(kReferenceCardName) : named);
    // With no match, nothing is selected and m_card keeps its initial values, so no feature
    // control is greyed out by a card.
    if (card == nullptr) {
        return;
    }
    // The pointer difference gives the index used as its key; for example, the third card of the
    // list is selected as "2".
    m_cards->Select(std::to_string(card - cards.data()), false);
    // The shown card's limits hold from the start, and its number goes with
    // its name to the game; the features keep the player's settings.
    ApplyCard(*card, false);
}

void VideoPage::FillDrivers() {
    const std::vector<DisplayDevice>& devices = DisplayDevices();
    for (size_t i = 0; i < devices.size(); ++i) {
        const std::string key = std::to_string(i);
        // A device's key is its index in DisplayDevices(), which is what Settings().device stores
        // and Chosen reads back.
        m_drivers->AddItem(key, devices[i].name);
        // A device that cannot draw in 3D keeps its place in the list, but the game cannot run on it.
        m_drivers->SetItemEnabled(key, devices[i].is3d);
    }
    // Selects the saved device by its index; the settings are not changed here.
    m_drivers->Select(std::to_string(Settings().device), false);
}

void VideoPage::FillResolutionsCombo() {
    const std::vector<DisplayDevice>& devices = DisplayDevices();
    const int32_t index = Settings().device;
    // A saved device index outside the current device list leaves the resolution list empty.
    const bool known = index >= 0 && static_cast<size_t>(index) < devices.size();
    const std::string name = known ? devices[static_cast<size_t>(index)].name : std::string();
    Trace("Entering FillResolutionsCombo with '%s'\n", name.c_str());
    // Cleared first, so a driver change never keeps the resolutions of the previous device.
    m_resolutions->ClearItems();
    if (!known) {
        Trace("Couldn't find default device.");
        return;
    }
    const DisplayDevice& device = devices[static_cast<size_t>(index)];
    // Keys are Mode numbers, not list positions. For example, a device without 512 x 384 still
    // lists 640 x 480 under "2", which is the value stored in Settings().mode.
    for (size_t mode = 0; mode < std::size(kResolutions); ++mode) {
        const Resolution& r = kResolutions[mode];
        if (!Offers(device, r)) {
            continue;
        }
        // Every entry is named at 16 bits, the depth the game draws in, whatever depth the
        // matching device mode has.
        m_resolutions->AddItem(std::to_string(mode), DisplayModeName(r.width, r.height, 16));
        if (static_cast<int32_t>(mode) == kDefaultMode) {
            Trace(IsGlide(device) ? "Found default mode for Glide\n" : "Found default mode for Direct3D\n");
        }
    }
    // The saved mode may be one this device does not offer; Chosen's driver branch checks
    // HasSelection afterwards and picks a fallback.
    m_resolutions->Select(std::to_string(Settings().mode), false);
}

void VideoPage::ApplyCard(const VideoCard& card, bool takeDefaults) {
    // The card is copied, so the page's limits stay as they were chosen even if the database is
    // loaded again.
    m_card = card;
    GameSettings& settings = Settings();
    // The card's number goes to the settings on every call, with or without its defaults, so the
    // game always gets the number of the card shown.
    settings.chipSet = card.number;
    if (takeDefaults) {
        // High resolution needs its archive; without it the setting stays off.
        settings.hiresTextures = card.defaultHires && m_hiresAvailable;
        settings.eightBitTextures = card.default8Bit;
        settings.fog = card.defaultFog;
        settings.dynamicLighting = card.defaultDynamicLighting;
        settings.skyDome = card.defaultSkyDome;
        settings.filter = card.defaultFilter;
        settings.glow = card.defaultGlow;
        settings.detailMap = card.defaultDetailMap;
    }
}

void VideoPage::RefreshFeatures() {
    const GameSettings& settings = Settings();
    (settings.hiresTextures ? m_hires : m_lores)->SetChecked(true);
    (settings.eightBitTextures ? m_8bit : m_16bit)->SetChecked(true);
    // High and low resolution both need the archive; with it, each radio is enabled unless the
    // card disables that half.
    m_hires->SetPointerEnabled(m_hiresAvailable && !m_card.hiresDisabled);
    m_lores->SetPointerEnabled(m_hiresAvailable && !m_card.loresDisabled);
    m_8bit->SetPointerEnabled(!m_card.eightBitDisabled);
    m_16bit->SetPointerEnabled(!m_card.sixteenBitDisabled);
    // One row per check box feature ties its control, its current setting and the card's limit, so
    // all six are shown and enabled the same way.
    const struct {
        CheckBox* box;
        bool on;
        bool disabled;
    } features[] = {
        {m_dynamicLighting, settings.dynamicLighting, m_card.dynamicLightingDisabled},
        {m_skyDome, settings.skyDome, m_card.skyDomeDisabled},
        {m_fog, settings.fog, m_card.fogDisabled},
        {m_filter, settings.filter, m_card.filterDisabled},
        {m_glow, settings.glow, m_card.glowDisabled},
        {m_detailMap, settings.detailMap, m_card.detailMapDisabled},
    };
    // A feature the card disables still shows the player's setting; only its pointer input is
    // turned off.
    for (const auto& feature : features) {
        feature.box->SetChecked(feature.on);
        feature.box->SetPointerEnabled(!feature.disabled);
    }
}

void VideoPage::Chosen(ComboBox* combo, const std::string& key) {
    GameSettings& settings = Settings();
    // A key that is not a valid card index, such as one KeyNumber cannot read, leaves the settings
    // and controls as they are.
    if (combo == m_cards) {
        const int32_t index = KeyNumber(key);
        const std::vector<VideoCard>& cards = m_database.Cards();
        if (index < 0 || static_cast<size_t>(index) >= cards.size()) {
            return;
        }
        const VideoCard& card = cards[static_cast<size_t>(index)];
        // The name is saved so that FillCards finds the same card when the page is built again.
        settings.videoCard = card.name;
        // Unlike at build time, choosing a card overwrites all eight feature settings with its
        // defaults before they are shown.
        ApplyCard(card, true);
        RefreshFeatures();
    } else if (combo == m_drivers) {
        const std::vector<DisplayDevice>& devices = DisplayDevices();
        const int32_t index = KeyNumber(key);
        if (index < 0 || static_cast<size_t>(index) >= devices.size()) {
            return;
        }
        // Only names containing "Glide" clear direct3D; this and the device index are stored
        // before the resolutions are rebuilt from them.
        settings.direct3D = !IsGlide(devices[static_cast<size_t>(index)]);
        settings.device = index;
        FillResolutionsCombo();
        // Skipped when the saved mode is still offered, or when the device offers none of the four
        // resolutions and the list is empty.
        if (!m_resolutions->HasSelection() && !m_resolutions->Items().empty()) {
            // The resolution chosen before is not one this driver offers: its
            // default when it has it, else the first it has.
            const std::string fallback = std::to_string(kDefaultMode);
            // For example, with a saved Mode 0 (512 x 384) and a driver offering 640 x 480 and 800
            // x 600, key "2" exists and is chosen; with only 800 x 600, the only key held is "3".
            const std::string& chosen = m_resolutions->Items().count(fallback) != 0
                                            ? fallback
                                            : m_resolutions->Items().begin()->first;
            m_resolutions->Select(chosen, false);
            // The fallback is written back at once, so the settings never keep a mode the chosen
            // driver lacks.
            settings.mode = KeyNumber(chosen);
        }
    } else if (combo == m_resolutions) {
        // The key is already the Mode number, as FillResolutionsCombo built it.
        settings.mode = KeyNumber(key);
    }
}

} // namespace vt2
