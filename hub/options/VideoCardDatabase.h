#pragma once

// "vidcards.dat": the 3D video cards the Video page offers, what each should
// have switched on and what it cannot do.
//
// The file is read line by line like "game.cfg" (at most 255 bytes a line,
// the rest of a longer line dropped; cut at the first CR, LF or zero byte;
// the keyword up to the first blank, '=' or line end, the value after the
// blanks and '=' that follow). Keywords are compared exactly, in upper case:
//
//   NEW_CARD                 opens a record with the initial values
//   NAME, ENUM               the card's name; its number (decimal)
//   DEFAULT_<feature>        the feature is on when the card is chosen
//   DISABLE_<feature>        the feature's control is greyed out
//   END_CARD                 closes the record and keeps it
//
// with the features HIRESTEXTURES, 8BITTEXTURES, FOG, DYNAMICLIGHTING,
// SKYDOME and FILTER. A value is true when, upper-cased, it is "TRUE" or "1";
// anything else is false. The two texture features are each a choice between
// two settings, so their lines always set both halves, one true and one
// false: DISABLE_HIRESTEXTURES FALSE greys out low resolution instead.
//
// Lines with other keywords are skipped, and so is everything outside a
// NEW_CARD ... END_CARD block: a record that is never closed is not kept.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vt2 {

inline constexpr char kVideoCardFile[] = "vidcards.dat";
// The card the list shows when the player has not named one.
inline constexpr char kReferenceCardName[] = "3Dfx Reference Card";

struct VideoCard {
    std::string name;
    int32_t number = -1;

    bool defaultHires = false;
    bool defaultLores = false;
    bool default8Bit = false;
    bool default16Bit = false;
    bool defaultFog = false;
    bool defaultDynamicLighting = false;
    bool defaultSkyDome = false;
    bool defaultFilter = false;
    // Every card glows and maps detail; no keyword changes these.
    bool defaultGlow = true;
    bool defaultDetailMap = true;

    bool hiresDisabled = false;
    bool loresDisabled = false;
    bool eightBitDisabled = false;
    bool sixteenBitDisabled = false;
    bool fogDisabled = false;
    bool dynamicLightingDisabled = false;
    bool skyDomeDisabled = false;
    bool filterDisabled = false;
    bool glowDisabled = false;
    bool detailMapDisabled = false;

    friend bool operator==(const VideoCard&, const VideoCard&) = default;
};

// The truth rule of the file's values.
bool VideoCardTruth(std::string_view value);

class VideoCardDatabase {
public:
    // Reads the file in place of the cards held; false (and no cards) when it
    // cannot be opened or read.
    bool Load(const std::string& path = kVideoCardFile);
    // The same for the file found by name among the resources: a loose file of
    // the registered directories (an installed hub's game directory, then its
    // shipped data), else an archive member.
    bool LoadResource(std::string_view name = kVideoCardFile);
    // Reads the cards of a whole file's text in place of the cards held.
    void Parse(std::string_view text);

    // The first card of that name; null when there is none.
    const VideoCard* Find(std::string_view name) const;
    // The cards in file order.
    const std::vector<VideoCard>& Cards() const { return m_cards; }

private:
    class Reader;
    // Reads at most limit bytes of the open file; false on a read error.
    bool Read(std::FILE* file, uint64_t limit);

    std::vector<VideoCard> m_cards;
};

} // namespace vt2
