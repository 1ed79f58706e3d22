#include "hub/views/TabLineItems.h"

#include "framework/Draw.h"
#include "framework/Font.h"
#include "gadgets/Style.h"
#include "hub/core/FileRegistry.h"
#include "hub/core/HubApplication.h"

#include <algorithm>

namespace vt2 {

// ---------------------------------------------------------------------------
// Pictures

ResolvedPicture ResolvePicture(std::string_view field) {
    const TabPicture picture = ParseTabPicture(field);
    ResolvedPicture resolved;
    resolved.file = picture.file;
    if (picture.sized) {
        resolved.width = picture.width;
        resolved.height = picture.height;
    }
    if (!IsPlainFileName(picture.file)) {
        return resolved; // never loaded, never asked for
    }
    HubApplication* hub = HubApplication::Hub();
    if (picture.checked && hub != nullptr) {
        if (!hub->Files().VerifyFile(picture.file, picture.size, picture.checksum)) {
            resolved.wait = true;
            return resolved;
        }
    }
    resolved.image = LoadImage(picture.file);
    if (resolved.image) {
        resolved.width = resolved.image->Width();
        resolved.height = resolved.image->Height();
    } else {
        // A picture the check found but that does not load stays an empty
        // box: asking the server again would bring the same bytes.
        resolved.wait = hub != nullptr && !picture.checked;
    }
    return resolved;
}

class PendingPicture::Arrival : public FileArrivalCallback {
public:
    Arrival(PendingPicture* pending, Owner* owner) : m_pending(pending), m_owner(owner) {}
    void FileArrived(const std::string& fileName) override {
        // The registry drops the wait itself once it has told us.
        m_pending->m_waitId = 0;
        m_owner->PictureArrived(fileName);
    }
    std::unique_ptr<FileArrivalCallback> Clone() const override { return std::make_unique<Arrival>(*this); }

private:
    PendingPicture* m_pending;
    Owner* m_owner;
};

void PendingPicture::Wait(const std::string& file, Owner* owner) {
    Cancel();
    if (HubApplication* hub = HubApplication::Hub()) {
        m_waitId = hub->Files().WaitForFile(file, Arrival(this, owner));
    }
}

void PendingPicture::Cancel() {
    if (m_waitId == 0) {
        return;
    }
    // Without a hub the registry went with it, and every wait with it.
    if (HubApplication* hub = HubApplication::Hub()) {
        hub->Files().CancelWait(m_waitId);
    }
    m_waitId = 0;
}

// ---------------------------------------------------------------------------
// TabLineButton

TabLineButton::TabLineButton(std::string buttonName, const char* label)
    : Button("button", label), m_buttonName(std::move(buttonName)) {}

void TabLineButton::Destroy() {
    m_picture.Cancel();
    Button::Destroy();
}

void TabLineButton::SetPicture(std::string_view field) {
    ResolvedPicture picture = ResolvePicture(field);
    m_pictureFile = picture.file;
    if (picture.image) {
        SetImage(picture.file.c_str());
    }
    SetSize(picture.width, picture.height);
    if (picture.wait) {
        m_picture.Wait(picture.file, this);
    } else {
        m_picture.Cancel();
    }
}

void TabLineButton::PictureArrived(const std::string& file) {
    SetImage(file.c_str());
    Invalidate(true);
}

void TabLineButton::Draw(const Rect& clip) {
    if (!m_picture.IsPending()) {
        Button::Draw(clip);
        return;
    }
    // Still on its way: a black box with "Loading" in the middle and a white outline.
    SetColor(0, 0, 0);
    FillRect(0, 0, Width(), Height());
    SetFont(kStandardFonts[7]);
    SetColor(127, 127, 127);
    const char* text = "Loading";
    DrawText((Width() - TextWidth(text)) / 2, (Height() - FontHeight()) / 2, text);
    SetColor(255, 255, 255);
    FrameRect(0, 0, Width(), Height());
}

void TabLineButton::SetCaption(std::string text, std::string font, Colour colour) {
    m_caption = std::move(text);
    m_captionFont = std::move(font);
    m_captionColour = colour;
}

void TabLineButton::MouseEnter() {
    Button::MouseEnter();
    HubApplication* hub = HubApplication::Hub();
    if (!m_caption.empty() && hub != nullptr && !IsDead()) {
        hub->SetPointerCaption(m_caption, Font(m_captionFont), m_captionColour);
        m_captionShown = true;
    }
}

void TabLineButton::MouseLeave() {
    Button::MouseLeave();
    ClearCaption();
}

void TabLineButton::ClearCaption() {
    // Only the caption this button set: the pointer may already be on
    // another button that set its own. (A button removed under the pointer
    // is left by it too, so its caption goes with it.)
    if (!m_captionShown) {
        return;
    }
    m_captionShown = false;
    if (HubApplication* hub = HubApplication::Hub()) {
        hub->SetPointerCaption(std::string(), Font(m_captionFont), m_captionColour);
    }
}

// ---------------------------------------------------------------------------
// TabLineImage

TabLineImage::TabLineImage() : StaticBitmap("image", nullptr) {}

void TabLineImage::Destroy() {
    m_picture.Cancel();
    StaticBitmap::Destroy();
}

void TabLineImage::SetPicture(std::string_view field) {
    ResolvedPicture picture = ResolvePicture(field);
    m_pictureFile = picture.file;
    if (picture.image) {
        SetImage(picture.file.c_str());
    }
    SetSize(picture.width, picture.height);
    if (picture.wait) {
        m_picture.Wait(picture.file, this);
    } else {
        m_picture.Cancel();
    }
}

void TabLineImage::PictureArrived(const std::string& file) {
    // The line was laid out with the size the field gave; the picture keeps it.
    const int width = Width(), height = Height();
    SetImage(file.c_str());
    SetSize(width, height);
    Invalidate(true);
}

// ---------------------------------------------------------------------------
// TabLineCombo

TabLineCombo::TabLineCombo(const char* name, std::string listName, int mode)
    : ComboBox(name, mode != 0), m_listName(std::move(listName)), m_mode(mode) {}

void TabLineCombo::Fill(const std::string& text) {
    ClearItems();
    std::string match;
    if (HubApplication* hub = HubApplication::Hub()) {
        if (const std::set<std::string>* list = hub->FindComboList(m_listName)) {
            // Keys are positions, so that the natural order of the keys is
            // the list's own.
            int index = 0;
            for (const std::string& item : *list) {
                const std::string key = std::to_string(index++);
                AddItem(key, item);
                if (match.empty() && item == text) {
                    match = key;
                }
            }
        }
    }
    if (!match.empty()) {
        Select(match, false);
    } else {
        SetLabel(text.c_str());
    }
}

void TabLineCombo::SizeToContent() {
    const int bevel = std::max(Bevel(), 0);
    const int height = FontHeightIn(FontName().c_str()) + 1 + 2 * bevel;
    const int text = TextWidthIn(FontName().c_str(), Label()) + 1;
    if (Mode() != 0) {
        SetSize(text + 2 * bevel, height);
    } else {
        // The face's text area insets the label; the arrow box is a square.
        SetSize(text + 2 * kTextInset + height, height);
    }
}

std::string TabLineCombo::ChosenText() const {
    return HasSelection() ? ItemText(SelectedKey()) : Label();
}

// ---------------------------------------------------------------------------
// TabLineTextInput

TabLineTextInput::TabLineTextInput(const char* name, const char* fontName)
    : TextInput(name, fontName, kDefaultMaxLength), m_fontName(fontName) {}

int TabLineTextInput::NaturalWidth() const {
    return TextWidthIn(m_fontName.c_str(), "WWWWWWWW") + 2;
}

int TabLineTextInput::NaturalHeight() const {
    return FontHeightIn(m_fontName.c_str()) + 2;
}

} // namespace vt2
