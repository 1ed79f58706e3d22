/*
 * Builds the gallery's widgets page and runs the tab buttons that switch pages. BuildWidgetsPage
 * creates a WidgetsPage frame at (0, 50), sized 800 by 518, puts it in front of the parent's
 * children and then calls Build, which lays out every demo gadget through the small Add helpers.
 * WidgetsPage::HandleMemo logs the memos it receives and passes clicks to Clicked, where a few
 * buttons act on other gadgets or on the app's music. PageTabs keeps a list of tab buttons with
 * their pages and, on a tab click, shows only the chosen page.
 */
#include "WidgetsPage.h"

#include "Gallery.h"

#include "framework/Memo.h"
#include "gadgets/Button.h"
#include "gadgets/Frame.h"
#include "gadgets/StaticBitmap.h"
#include "gadgets/StaticText.h"

#include <string>

namespace vt2::gallery {

namespace {

// kBackdrop fills the page; kAmber marks headings, frame borders and the hovered link; kCyan marks
// notes and the idle link; kSteel colours button faces and borders.
constexpr Colour kBackdrop{20, 32, 56};
constexpr Colour kAmber{255, 200, 64};
constexpr Colour kCyan{120, 220, 230};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kSteel{70, 96, 140};

// Places a gadget at (x, y) in parent's coordinates, makes it visible and appends it as parent's
// last child. A negative w leaves the size alone and h is then ignored; w = 0 still calls
// SetSize(0, 0).
template <typename T>
T* Add(Gadget* parent, T* gadget, int x, int y, int w = -1, int h = -1) {
    gadget->MoveTo(x, y);
    if (w >= 0) {
        gadget->SetSize(w, h);
    }
    gadget->SetVisible(true);
    parent->AddChildBack(gadget);
    return gadget;
}

StaticText* Text(Gadget* parent, const char* name, const char* text, int x, int y, int w, int h,
                 const char* font = "helv11.fnt", Colour colour = kWhite) {
    auto* t = Add(parent, new StaticText(name, text), x, y, w, h);
    t->SetFont(font);
    t->SetColor(colour);
    return t;
}

// The heading text doubles as the gadget's name, in a fixed 240 by 20 box.
void Heading(Gadget* parent, const char* text, int x, int y) {
    Text(parent, text, text, x, y, 240, 20, "helv15.fnt", kAmber);
}

Button* Bevelled(Gadget* parent, const char* name, const char* label, int x, int y, int w, int h) {
    auto* b = Add(parent, new Button(name, label), x, y, w, h);
    b->SetFaceColor(kSteel);
    b->SetLabelColor(kWhite);
    return b;
}

// Passes no label and no size, so the button keeps whatever size its construction gave it.
Button* Pictured(Gadget* parent, const char* name, const char* up, const char* down, int x, int y,
                 const char* help) {
    auto* b = Add(parent, new Button(name, nullptr, up, down), x, y);
    b->SetHelpText(help);
    return b;
}

// Logs what its widgets report and wires the few that act on others.
class WidgetsPage : public Frame {
public:
    WidgetsPage() : Frame("Widgets") { SetFillColor(kBackdrop); }

    // Every memo is reported as handled. Each one except a mouse move is logged as source name,
    // memo type and, for clicks, the button value. Clicks then go to Clicked, and entering or
    // leaving m_link swaps its colour between amber and cyan.
    bool HandleMemo(GadgetMemo& memo) override {
        // A memo without a source is logged as "?".
        const char* source = memo.Source() != nullptr ? memo.Source()->Name() : "?";
        std::string line = std::string(source) + " " + memo.TypeName();
        if (auto* click = dynamic_cast<ClickMemo*>(&memo)) {
            line += " " + std::to_string(click->Buttons());
        }
        // Mouse moves stay out of the log, which would otherwise gain a line for every pointer
        // step.
        if (!memo.IsA(MouseMoveMemo::kTypeName)) {
            App()->Log(line);
        }
        if (memo.IsA(ClickMemo::kTypeName)) {
            Clicked(memo.Source());
        } else if (memo.Source() == m_link && memo.IsA(MouseEnterMemo::kTypeName)) {
            m_link->SetColor(kAmber);
        } else if (memo.Source() == m_link && memo.IsA(MouseLeaveMemo::kTypeName)) {
            m_link->SetColor(kCyan);
        }
        return true;
    }

    void Build();

private:
    // Only the repeat, toggle and music buttons act on a click; clicks from any other source are
    // only logged by HandleMemo.
    void Clicked(Gadget* source) {
        if (source == m_repeat) {
            // Every click counts, including each one that auto-repeat sends while the button is
            // held.
            ++m_repeats;
            m_repeatCount->SetText(("repeat clicks: " + std::to_string(m_repeats)).c_str());
        } else if (source == m_toggle) {
            // The new state is the opposite of the Disabled button's current one; its label names
            // that state, and Toggle's label names what the next click will do.
            const bool enable = !m_disabled->IsEnabled();
            m_disabled->SetPointerEnabled(enable);
            m_disabled->SetLabel(enable ? "Enabled" : "Disabled");
            m_toggle->SetLabel(enable ? "Disable it" : "Enable it");
        } else if (source == m_music) {
            // Flips the current music setting read from the app's sound; the label and the log
            // line report the new state.
            const bool on = !App()->Sound().MusicEnabled();
            App()->SetMusicEnabled(on);
            m_music->SetLabel(on ? "Music: on" : "Music: off");
            App()->Log(on ? "music on" : "music off");
        }
    }

    // Set by Build; Clicked and HandleMemo compare memo sources against them.
    Button* m_repeat = nullptr;
    StaticText* m_repeatCount = nullptr;
    int m_repeats = 0;
    Button* m_disabled = nullptr;
    Button* m_toggle = nullptr;
    Button* m_music = nullptr;
    StaticText* m_link = nullptr;
};

void WidgetsPage::Build() {
    // Image buttons: the hub's own pictures, which carry their labels.
    Heading(this, "Image buttons", 20, 4);
    Pictured(this, "Play", "playup.jpg", "playdown.jpg", 20, 28, "Starts a game");
    Pictured(this, "Arena", "but1up.jpg", "but1dn.jpg", 20, 80, "The arena list");
    Pictured(this, "Clans", "but2up.jpg", "but2dn.jpg", 95, 80, "Clan management");
    Pictured(this, "Help", "but3up.jpg", "but3dn.jpg", 170, 80, "Help topics");
    auto* news =
        Pictured(this, "News", "but4up.jpg", "but4dn.jpg", 20, 118, "Never shown: the button is disabled");
    // Pointer input is turned off for this button; its help text says the tag is never shown.
    news->SetPointerEnabled(false);
    Text(this, "NewsNote", "Disabled; without a picture of its own it shows the normal one.", 95, 118, 160,
         30, "helv11.fnt", kCyan);
    Pictured(this, "Exit", "hubexit.jpg", "hubexitdn.jpg", 20, 158, "Leaves the hub");
    Pictured(this, "Observe", "observe.jpg", "observedn.jpg", 110, 158, "Watches a game");

    Heading(this, "Static bitmaps", 20, 214);
    // A 90 by 54 bordered box; the bitmap inside sits at (1, 1) and is sized 88 by 52, leaving a
    // one-pixel border around it.
    auto* box = Add(this, new Frame("BitmapBox"), 20, 238, 90, 54);
    box->SetFillColor({36, 52, 84});
    box->SetBorder(true);
    box->SetBorderColor(kSteel);
    auto* corner = Add(box, new StaticBitmap("game4", "game4.bmp"), 1, 1);
    corner->SetSize(88, 52);
    // Alignment 8 puts the picture in the box's bottom-right corner, as the note beside it states.
    corner->SetAlignment(8);
    Add(this, new StaticBitmap("globe", "planetglobe.bmp", true), 124, 238);
    Add(this, new StaticBitmap("pod", "podexp.bmp", true), 150, 238);
    Text(this, "BitmapNote", "game4.bmp aligned bottom-right in its box; two keyed pictures", 124, 260, 140,
         40, "helv11.fnt", kCyan);

    // Bevelled buttons: drawn from the face colour, no pictures.
    Heading(this, "Bevelled buttons", 280, 4);
    // Width and height 0 go through SetSize first; SizeToContent then replaces them with a size
    // fitted to the label and bevel.
    auto* ok = Bevelled(this, "OK", "OK", 280, 28, 0, 0);
    ok->SizeToContent();
    ok->SetHelpText("Sized to its label and bevel");
    Bevelled(this, "Cancel", "Cancel", 330, 28, 80, 24)->SetHelpText("Press, drag off and let go: no click");
    m_disabled = Bevelled(this, "Disabled", "Disabled", 420, 28, 90, 24);
    // Starts without pointer input; the Toggle button flips that in Clicked.
    m_disabled->SetPointerEnabled(false);
    m_toggle = Bevelled(this, "Toggle", "Enable it", 280, 60, 110, 24);
    m_repeat = Bevelled(this, "Repeat", "Hold to repeat", 400, 60, 110, 24);
    // Sends repeated clicks every 100 ms while held; each one reaches Clicked and raises the
    // counter.
    m_repeat->SetAutoRepeat(100);
    m_repeat->SetHelpText("Clicks every 100 ms while held");
    m_repeatCount = Text(this, "RepeatCount", "repeat clicks: 0", 280, 124, 110, 16, "helv11.fnt", kCyan);
    m_music = Bevelled(this, "Music", "Music: off", 280, 92, 110, 24);
    m_music->SetHelpText("Plays the hub's music");
    auto* forced = Bevelled(this, "Forced", "Tag shown", 400, 110, 110, 24);
    forced->SetHelpText("This tag stays");
    forced->SetHelpTagShown(true);

    Heading(this, "Label alignment 0-8", 280, 160);
    // Nine buttons in a 3 by 3 grid, column code % 3 and row code / 3, stepping 78 px across and
    // 34 px down; code 5, for example, lands in column 2, row 1, at (436, 218).
    for (int code = 0; code < 9; ++code) {
        const std::string label = std::to_string(code);
        const std::string name = "Align" + label;
        auto* b =
            Bevelled(this, name.c_str(), label.c_str(), 280 + (code % 3) * 78, 184 + (code / 3) * 34, 74, 30);
        // Each button's label alignment is its own code, so it shows where that code places text.
        b->SetAlignment(code);
        b->SetBevel(3);
    }

    // Static texts.
    Heading(this, "Static text", 540, 4);
    const char* paragraph = "Word wrap keeps whole words together and breaks long lines at white space.";
    auto* left = Text(this, "TextLeft", paragraph, 540, 28, 240, 44);
    left->SetBackground({36, 52, 84});
    Text(this, "TextCentre", paragraph, 540, 78, 240, 44, "helv11.fnt", kCyan)->SetAlignment(1);
    auto* right = Text(this, "TextRight", paragraph, 540, 128, 240, 44);
    right->SetAlignment(2);
    right->SetBackground({36, 52, 84});
    Text(this, "TextBreaks",
         "A line feed ends a line.\n\nThe empty line above takes its "
         "place.\nAn_unbreakable_word_is_cut_where_it_"
         "reaches_the_edge",
         540, 180, 240, 70);
    // Kept in m_link so HandleMemo can recolour it; it starts cyan, the same colour that leaving
    // restores.
    m_link = Text(this, "Link", "Point at this text or click it: it reports mouse memos", 540, 256, 240, 32,
                  "helv13.fnt", kCyan);

    // Frames with chosen border sides.
    Heading(this, "Frames", 20, 306);
    struct Sides {
        const char* name;
        bool border;
        int sides;
    };
    // The last case turns the border off while every side is still selected.
    static constexpr Sides kSides[] = {
        {"all sides", true, Frame::kAllSides},
        {"left + right", true, Frame::kLeft | Frame::kRight},
        {"top + bottom", true, Frame::kTop | Frame::kBottom},
        {"left", true, Frame::kLeft},
        {"bottom", true, Frame::kBottom},
        {"no border", false, Frame::kAllSides},
    };
    // The bound 6 must match the length of kSides. Frames are 112 wide at a 126 step, so the sixth
    // runs from 650 to 762, inside the 800-wide page.
    for (int i = 0; i < 6; ++i) {
        auto* frame = Add(this, new Frame(kSides[i].name), 20 + i * 126, 330, 112, 56);
        frame->SetFillColor({36, 52, 84});
        frame->SetBorderColor(kAmber);
        frame->SetBorder(kSides[i].border);
        frame->SetBorderSides(kSides[i].sides);
        // Each frame's caption is named after its case and centred across the frame's full width,
        // 20 px down.
        Text(frame, kSides[i].name, kSides[i].name, 0, 20, 112, 16, "helv11.fnt", kWhite)->SetAlignment(1);
    }

    Heading(this, "Help tags", 20, 400);
    Text(
        this, "TagNote",
        "Rest the pointer on a button with help text: its tag shows centred below it, or above it when there "
        "is no room below (the page buttons at the bottom right), and always inside the screen.",
        20, 424, 740, 40, "helv13.fnt", kCyan);
}

} // namespace

PageTabs::PageTabs() : Gadget("Pages") {}

// Tabs are laid out left to right in call order, 90 wide at a 96 step, so the third starts at x =
// 192. A tab takes the strip's height at the time of the call, so the strip must be sized before
// pages are added.
void PageTabs::AddPage(const char* title, const char* help, Gadget* page) {
    auto* button = new Button(title, title);
    button->SetFaceColor(kSteel);
    button->SetLabelColor(kWhite);
    button->SetHelpText(help);
    button->MoveTo(static_cast<int>(m_pages.size()) * 96, 0);
    button->SetSize(90, Height());
    button->SetVisible(true);
    AddChildBack(button);
    m_pages.push_back({button, page});
}

// Ignores anything but clicks, and clicks whose source is no tab, by returning false. On a tab
// click, each non-null page is shown if it is the chosen one and hidden otherwise, so a null page
// hides them all.
bool PageTabs::HandleMemo(GadgetMemo& memo) {
    if (!memo.IsA(ClickMemo::kTypeName)) {
        return false;
    }
    for (const Page& chosen : m_pages) {
        if (chosen.button != memo.Source()) {
            continue;
        }
        for (const Page& p : m_pages) {
            if (p.page != nullptr) {
                p.page->SetVisible(p.page == chosen.page);
            }
        }
        App()->Log(std::string("page ") + chosen.button->Name());
        return true;
    }
    return false;
}

// The page itself is not made visible here; its tab shows it.
Gadget* BuildWidgetsPage(Gadget* parent) {
    auto* page = new WidgetsPage;
    page->MoveTo(0, 50);
    page->SetSize(800, 518);
    parent->AddChildFront(page);
    page->Build();
    return page;
}

} // namespace vt2::gallery
