#pragma once

// The Game page: the game's difficulty with a description of the one chosen,
// running the hub in a window (with a note on what that needs), and head
// tracking.

#include "hub/options/OptionPage.h"

namespace vt2 {

class GamePage : public OptionPage {
public:
    static constexpr const char kTypeName[] = "GamePage";
    static constexpr const char* kDifficulties[] = {"00 Very Easy", "01 Easy",      "02 Normal",
                                                    "03 Hard",      "04 Very Hard", "05 Impossible"};
    static constexpr const char* kDifficultyDescriptions[] = {
        "80% damage reduction for your squad, 50% increase in damage your squad inflicts.",
        "66% damage reduction for your squad.",
        "33% damage reduction for your squad.",
        "17% damage reduction for your squad.",
        "No damage reduction for your squad.",
        "125% of normal damage for your squad.",
    };
    static constexpr const char kWindowedNote[] =
        "This option requires the desktop to be in High Color (16 bit) mode or better. To check or change "
        "the "
        "color mode, open the Control Panel from the Start menu, double-click Display, go to the Settings "
        "tab "
        "and set the Color Palette to High Color (16 bit) or True Color, then press OK.\n\n"
        "The option takes effect the next time the hub is started, not while it is running.\n\n"
        "Caution: if the hub runs in a window while the desktop is in a lesser color mode, like 256 Colors, "
        "the software will run improperly and show the wrong colors.";

    explicit GamePage(GameSettings& settings) : OptionPage(OptionPageKind::Game, settings) {}

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || OptionPage::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    void Build() override;

    // The description of a difficulty; empty for a value that has none.
    static const char* DifficultyDescription(int32_t difficulty);
    StaticText* Description() const { return m_description; }

protected:
    void Chosen(ComboBox* combo, const std::string& key) override;

private:
    ComboBox* m_difficulty = nullptr;
    StaticText* m_description = nullptr;
};

} // namespace vt2
