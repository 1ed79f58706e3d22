/*
 * Provides the natural key order used for combo items, and the combo box itself. Items are kept in
 * a map sorted by that order, with a separate set of disabled keys and an optional selected key
 * whose text becomes the button label. Click builds one row button per item in map order, then
 * places a PopUp holding a ListBox below or above the combo, keeping pointers to both and the lit
 * row index. While the list is open, HandleMemo and ListKey light and choose rows. ClosePopUp, or
 * the pop-up's gone handler, clears that state through PopUpGone.
 */
#include "gadgets/ComboBox.h"

#include "framework/Draw.h"
#include "framework/GameApplication.h"
#include "gadgets/ListBox.h"
#include "gadgets/PopUp.h"
#include "gadgets/Style.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace vt2 {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// These are the six C-locale white space characters, tested directly.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// A number starts at i: a digit, or a "-" with a digit after it.
bool NumberAt(std::string_view s, size_t i) {
    return i < s.size() && (IsDigit(s[i]) || (s[i] == '-' && i + 1 < s.size() && IsDigit(s[i + 1])));
}

// Walks both keys at once, comparing a whole number against a whole number and any other character
// against a character. It returns as soon as the two keys differ.
int NaturalCompare(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    for (;;) {
        if (i == a.size()) {
            // When a runs out first it sorts before b; when both run out together they are equal.
            return j == b.size() ? 0 : -1;
        }
        if (j == b.size()) {
            return 1;
        }
        const bool numberA = NumberAt(a, i);
        const bool numberB = NumberAt(b, j);
        if (numberA) {
            // A number sorts before any other character at the same place.
            if (!numberB) {
                return -1;
            }
            const bool negativeA = a[i] == '-', negativeB = b[j] == '-';
            if (negativeA != negativeB) {
                return negativeA ? -1 : 1;
            }
            // Among negative numbers the larger magnitude comes first.
            const int larger = negativeA ? -1 : 1;
            if (negativeA) {
                // Skips the minus signs so that only the digits are counted.
                ++i, ++j;
            }
            // Leading zeros are counted but kept out of the length, so 007 and 7 both have one
            // significant digit.
            size_t zerosA = 0, zerosB = 0;
            for (; i < a.size() && a[i] == '0'; ++i) {
                ++zerosA;
            }
            for (; j < b.size() && b[j] == '0'; ++j) {
                ++zerosB;
            }
            size_t endA = i, endB = j;
            for (; endA < a.size() && IsDigit(a[endA]); ++endA) {
            }
            for (; endB < b.size() && IsDigit(b[endB]); ++endB) {
            }
            // Without leading zeros the longer run is the larger number; runs
            // of one length differ first where their digits do.
            const size_t lengthA = endA - i, lengthB = endB - j;
            if (lengthA != lengthB) {
                // For example, 640 against 1024 gives lengths 3 and 4, so 640 sorts first.
                return lengthA > lengthB ? larger : -larger;
            }
            for (size_t k = 0; k < lengthA; ++k) {
                if (a[i + k] != b[j + k]) {
                    return a[i + k] > b[j + k] ? larger : -larger;
                }
            }
            if (zerosA != zerosB) {
                // When values are equal, fewer leading zeros come first regardless of sign: 7
                // sorts before 007.
                return zerosA > zerosB ? 1 : -1;
            }
            i = endA, j = endB;
            continue;
        }
        if (numberB) {
            return 1;
        }
        if (a[i] == b[j]) {
            ++i, ++j;
            continue;
        }
        // This is reached only when neither side is a number and the characters differ. White
        // space is skipped on both sides, and if both then start a number the scan resumes there.
        // For example, "x\t1" and "x 1" both skip to "1" and compare equal.
        size_t nextA = i, nextB = j;
        for (; nextA < a.size() && IsSpace(a[nextA]); ++nextA) {
        }
        for (; nextB < b.size() && IsSpace(b[nextB]); ++nextB) {
        }
        if (NumberAt(a, nextA) && NumberAt(b, nextB)) {
            i = nextA, j = nextB;
            continue;
        }
        // Other characters are compared as unsigned bytes.
        return static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[j]);
    }
}

} // namespace

int CompareItemKeys(std::string_view a, std::string_view b) {
    const int natural = NaturalCompare(a, b);
    // A nonzero result, or identical bytes, stands as it is; only different keys the natural order
    // ties fall through to the byte order.
    if (natural != 0 || a == b) {
        return natural;
    }
    // Two keys the natural order calls equal would be one item in the map,
    // and adding the second would overwrite the first.
    return a < b ? -1 : 1;
}

ComboBox::ComboBox(const char* name, bool plainLook) : Button(name, nullptr), m_plainLook(plainLook) {}

// Closing here keeps an open pop-up from keeping handlers that capture this combo after it is
// gone.
ComboBox::~ComboBox() {
    ClosePopUp();
}

void ComboBox::Destroy() {
    ClosePopUp();
    Button::Destroy();
}

void ComboBox::Tick(uint32_t elapsedMs) {
    Button::Tick(elapsedMs);
    // Closes the list once the combo is no longer shown anywhere up its tree.
    if (m_popUp != nullptr && !IsShownInTree()) {
        ClosePopUp();
    }
}

std::string ComboBox::ItemText(const std::string& key) const {
    const auto it = m_items.find(key);
    // An unknown key gives an empty text.
    return it != m_items.end() ? it->second : std::string();
}

void ComboBox::AddItem(const std::string& key, const std::string& text) {
    // operator[] adds the item or replaces its text, and the label is refreshed only when the
    // changed key is the selected one.
    m_items[key] = text;
    if (m_selected == key) {
        SetLabel(ItemText(key).c_str());
    }
}

void ComboBox::RemoveItem(const std::string& key) {
    // Removing a key that is not present changes nothing, so the disabled set and the selection
    // are left alone.
    if (m_items.erase(key) == 0) {
        return;
    }
    // The selected key is dropped along with its item, so a stale selection can never name a
    // missing item.
    m_disabled.erase(key);
    if (m_selected == key) {
        m_selected.reset();
        SetLabel(nullptr);
    }
}

void ComboBox::ClearItems() {
    m_items.clear();
    m_disabled.clear();
    if (m_selected) {
        m_selected.reset();
        SetLabel(nullptr);
    }
}

// The disabled set can hold keys that have no item yet; they take effect when the item is added.
void ComboBox::SetItemEnabled(const std::string& key, bool enabled) {
    if (enabled) {
        m_disabled.erase(key);
    } else {
        m_disabled.insert(key);
    }
    if (m_list == nullptr) {
        return;
    }
    // The open list follows at once.
    for (int i = 0; i < m_list->RowCount(); ++i) {
        Gadget* row = m_list->RowAt(i);
        if (key == row->Name()) {
            // A row being disabled while lit is unlit first, so Enter cannot choose it.
            if (!enabled && i == m_lit) {
                Light(-1);
            }
            row->SetPointerEnabled(enabled);
        }
    }
}

void ComboBox::Select(const std::string& key, bool notify) {
    // An unknown key, or the key already selected, does nothing and sends no memo.
    if (m_items.count(key) == 0 || m_selected == key) {
        return;
    }
    m_selected = key;
    SetLabel(ItemText(key).c_str());
    if (notify) {
        ComboSelectMemo memo(this, key);
        ReportToParent(memo);
    }
}

const std::string& ComboBox::SelectedKey() const {
    // The shared empty string lets callers hold a reference even when nothing is selected.
    static const std::string kNone;
    return m_selected ? *m_selected : kNone;
}

std::string ComboBox::FittedLabel(int width) const {
    const std::string& label = Label();
    if (TextWidthIn(FontName().c_str(), label) <= width) {
        return label;
    }
    // Character widths are added until the next one would pass the room left after "...". For
    // example, with width 50, "..." 9 wide and characters 7 wide, five characters fit (35 pixels);
    // a sixth would reach 42, past 41. When the room is negative, only "..." is returned.
    const int room = width - TextWidthIn(FontName().c_str(), "...");
    size_t length = 0;
    int used = 0;
    while (length < label.size()) {
        const int next = used + CharWidthIn(FontName().c_str(), label[length]);
        if (next > room) {
            break;
        }
        used = next;
        ++length;
    }
    return label.substr(0, length) + "...";
}

void ComboBox::Draw(const Rect& clip) {
    if (m_plainLook) {
        Button::Draw(clip);
        return;
    }
    const int w = Width(), h = Height();
    const bool enabled = IsEnabled();
    // A disabled combo darkens its face and label to three quarters.
    const double scale = enabled ? 1.0 : 0.75;
    const Colour face = ScaleColour(FaceColor(), scale);
    const Colour label = ScaleColour(LabelColor(), scale);
    // The arrow box is a square at the right, when there is room for one.
    const int boxSize = w > h ? h : 0;
    const int textWidth = w - boxSize;

    SetColor(face);
    FillRect(0, 0, textWidth, h);
    if (HasLabel()) {
        vt2::SetFont(FontName().c_str());
        SetColor(label);
        const Rect area{kTextInset, kTextInset, textWidth - kTextInset, h - kTextInset};
        const std::string text = FittedLabel(area.Width());
        const Point at = AlignedOrigin(area, TextWidth(text), FontHeight(), Alignment());
        DrawText(at.x, at.y, text);
    }
    // The text area's bevel is built from the average of face and label, with its dark and light
    // colours in the opposite order to the arrow box's light and dark.
    const Colour base{static_cast<uint8_t>((face.r + label.r) / 2),
                      static_cast<uint8_t>((face.g + label.g) / 2),
                      static_cast<uint8_t>((face.b + label.b) / 2)};
    vt2::Bevel(0, 0, textWidth, h, ScaleColour(base, 0.75), ScaleColour(base, 1.25), 1);

    if (boxSize == 0) {
        return;
    }
    SetColor(face);
    FillRect(textWidth, 0, w, h);
    // The arrow moves down and right by one pixel only while the button is enabled, held and under
    // the pointer.
    const int shift = enabled && IsPressed() && IsPointerInside() ? 1 : 0;
    SetColor(label);
    const int middle = textWidth + boxSize / 2 + shift;
    // Draws h/3 lines whose half-width grows by one per line upward from a point at 2h/3, forming
    // a downward arrow. With h = 21 there are 7 lines, at y = 14 up to 8, with half-widths 0 to 6.
    for (int i = 0; i < h / 3; ++i) {
        const int y = 2 * h / 3 - i + shift;
        Line(middle - i, y, middle + i, y);
    }
    // The disabled scales are three quarters of the enabled ones (1.25 to 0.9375, 0.75 to 0.5625).
    // A negative bevel is drawn as none.
    const Colour light = ScaleColour(FaceColor(), enabled ? 1.25 : 0.9375);
    const Colour dark = ScaleColour(FaceColor(), enabled ? 0.75 : 0.5625);
    vt2::Bevel(textWidth, 0, w, h, light, dark, std::max(Bevel(), 0));
}

// The mouse buttons play no part in opening. With no application root, or a dead combo, nothing
// opens, but an older list is still closed first.
void ComboBox::Click(int) {
    ClosePopUp();
    GameApplication* app = GameApplication::Instance();
    Gadget* root = app != nullptr ? app->Root() : nullptr;
    if (root == nullptr || IsDead()) {
        return;
    }
    const Colour face = FaceColor(), label = LabelColor();

    // The rows first: their sizes decide the list's.
    std::vector<Button*> rows;
    rows.reserve(m_items.size());
    int widest = 0, firstRowsHeight = 0, allRowsHeight = 0;
    // Rows are built in map order and named by their keys, so a row's Name maps back to its item
    // and its index matches the item's position in m_items. Only the first kVisibleRows rows set
    // the list's height.
    for (const auto& item : m_items) {
        const std::string& key = item.first;
        auto* row = new Button(key.c_str(), ItemText(key).c_str());
        row->SetBevel(0);
        row->SetFont(FontName().c_str());
        row->SetAlignment(Alignment());
        row->SetLabelColor(label);
        row->SetFaceColor(face);
        if (!IsItemEnabled(key)) {
            row->SetPointerEnabled(false);
        }
        row->SizeToContent();
        widest = std::max(widest, row->Width());
        if (static_cast<int>(rows.size()) < kVisibleRows) {
            firstRowsHeight += row->Height();
        }
        allRowsHeight += row->Height();
        rows.push_back(row);
    }

    // Placed at the combo's left edge, just below it, in root coordinates.
    const Rect screen = root->ScreenRect();
    // The 2 covers the one-pixel border on each side, which also accounts for the list being
    // placed at (1, 1).
    const int width = widest + 2 + 21;
    int height = firstRowsHeight + 2;
    int x = ScreenRect().left - screen.left;
    int y = ScreenRect().bottom - screen.top;
    // Example: a screen 480 high, a combo bottom at 450 and a list 202 high overflows. If 30
    // pixels remain below and the first row is 20 high, the list stays below and is cut to 30. If
    // only 10 pixels remain below and 430 are above, it opens above at y = 430 - 202 = 228.
    if (y + height > screen.Height()) {
        const int below = screen.Height() - y;
        const int above = ScreenRect().top - screen.top;
        const int firstRow = rows.empty() ? 0 : rows.front()->Height();
        if (below < firstRow + 2 && above > below) {
            // Not even one row fits below: the list opens above the combo.
            height = std::min(height, above);
            y = above - height;
        } else {
            height = std::max(below, 0);
        }
    }
    // Nor may it pass the right edge.
    if (x + width > screen.Width()) {
        x = std::max(0, screen.Width() - width);
    }

    // A bar when the rows do not all fit (more than ten, or a list shortened
    // at the screen's edge); rows leave room for it when it may come.
    const bool needsBar = allRowsHeight > height - 2;
    // With kVisibleRows items or more, rows are narrowed for a bar even when the current height
    // shows them all.
    const bool roomForBar = static_cast<int>(rows.size()) >= kVisibleRows || needsBar;
    const int rowWidth = width - (roomForBar ? 17 : 6);

    auto* popUp = new PopUp(Name(), this);
    popUp->SetFillColor(face);
    popUp->SetBorderColor(label);
    popUp->SetBorder(true);
    // The pop-up joins the root's front before it is moved and sized.
    root->AddChildFront(popUp);
    popUp->MoveTo(x, y);
    popUp->SetSize(width, height);

    auto* list = new ListBox(Name());
    list->SetBarColors(face, label);
    list->SetAutoBars(false, false); // no bar churn while the rows go in
    list->MoveTo(1, 1);
    list->SetSize(width - 2, std::max(height - 2, 0));
    list->SetVisible(true);
    popUp->AddChildBack(list);
    for (Button* row : rows) {
        row->SetSize(rowWidth, row->Height());
        row->SetVisible(true);
        list->AddRow(row);
    }
    list->SetScrollSteps(kVerticalStep, kHorizontalStep);
    list->SetBarSizes(kBarWidth, kBarWidth);
    // Rows are never wider than the list, so only the upright bar can be needed.
    list->SetAutoBars(needsBar, false);

    // The state is stored only once the pop-up is complete. The key handler routes keys to
    // ListKey, and the gone handler clears the state if the pop-up ends on its own.
    m_popUp = popUp;
    m_list = list;
    m_lit = -1;
    popUp->SetKeyHandler([this](const KeyEvent& key) { return ListKey(key); });
    popUp->SetGoneHandler([this] { PopUpGone(); });
    popUp->SetVisible(true);
    if (m_selected) {
        const auto it = m_items.find(*m_selected);
        if (it != m_items.end()) {
            // Because rows follow map order, the selected item's distance from the map's start is
            // its row index, so the current choice opens lit and in view.
            Light(static_cast<int>(std::distance(m_items.begin(), it)));
        }
    }
}

void ComboBox::ClosePopUp() {
    // The local copy is needed because PopUpGone clears m_popUp. Both handlers are detached before
    // Destroy, so nothing the pop-up runs while going reaches this combo through them.
    if (PopUp* popUp = m_popUp) {
        PopUpGone();
        popUp->SetGoneHandler(nullptr);
        popUp->SetKeyHandler(nullptr);
        popUp->Destroy();
    }
}

void ComboBox::PopUpGone() {
    m_popUp = nullptr;
    m_list = nullptr;
    m_lit = -1;
}

bool ComboBox::HandleMemo(GadgetMemo& memo) {
    // Memos are handled only while the list is open; a closed combo leaves every memo to its base
    // handling.
    if (m_popUp == nullptr) {
        return false;
    }
    Gadget* source = memo.Source();
    if (source == m_popUp && memo.IsA(PopDownMemo::kTypeName)) {
        ClosePopUp();
        return true;
    }
    if (source == m_list && memo.IsA(ClickMemo::kTypeName)) {
        // The clicked row is the list's selected one; when RowAt gives null, nothing is chosen but
        // the memo still counts as handled.
        if (Gadget* row = m_list->RowAt(m_list->SelectedIndex())) {
            Choose(row->Name(), static_cast<ClickMemo&>(memo).Buttons());
        }
        return true;
    }
    // The pointer lights the row it enters, as the keyboard does.
    if (memo.IsA(MouseEnterMemo::kTypeName) && source != nullptr && source->Parent() == m_list->ListArea()) {
        Light(m_list->IndexOf(source));
        return true;
    }
    return false;
}

void ComboBox::Choose(const std::string& key, int buttons) {
    // Unknown or disabled keys, and the current item, return without closing.
    if (m_items.count(key) == 0 || !IsItemEnabled(key) || m_selected == key) {
        return; // the current item: the list stays open
    }
    // The order is fixed: ComboSelectMemo goes out from Select, the list closes, then ClickMemo
    // follows.
    Select(key, true);
    ClosePopUp();
    ClickMemo memo(this, buttons);
    ReportToParent(memo);
}

bool ComboBox::ListKey(const KeyEvent& key) {
    if (m_list == nullptr) {
        return false;
    }
    const int count = m_list->RowCount();
    // Scans from index in the given direction, skipping rows that ignore the pointer, and gives -1
    // when no enabled row remains. Moving stops at the ends instead of wrapping.
    auto enabledFrom = [this, count](int index, int direction) {
        for (; index >= 0 && index < count; index += direction) {
            if (m_list->RowAt(index)->HasFlag(kIgnoresPointer)) {
                continue;
            }
            return index;
        }
        return -1;
    };
    switch (key.virtualKey) {
    case vk::kDown: {
        const int next = enabledFrom(m_lit + 1, 1);
        if (next >= 0) {
            Light(next);
        }
        return true;
    }
    case vk::kUp: {
        // With nothing lit, Up starts from the last row; Down starts from row 0, since m_lit + 1
        // is 0.
        const int previous = m_lit < 0 ? enabledFrom(count - 1, -1) : enabledFrom(m_lit - 1, -1);
        if (previous >= 0) {
            Light(previous);
        }
        return true;
    }
    case vk::kReturn: {
        Gadget* row = m_list->RowAt(m_lit);
        if (row == nullptr) {
            return true;
        }
        const std::string chosen = row->Name();
        // Checking m_selected keeps a row whose key is empty from matching the empty SelectedKey
        // returned when nothing is selected.
        if (chosen == SelectedKey() && m_selected) {
            ClosePopUp(); // Enter on the current item just closes the list
        } else {
            Choose(chosen, 1);
        }
        return true;
    }
    default:
        return false; // Escape dismisses the pop-up itself; other keys die there
    }
}

void ComboBox::Light(int index) {
    if (m_list == nullptr || index == m_lit) {
        return;
    }
    // A lit row shows the face and label colours swapped.
    if (auto* old = static_cast<Button*>(m_list->RowAt(m_lit))) {
        old->SetFaceColor(FaceColor());
        old->SetLabelColor(LabelColor());
    }
    // m_lit is cleared first, so an index with no row (such as -1) leaves no row lit.
    m_lit = -1;
    auto* row = static_cast<Button*>(m_list->RowAt(index));
    if (row == nullptr) {
        return;
    }
    m_lit = index;
    row->SetFaceColor(LabelColor());
    row->SetLabelColor(FaceColor());
    const SimpleList* area = m_list->ListArea();
    const int top = area->RowTop(index);
    const int bottom = top + row->Height();
    // Scrolls the least distance that shows the whole row. For example, with an area 200 high at
    // offset 0, a row at 200 that is 20 high ends at 220, so the list scrolls to 20.
    if (top < area->VerticalOffset()) {
        m_list->ScrollVerticalTo(top);
    } else if (bottom > area->VerticalOffset() + area->Height()) {
        m_list->ScrollVerticalTo(bottom - area->Height());
    }
}

} // namespace vt2
