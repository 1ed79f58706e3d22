#pragma once

// One choice of several: a round mark, filled while checked, with its label
// beside it. Radio boxes join a group by name (groups are process-wide and
// made on first use); at most one box of a group is checked. A click on a box
// checks it and unchecks the group's previous choice; a click on the checked
// box changes nothing but still reports the click. A destroyed box leaves its
// group.

#include "gadgets/TwoStateButton.h"

#include <string>

namespace vt2 {

class RadioBox : public TwoStateButton {
public:
    static constexpr const char kTypeName[] = "RadioBox";

    // Joins group; black label on the grey face like a check box.
    RadioBox(const char* name, const char* group, const char* label);
    ~RadioBox() override;

    void Destroy() override;
    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || TwoStateButton::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;
    // Becomes the group's choice (when it is not already), then clicks like a button.
    void Click(int buttons) override;
    // Checking makes the box the group's choice and unchecks the one before;
    // unchecking the choice leaves the group with none.
    void SetChecked(bool checked) override;

    const std::string& Group() const { return m_group; }

    // The checked box of a group; null when it has none or does not exist.
    static RadioBox* CheckedInGroup(const std::string& group);
    // Whether a group of that name has been made.
    static bool GroupExists(const std::string& group);

private:
    void LeaveGroup();

    std::string m_group;
    bool m_inGroup = true;
};

} // namespace vt2
