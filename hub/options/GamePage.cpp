/*
 * Builds the Game options page: a difficulty combo bound to the settings' difficulty with a
 * description label under it, a windowed-hub check box with a small-font note, and a head-tracking
 * check box in a second column. Build must run before Chosen, which rewrites the description
 * whenever the difficulty combo reports a choice.
 */
#include "hub/options/GamePage.h"

#include "gadgets/CheckBox.h"
#include "gadgets/ComboBox.h"
#include "gadgets/StaticText.h"

#include <iterator>

namespace vt2 {

namespace {

constexpr int kSecondColumn = 300;

} // namespace

const char* GamePage::DifficultyDescription(int32_t difficulty) {
    // A value outside the table, negative or too large (say 6 with six descriptions), gets an
    // empty string rather than an out-of-range read.
    if (difficulty < 0 || difficulty >= static_cast<int32_t>(std::size(kDifficultyDescriptions))) {
        return "";
    }
    return kDifficultyDescriptions[difficulty];
}

void GamePage::Build() {
    const int x = kFirstColumn;
    AddLabel("label1", "Game Difficulty", x, 45);
    m_difficulty = AddCombo("difficulty", x, 67, kControlWidth, &GameSettings::difficulty,
                            {std::begin(kDifficulties), std::end(kDifficulties)});
    m_description =
        AddLabel("label1", DifficultyDescription(Settings().difficulty), x, 97, kControlWidth, 150);
    m_description->SetFont("helv15.fnt");

    AddCheckBox("hubwindowed", "Run the hub in a window", x, 247, &GameSettings::hubWindowed);
    // The note is long for its place: it takes a smaller font than the labels.
    StaticText* note = AddLabel("label2", kWindowedNote, x, 267, kControlWidth, 200);
    note->SetFont("helv13.fnt");

    AddCheckBox("autohead", "Auto Head Tracking", kSecondColumn, 45, &GameSettings::autoHeadTracking);
}

void GamePage::Chosen(ComboBox* combo, const std::string& /*key*/) {
    if (combo == m_difficulty) {
        // The description is read back from the settings the combo is bound to; choices from other
        // combos are ignored.
        m_description->SetText(DifficultyDescription(Settings().difficulty));
    }
}

} // namespace vt2
