/*
 * Builds the gallery page of check boxes, radio boxes and two-state buttons, and logs what
 * clicking them does. BuildChecksPage creates the frame, attaches it to the parent and then calls
 * Build, which lays out every gadget through the Add, Text, Heading and Mark helpers. Clicks come
 * up to HandleMemo, which logs the clicked gadget's name and state and calls ShowChoices to
 * rewrite the line naming the checked member of each radio group. That line, m_choices, is created
 * in Build, so Build must run before any memo arrives.
 */
#include "ChecksPage.h"

#include "Gallery.h"

#include "framework/Memo.h"
#include "gadgets/CheckBox.h"
#include "gadgets/Frame.h"
#include "gadgets/RadioBox.h"
#include "gadgets/StaticText.h"
#include "gadgets/Style.h"
#include "gadgets/TwoStateButton.h"

#include <string>

namespace vt2::gallery {

namespace {

constexpr Colour kBackdrop{20, 32, 56};
constexpr Colour kAmber{255, 200, 64};
constexpr Colour kCyan{120, 220, 230};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kSteel{70, 96, 140};

// Positions and sizes a new gadget, makes it visible and appends it behind parent's earlier
// children. It returns the same pointer typed as T, so callers can chain setters on it.
template <typename T>
T* Add(Gadget* parent, T* gadget, int x, int y, int w, int h) {
    gadget->MoveTo(x, y);
    gadget->SetSize(w, h);
    gadget->SetVisible(true);
    parent->AddChildBack(gadget);
    return gadget;
}

// A visible static text whose gadget name can differ from the text it shows. It defaults to helv13
// in white.
StaticText* Text(Gadget* parent, const char* name, const char* text, int x, int y, int w, int h,
                 const char* font = "helv13.fnt", Colour colour = kWhite) {
    auto* t = Add(parent, new StaticText(name, text), x, y, w, h);
    t->SetFont(font);
    t->SetColor(colour);
    return t;
}

// A heading uses its text as its gadget name too.
void Heading(Gadget* parent, const char* text, int x, int y) {
    Text(parent, text, text, x, y, 300, 20, "helv15.fnt", kAmber);
}

// As the option pages use them: 250 x 20, the label in "helv17" beside the mark.
template <typename T>
T* Mark(Gadget* parent, T* box, int x, int y) {
    Add(parent, box, x, y, 250, 20);
    box->SetFont("helv17.fnt");
    box->SetAlignment(kAlignTopLeft);
    return box;
}

class ChecksPage : public Frame {
public:
    ChecksPage() : Frame("Checks") { SetFillColor(kBackdrop); }

    void Build();

    // Memos without a source, and every kind except click and double-click, are dropped by
    // returning true. The rest are logged as name, memo type and checked or clear. The choices
    // line is rewritten after every click because a radio box click may have moved its group's
    // check.
    bool HandleMemo(GadgetMemo& memo) override {
        Gadget* source = memo.Source();
        if (source == nullptr || !(memo.IsA(ClickMemo::kTypeName) || memo.IsA(DblClickMemo::kTypeName))) {
            return true;
        }
        auto* button = static_cast<TwoStateButton*>(source);
        App()->Log(std::string(source->Name()) + " " + memo.TypeName() + " " +
                   (button->IsChecked() ? "checked" : "clear"));
        ShowChoices();
        return true;
    }

private:
    void ShowChoices() {
        std::string text;
        // For each group this adds the checked box's label, or '-' when none is checked, with
        // three spaces between groups. At start the line reads "texture: Use High Resolution
        // Textures   mousecontrol: -".
        for (const char* group : {"texture", "mousecontrol"}) {
            const RadioBox* choice = RadioBox::CheckedInGroup(group);
            text += std::string(text.empty() ? "" : "   ") + group + ": " + (choice ? choice->Label() : "-");
        }
        m_choices->SetText(text.c_str());
    }

    StaticText* m_choices = nullptr;
};

void ChecksPage::Build() {
    Heading(this, "Check boxes", 20, 4);
    // Rows step down 24 pixels from y 30.
    Mark(this, new CheckBox("dynamiclighting", "Dynamic Lighting"), 20, 30)->SetChecked(true);
    Mark(this, new CheckBox("skydome", "Background Sky"), 20, 54);
    CheckBox* filter = Mark(this, new CheckBox("filter", "Texture Filtering (disabled)"), 20, 78);
    // Checked first and then disabled, so it shows a disabled box that stays checked. The glow box
    // below is disabled while clear.
    filter->SetChecked(true);
    filter->SetPointerEnabled(false);
    Mark(this, new CheckBox("glow", "Glow Effects (disabled)"), 20, 102)->SetPointerEnabled(false);
    // Uses Add rather than Mark, so it keeps its 360-pixel width and default alignment and takes
    // only Mark's font.
    CheckBox* wide =
        Add(this, new CheckBox("infobox", "Walkerpod Info Box, label centred"), 20, 126, 360, 20);
    wide->SetFont("helv17.fnt");
    CheckBox* dark = Mark(this, new CheckBox("hubwindowed", "Run the hub in a window"), 20, 150);
    dark->SetFaceColor(kSteel);
    dark->SetLabelColor(kWhite);
    // The 10 x 10 size is a placeholder that SizeToContent replaces, after the alignment has been
    // set.
    CheckBox* sized =
        Add(this, new CheckBox("autohead", "Auto Head Tracking (sized to its label)"), 20, 174, 10, 10);
    sized->SetAlignment(kAlignTopLeft);
    sized->SizeToContent();

    Heading(this, "Radio boxes", 420, 4);
    Text(this, "texturelabel", "Textures (group \"texture\")", 420, 30, 300, 18, "helv13.fnt", kCyan);
    Mark(this, new RadioBox("hirestextures", "texture", "Use High Resolution Textures"), 420, 50)
        ->SetChecked(true);
    Mark(this, new RadioBox("lorestextures", "texture", "Use Low Resolution Textures"), 420, 74);
    Text(this, "mouselabel", "Mouse control (group \"mousecontrol\")", 420, 106, 300, 18, "helv13.fnt",
         kCyan);
    // Each pair is a gadget name and its label.
    const char* modes[][2] = {{"mc_simu_mouse_chassis", "Simulation (Absolute)"},
                              {"mc_simu_mouse_absolute", "Simulation (Relative)"},
                              {"mc_arcade_mode_no_physics", "Arcade Mode (No Physics)"},
                              {"mc_arcade_mode_turn_limits", "Arcade Mode (Turn Rate Limits)"}};
    // The four modes land at 126, 150, 174 and 198, which leaves y at 222 for the disabled choice.
    int y = 126;
    for (const auto& mode : modes) {
        Mark(this, new RadioBox(mode[0], "mousecontrol", mode[1]), 420, y);
        y += 24;
    }
    RadioBox* off = Mark(this, new RadioBox("mc_disabled", "mousecontrol", "A disabled choice"), 420, y);
    off->SetPointerEnabled(false);

    Heading(this, "Two-state buttons", 20, 230);
    // Passes nullptr as the label and supplies an up and a down picture. The plain button below
    // has a text label and no pictures.
    auto* music =
        Add(this, new TwoStateButton("music", nullptr, "but1up.jpg", "but1dn.jpg"), 20, 256, 69, 30);
    music->SetHelpText("A picture button: down while checked");
    auto* plain = Add(this, new TwoStateButton("plain", "Sunken while checked"), 110, 256, 180, 30);
    plain->SetFaceColor(kSteel);
    plain->SetLabelColor(kWhite);
    plain->SetFont("helv13.fnt");

    // Filled in at once, so the initial choices show before any click.
    m_choices = Text(this, "choices", "", 20, 310, 760, 18, "helv13.fnt", kCyan);
    ShowChoices();
    Text(this, "ChecksNote",
         "A click turns a check box over; a radio box checks itself and clears the other of its group. "
         "Disabled boxes are greyed and show no cross.",
         20, 334, 700, 36, "helv11.fnt", kCyan);
}

} // namespace

// The page sits 50 pixels down and is 518 tall, so it ends at 568, just above the status bar at
// 570. Unlike Add, this makes no SetVisible call. Build runs only after the page has joined
// parent's children.
Gadget* BuildChecksPage(Gadget* parent) {
    auto* page = new ChecksPage;
    page->MoveTo(0, 50);
    page->SetSize(800, 518);
    parent->AddChildFront(page);
    page->Build();
    return page;
}

} // namespace vt2::gallery
