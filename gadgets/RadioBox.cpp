/*
 * Keeps each group's checked box in one process-wide map, so a box can uncheck the previous choice
 * without holding a link to it. StoreChecked changes only a box's own state, while SetChecked also
 * updates the map.
 */
#include "gadgets/RadioBox.h"

#include "framework/Draw.h"
#include "gadgets/CheckBox.h"

#include <map>

namespace vt2 {

namespace {

// Every group by name, with its checked box (null: none).
std::map<std::string, RadioBox*>& Groups() {
    static std::map<std::string, RadioBox*> groups;
    return groups;
}

} // namespace

RadioBox::RadioBox(const char* name, const char* group, const char* label)
    : TwoStateButton(name, label), m_group(group != nullptr ? group : "") {
    SetFaceColor(CheckBox::kFaceColour);
    SetLabelColor({0, 0, 0});
    // try_emplace keeps an existing group's choice when another box joins the group.
    Groups().try_emplace(m_group, nullptr);
}

RadioBox::~RadioBox() {
    LeaveGroup();
}

void RadioBox::Destroy() {
    LeaveGroup();
    TwoStateButton::Destroy();
}

void RadioBox::LeaveGroup() {
    if (!m_inGroup) {
        return;
    }
    m_inGroup = false;
    const auto it = Groups().find(m_group);
    // The entry is cleared only when this box is the choice; the group name stays in the map.
    if (it != Groups().end() && it->second == this) {
        it->second = nullptr;
    }
}

RadioBox* RadioBox::CheckedInGroup(const std::string& group) {
    const auto it = Groups().find(group);
    return it != Groups().end() ? it->second : nullptr;
}

bool RadioBox::GroupExists(const std::string& group) {
    return Groups().count(group) != 0;
}

void RadioBox::SetChecked(bool checked) {
    if (!m_inGroup) {
        // A destroyed box only keeps its own look.
        StoreChecked(checked);
        return;
    }
    RadioBox*& choice = Groups()[m_group];
    if (checked) {
        if (choice != nullptr && choice != this) {
            // The old choice is unchecked with StoreChecked, which changes only its look; the map
            // entry is rewritten on the next line.
            choice->StoreChecked(false);
        }
        choice = this;
    } else if (choice == this) {
        choice = nullptr;
    }
    StoreChecked(checked);
}

void RadioBox::Click(int buttons) {
    if (!m_inGroup || CheckedInGroup(m_group) != this) {
        SetChecked(true);
    }
    Button::Click(buttons);
}

void RadioBox::Draw(const Rect& clip) {
    const int s = MarkSize();
    SetColor(FaceColor());
    FillRect(clip.left, clip.top, clip.right, clip.bottom);
    SetColor(MarkFill());
    // Example: with a mark size of 12, the mark is filled from 1 to 12 and outlined from 0 to 13.
    // When checked, it is also filled inside from 3 to 10.
    FillEllipse({1, 1, s, s});
    SetColor(LabelColor());
    Ellipse({0, 0, s + 1, s + 1});
    if (IsChecked()) {
        FillEllipse({3, 3, s - 2, s - 2});
    }
    DrawMarkLabel();
}

} // namespace vt2
