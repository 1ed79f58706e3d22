/*
 * Builds the gallery page of combo boxes, a tab bar and a button that opens a message box, and
 * logs what they report. BuildCombosPage attaches a CombosPage to its parent and calls Build,
 * which fills the combos and tabs. Build also keeps the chosen-item label, the tab label and the
 * notice button in members. HandleMemo turns combo selections, tab selections and clicks into log
 * lines and updates the two labels. When the click came from the notice button, it also opens a
 * GadgetMessageBox.
 */
#include "CombosPage.h"

#include "Gallery.h"

#include "framework/Memo.h"
#include "gadgets/Button.h"
#include "gadgets/ComboBox.h"
#include "gadgets/Frame.h"
#include "gadgets/GadgetMessageBox.h"
#include "gadgets/StaticText.h"
#include "gadgets/TabBar.h"

#include <string>

namespace vt2::gallery {

namespace {

constexpr Colour kBackdrop{20, 32, 56};
constexpr Colour kAmber{255, 200, 64};
constexpr Colour kCyan{120, 220, 230};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kSteel{70, 96, 140};

// The same placement helper as the other pages: position, size, visible, then appended behind
// parent's earlier children.
template <typename T>
T* Add(Gadget* parent, T* gadget, int x, int y, int w, int h) {
    gadget->MoveTo(x, y);
    gadget->SetSize(w, h);
    gadget->SetVisible(true);
    parent->AddChildBack(gadget);
    return gadget;
}

StaticText* Text(Gadget* parent, const char* name, const char* text, int x, int y, int w, int h,
                 const char* font = "helv13.fnt", Colour colour = kWhite) {
    auto* t = Add(parent, new StaticText(name, text), x, y, w, h);
    t->SetFont(font);
    t->SetColor(colour);
    return t;
}

void Heading(Gadget* parent, const char* text, int x, int y) {
    Text(parent, text, text, x, y, 300, 20, "helv15.fnt", kAmber);
}

// A 22-pixel-high combo in steel with white text. The plain flag goes to the ComboBox constructor
// unchanged.
ComboBox* Combo(Gadget* parent, const char* name, int x, int y, int w, bool plain = false) {
    auto* combo = Add(parent, new ComboBox(name, plain), x, y, w, 22);
    combo->SetFont("helv13.fnt");
    combo->SetFaceColor(kSteel);
    combo->SetLabelColor(kWhite);
    return combo;
}

// Out of order on purpose: the combo sorts them by the numbers in their keys.
constexpr const char* kModes[] = {"1280x1024", "640x480",   "1024x768",  "320x240",  "1920x1080",
                                  "800x600",   "1600x1200", "512x384",   "1280x720", "720x576",
                                  "1152x864",  "320x200",   "960x720",   "1440x900", "1280x800",
                                  "400x300",   "1360x768",  "832x624",   "640x400",  "1680x1050",
                                  "1280x960",  "720x480",   "1400x1050", "1024x600", "1280x768"};

// Twelve tabs for the 360-pixel bar that Build makes.
constexpr const char* kTabs[] = {"General", "Video",  "Sound",    "Controls",  "Network", "Chat",
                                 "Clans",   "Arenas", "Campaign", "Downloads", "Help",    "About"};

class CombosPage : public Frame {
public:
    CombosPage() : Frame("Combos") { SetFillColor(kBackdrop); }

    void Build();

    bool HandleMemo(GadgetMemo& memo) override {
        Gadget* source = memo.Source();
        // rfind with position 0 can only match at the start, so this drops every memo whose type
        // name begins with Mouse, as well as memos without a source.
        if (source == nullptr || std::string(memo.TypeName()).rfind("Mouse", 0) == 0) {
            return true;
        }
        std::string line = std::string(source->Name()) + " " + memo.TypeName();
        // The dynamic_cast chain takes the first matching memo kind. A memo of none of the three
        // kinds is still logged, with just its name and type.
        if (auto* select = dynamic_cast<ComboSelectMemo*>(&memo)) {
            line += " " + select->Key();
            auto* combo = static_cast<ComboBox*>(source);
            // The label shows ItemText for the chosen key, while the log line carries the key
            // itself.
            m_chosen->SetText(("chosen: " + combo->ItemText(select->Key())).c_str());
        } else if (auto* tab = dynamic_cast<TabSelectMemo*>(&memo)) {
            line += " " + std::to_string(tab->Index()) + " " + tab->Text();
            m_tab->SetText(("tab: " + tab->Text()).c_str());
        } else if (auto* click = dynamic_cast<ClickMemo*>(&memo)) {
            line += " " + std::to_string(click->Buttons());
            // Only the notice button opens the box; clicks from any other source are only logged.
            if (source == m_notice) {
                auto* box = new GadgetMessageBox("Notice", "dialog.jpg");
                box->SetMessage("This notice is modal: nothing behind it can be clicked until OK. Enter "
                                "answers it too.");
                App()->Log("Notice shown");
            }
        }
        App()->Log(line);
        return true;
    }

private:
    StaticText* m_chosen = nullptr;
    StaticText* m_tab = nullptr;
    Button* m_notice = nullptr;
};

void CombosPage::Build() {
    Heading(this, "Combo boxes", 20, 4);
    // The 25 matches the number of entries in kModes.
    Text(this, "ModesLabel", "Video mode (25 items)", 20, 32, 150, 18);
    ComboBox* modes = Combo(this, "Modes", 170, 28, 200);
    for (const char* mode : kModes) {
        modes->AddItem(mode, mode);
    }
    // This key is already in kModes; the second AddItem passes the long text for it.
    modes->AddItem("1920x1080", "1920x1080 wide screen, only with a fast 3D card");
    modes->SetItemEnabled("320x200", false);
    modes->Select("800x600", false);

    Text(this, "NarrowLabel", "Narrow", 20, 62, 150, 18);
    ComboBox* narrow = Combo(this, "Narrow", 170, 58, 110);
    // This label is longer than the 110-pixel face, so the face has to cut it.
    narrow->AddItem("long", "A label far too long for this face");
    narrow->AddItem("short", "Short");
    narrow->Select("long", false);

    Text(this, "PlainLabel", "Plain look", 20, 92, 150, 18);
    ComboBox* plain = Combo(this, "Plain", 170, 88, 110, true);
    for (const char* level : {"Low", "Medium", "High"}) {
        plain->AddItem(level, level);
    }
    plain->Select("Medium", false);
    plain->SetBevel(2);

    m_chosen = Text(this, "Chosen", "chosen: -", 20, 122, 350, 18, "helv13.fnt", kCyan);
    Text(this, "ComboNote",
         "Click a combo to open its list; Up, Down and Enter work it, Escape or a click outside closes it. "
         "Choosing the current item leaves the list open.",
         20, 144, 350, 48, "helv11.fnt", kCyan);

    Heading(this, "Tab bar", 20, 204);
    auto* tabs = Add(this, new TabBar("Tabs"), 20, 232, 360, 24);
    for (const char* text : kTabs) {
        tabs->AddTab(text);
    }
    // Index 1 is Video in kTabs, which matches the tab label's starting text.
    tabs->SelectTab(1);
    m_tab = Text(this, "TabChosen", "tab: Video", 20, 266, 350, 18, "helv13.fnt", kCyan);

    Heading(this, "Message box", 420, 4);
    m_notice = Add(this, new Button("Show notice", "Show notice"), 420, 30, 120, 24);
    m_notice->SetFaceColor(kSteel);
    m_notice->SetLabelColor(kWhite);
}

} // namespace

// The same placement as the other pages: 800 x 518 at y 50, with Build run after the page is
// attached and no SetVisible call here.
Gadget* BuildCombosPage(Gadget* parent) {
    auto* page = new CombosPage;
    page->MoveTo(0, 50);
    page->SetSize(800, 518);
    parent->AddChildFront(page);
    page->Build();
    return page;
}

} // namespace vt2::gallery
