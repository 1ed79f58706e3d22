/*
 * Builds the gallery page of text inputs, scroll bars and two list boxes, and logs what its direct
 * children report. BuildListsPage attaches a ListsPage and calls Build. Build creates three
 * fields, two scroll bars, a 200-row list and a flowing list of 120 words, and keeps in members
 * the pieces HandleMemo needs. HandleMemo ties them together: Enter in the chat field appends a
 * row through Say, and page keys in that field scroll the row list. Scroll bars update their value
 * labels, and a click on a list shows the selected row's text. The rows are TextRow buttons that
 * light up on the list's select memos.
 */
#include "ListsPage.h"

#include "Gallery.h"

#include "framework/Draw.h"
#include "framework/Memo.h"
#include "gadgets/Button.h"
#include "gadgets/Frame.h"
#include "gadgets/ListBox.h"
#include "gadgets/ScrollBar.h"
#include "gadgets/StaticText.h"
#include "gadgets/TextInput.h"

#include <string>

namespace vt2::gallery {

namespace {

constexpr Colour kBackdrop{20, 32, 56};
constexpr Colour kPanel{12, 20, 36};
constexpr Colour kAmber{255, 200, 64};
constexpr Colour kCyan{120, 220, 230};
constexpr Colour kWhite{255, 255, 255};
constexpr Colour kSteel{70, 96, 140};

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

// A field 24 pixels high in helv15 with the default maximum length, set on the dark panel colour
// with an amber caret.
TextInput* Field(Gadget* parent, const char* name, int x, int y, int w) {
    auto* field = Add(parent, new TextInput(name, "helv15.fnt", TextInput::kDefaultMaxLength), x, y, w, 24);
    field->SetMargin(2);
    field->SetBackground(kPanel);
    field->SetTextColor(kWhite);
    field->SetCaretColor(kAmber);
    return field;
}

// A line of text that clicks like a button and lights up while selected.
class TextRow : public Button {
public:
    // Has no button sounds, and is sized and shown at once, because rows go straight into lists
    // without Add.
    TextRow(const std::string& text, int width, int height, Colour colour)
        : Button("row", nullptr), m_text(text), m_colour(colour) {
        SetSounds(nullptr);
        SetSize(width, height);
        SetVisible(true);
    }
    // Fills only the clip rectangle, then draws the text at 4, 1: white while selected, otherwise
    // in the row's own colour.
    void Draw(const Rect& clip) override {
        SetColor(m_selected ? kSteel : kPanel);
        FillRect(clip.left, clip.top, clip.right, clip.bottom);
        vt2::SetFont("helv13.fnt");
        SetColor(m_selected ? kWhite : m_colour);
        DrawText(4, 1, m_text);
    }
    // The list's select and unselect memos set the highlight and are consumed; any other memo is
    // passed on to the parent.
    bool HandleMemo(GadgetMemo& memo) override {
        if (memo.IsA(ListItemSelectMemo::kTypeName) || memo.IsA(ListItemUnSelectMemo::kTypeName)) {
            m_selected = memo.IsA(ListItemSelectMemo::kTypeName);
            Invalidate(true);
            return true;
        }
        return ReportToParent(memo);
    }
    const std::string& Line() const { return m_text; }

private:
    std::string m_text;
    Colour m_colour;
    bool m_selected = false;
};

// Forty words; Build picks from them with % std::size and % 40.
constexpr const char* kWords[] = {
    "alpha", "bravo",  "charlie", "delta", "echo",   "foxtrot", "golf",    "hotel",    "india",  "juliet",
    "kilo",  "lima",   "mike",    "nov",   "oscar",  "papa",    "quebec",  "romeo",    "sierra", "tango",
    "uni",   "victor", "whiskey", "xray",  "yankee", "zulu",    "planet",  "arena",    "clan",   "pilot",
    "hub",   "tank",   "hover",   "laser", "shield", "beacon",  "outpost", "frontier", "relay",  "signal"};

class ListsPage : public Frame {
public:
    ListsPage() : Frame("Lists") { SetFillColor(kBackdrop); }

    void Build();

    bool HandleMemo(GadgetMemo& memo) override {
        Gadget* source = memo.Source();
        if (source == nullptr || source->Parent() != this || memo.IsA(MouseMoveMemo::kTypeName)) {
            return true; // what the rows and buttons inside the lists report is theirs
        }
        // Every memo that passes the filter is logged as source name and memo type, plus the
        // details each branch adds.
        std::string line = std::string(source->Name()) + " " + memo.TypeName();
        if (auto* changed = dynamic_cast<TextChangedMemo*>(&memo)) {
            // Password fields log only the character count, never the text.
            const bool secret = static_cast<TextInput*>(source)->IsPassword();
            line += secret ? " (" + std::to_string(changed->Text().size()) + " characters)"
                           : " '" + changed->Text() + "'";
            line += changed->LeftByTab() ? " by Tab" : "";
            // In the chat field, only a change that was not left by Tab becomes a chat line.
            if (source == m_chat && !changed->LeftByTab()) {
                Say(changed->Text());
            }
        } else if (auto* key = dynamic_cast<TextInputKeyMemo*>(&memo)) {
            line += " " + std::to_string(key->Key());
            // Key 0 pages up and any other key pages down, by the height of the visible list area.
            // With no vertical bar, nothing scrolls.
            if (ScrollBar* bar = m_rows->VBar()) {
                const int page = m_rows->ListArea()->Height();
                m_rows->ScrollVerticalTo(bar->Value() + (key->Key() == 0 ? -page : page));
            }
        } else if (memo.IsA(ScrollMemo::kTypeName) && source->IsA(ScrollBar::kTypeName)) {
            // The value goes to the horizontal label when the horizontal bar sent it, and to the
            // vertical label otherwise.
            const int value = static_cast<ScrollBar*>(source)->Value();
            line += " " + std::to_string(value);
            (source == m_hValueBar ? m_hValue : m_vValue)
                ->SetText(("value " + std::to_string(value)).c_str());
        } else if (memo.IsA(ClickMemo::kTypeName) || memo.IsA(DblClickMemo::kTypeName)) {
            // The source is cast to ListBox, and the row it selected is checked with dynamic_cast.
            // A row that is not a TextRow, or no row at all, leaves the label unchanged.
            auto* box = static_cast<ListBox*>(source);
            const int index = box->SelectedIndex();
            line += " row " + std::to_string(index);
            if (auto* row = dynamic_cast<TextRow*>(box->RowAt(index))) {
                m_last->SetText(("selected: " + row->Line()).c_str());
            }
        }
        App()->Log(line);
        return true;
    }

private:
    // A chat line at the end of the rows; beyond 200 the oldest goes.
    void Say(const std::string& text) {
        // Empty text adds no row and leaves the field as it is.
        if (text.empty()) {
            return;
        }
        m_rows->AddRow(new TextRow("you: " + text, 360, 16, kAmber));
        // Build fills 200 rows, so from the first chat line on, each new row removes row 0.
        if (m_rows->RowCount() > 200) {
            m_rows->RemoveRow(0, true);
        }
        // Scrolls to the bar's maximum so the new line comes into view.
        if (ScrollBar* bar = m_rows->VBar()) {
            m_rows->ScrollVerticalTo(bar->Maximum());
        }
        m_chat->Clear();
    }

    TextInput* m_chat = nullptr;
    ListBox* m_rows = nullptr;
    ScrollBar* m_hValueBar = nullptr;
    StaticText* m_hValue = nullptr;
    StaticText* m_vValue = nullptr;
    StaticText* m_last = nullptr;
};

void ListsPage::Build() {
    Heading(this, "Text input", 20, 4);
    Text(this, "PasswordLabel", "Password", 20, 32, 90, 18);
    auto* password = Field(this, "Password", 110, 28, 250);
    password->SetPassword(true);
    Text(this, "PinLabel", "PIN (digits)", 20, 62, 90, 18);
    auto* pin = Field(this, "PIN", 110, 58, 250);
    // Digits only, at most 8. JoinRing links the PIN and password fields for Tab.
    pin->SetAllowedChars("0123456789");
    pin->SetMaxLength(8);
    pin->JoinRing(password);
    Text(this, "ChatLabel", "Chat", 20, 92, 90, 18);
    m_chat = Field(this, "Chat", 110, 88, 250);
    // Keeps the last five chat lines for Up and Down.
    m_chat->SetHistoryLimit(5);
    Text(this, "InputNote",
         "Tab goes round the two fields above. Enter in Chat adds the line to the list, Up and Down recall "
         "the last five, Page Up and Down scroll the list. Ctrl+C copies, Ctrl+V pastes.",
         20, 118, 350, 48, "helv11.fnt", kCyan);
    m_last = Text(this, "Last", "selected: -", 20, 168, 350, 18, "helv13.fnt", kCyan);

    Heading(this, "Scroll bars", 20, 196);
    // Range 0 to 100; the arrows move it by 5 and the track pages by 20.
    m_hValueBar = Add(this, new ScrollBar("Slider", 250, 15, ScrollBar::kHorizontal), 20, 222, 250, 15);
    m_hValueBar->SetRange(0, 100);
    m_hValueBar->SetStep(5);
    m_hValueBar->SetPage(20);
    m_hValueBar->SetFaceColor(kSteel);
    m_hValue = Text(this, "SliderValue", "value 0", 280, 220, 90, 18);
    auto* upright = Add(this, new ScrollBar("Upright", 15, 88, ScrollBar::kVertical), 20, 246, 15, 88);
    upright->SetFaceColor({150, 110, 60});
    upright->SetArrowColor(kWhite);
    m_vValue = Text(this, "UprightValue", "value 0", 44, 246, 90, 18);
    Text(
        this, "BarNote",
        "0 to 9 in steps of 1, page 3. Hold an arrow to repeat; press the track to page; drag the thumb, and "
        "stray far to the side to put it back.",
        44, 270, 320, 64, "helv11.fnt", kCyan);

    Heading(this, "List box of 200 rows", 400, 4);
    m_rows = Add(this, new ListBox("Rows"), 400, 28, 380, 300);
    m_rows->SetScrollSteps(16, 8);
    m_rows->SetBarColors(kSteel, kWhite);
    // Row i pairs kWords[i % 40] with kWords[(i * 7) % 40], so row 3 reads "row 3: delta victor".
    // Even rows are white and odd rows cyan.
    for (int i = 0; i < 200; ++i) {
        const std::string word = kWords[i % std::size(kWords)];
        m_rows->AddRow(new TextRow("row " + std::to_string(i) + ": " + word + " " + kWords[(i * 7) % 40], 360,
                                   16, i % 2 == 0 ? kWhite : kCyan));
    }

    Heading(this, "Flow list", 20, 340);
    auto* flow = Add(this, new ListBox("Words"), 20, 364, 760, 150);
    flow->SetFlow(true);
    flow->SetScrollSteps(1, 20);
    flow->SetBarColors({150, 110, 60}, kWhite);
    // Widths grow with the word at 20 plus 8 per letter, so "alpha" is 60 wide; every third word
    // is amber.
    for (int i = 0; i < 120; ++i) {
        const std::string word = kWords[i % std::size(kWords)];
        flow->AddRow(
            new TextRow(word, 20 + static_cast<int>(word.size()) * 8, 16, i % 3 == 0 ? kAmber : kWhite));
    }
}

} // namespace

// The same placement as the other pages; Build runs once the page is in the tree.
Gadget* BuildListsPage(Gadget* parent) {
    auto* page = new ListsPage;
    page->MoveTo(0, 50);
    page->SetSize(800, 518);
    parent->AddChildFront(page);
    page->Build();
    return page;
}

} // namespace vt2::gallery
