#pragma once

// The gadgets a tab data line is made of, besides static texts and
// count-downs: buttons (with a label, or showing a picture), pictures, combo
// boxes and text inputs. Each keeps what the line needs to answer the
// player's clicks: a button its button name and help text, a combo box its
// list name.
//
// Pictures come from a field that names a file of the game directory (see
// ParseTabPicture). A picture that is not there yet is waited for through the
// hub's file registry, which asks the server for it; until it arrives a
// picture button shows a "Loading" box and a picture an empty one. A gadget
// that goes away first cancels its wait. Names that are not plain file names
// are never loaded nor asked for: they stay empty boxes.

#include "gadgets/Button.h"
#include "gadgets/ComboBox.h"
#include "gadgets/StaticBitmap.h"
#include "gadgets/TextInput.h"
#include "hub/core/TabDataStyle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vt2 {

// A picture field resolved for a gadget: the picture when it could be
// loaded, the size the gadget takes, and whether to wait for the file.
struct ResolvedPicture {
    std::string file;
    std::unique_ptr<Image> image;
    int width = 32;
    int height = 32;
    bool wait = false;
};
// With the '*' form the file registry checks the local copy first (when
// there is a hub); a plain name is loaded at once.
ResolvedPicture ResolvePicture(std::string_view field);

// The wait of one gadget for its picture file.
class PendingPicture {
public:
    // Told when the file has arrived (on the main thread, from the registry).
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void PictureArrived(const std::string& file) = 0;
    };

    PendingPicture() = default;
    ~PendingPicture() { Cancel(); }
    PendingPicture(const PendingPicture&) = delete;
    PendingPicture& operator=(const PendingPicture&) = delete;

    // Starts waiting (a wait already running is cancelled first). Nothing
    // happens without a hub.
    void Wait(const std::string& file, Owner* owner);
    void Cancel();
    bool IsPending() const { return m_waitId != 0; }
    int32_t WaitId() const { return m_waitId; }

private:
    class Arrival;
    int32_t m_waitId = 0;
};

class TabLineButton : public Button, private PendingPicture::Owner {
public:
    static constexpr const char kTypeName[] = "TabLineButton";

    // The gadget is named "button"; the button name is what the line reports.
    TabLineButton(std::string buttonName, const char* label);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Button::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Destroy() override;
    void Draw(const Rect& clip) override;
    // A help text shows over the pointer while the pointer is on the button.
    void MouseEnter() override;
    void MouseLeave() override;

    // Shows the picture a field names and takes its size (or the size the
    // field gives, 32 x 32 when it gives none, while it is not there).
    void SetPicture(std::string_view field);
    // The text over the pointer, in this font and colour.
    void SetCaption(std::string text, std::string font, Colour colour);

    const std::string& ButtonName() const { return m_buttonName; }
    const std::string& Caption() const { return m_caption; }
    // The picture is still being waited for ("Loading" is shown).
    bool IsLoading() const { return m_picture.IsPending(); }
    const std::string& PictureFile() const { return m_pictureFile; }

private:
    void PictureArrived(const std::string& file) override;
    void ClearCaption();

    std::string m_buttonName;
    std::string m_caption;
    std::string m_captionFont;
    Colour m_captionColour{255, 255, 255};
    bool m_captionShown = false;
    std::string m_pictureFile;
    PendingPicture m_picture;
};

class TabLineImage : public StaticBitmap, private PendingPicture::Owner {
public:
    static constexpr const char kTypeName[] = "TabLineImage";

    TabLineImage();

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || StaticBitmap::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }
    void Destroy() override;

    // As TabLineButton::SetPicture.
    void SetPicture(std::string_view field);
    bool IsLoading() const { return m_picture.IsPending(); }
    const std::string& PictureFile() const { return m_pictureFile; }

private:
    void PictureArrived(const std::string& file) override;

    std::string m_pictureFile;
    PendingPicture m_picture;
};

class TabLineCombo : public ComboBox {
public:
    static constexpr const char kTypeName[] = "TabLineCombo";

    // Mode 0 draws the combo's own face (a text area and an arrow box); mode
    // 1 is the plain button look, for a choice that reads as a button.
    TabLineCombo(const char* name, std::string listName, int mode);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || ComboBox::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }

    // Fills the items from the hub's combo list of this name, in the list's
    // order, and shows text (selecting the item of that text when there is one).
    void Fill(const std::string& text);
    // The size that fits the shown text: the label with its inset, and the
    // arrow box in the combo's own look.
    void SizeToContent() override;
    // The text of the chosen item (the shown text when nothing is chosen).
    std::string ChosenText() const;

    const std::string& ListName() const { return m_listName; }
    int Mode() const { return m_mode; }

private:
    std::string m_listName;
    int m_mode;
};

class TabLineTextInput : public TextInput {
public:
    static constexpr const char kTypeName[] = "TabLineTextInput";

    TabLineTextInput(const char* name, const char* fontName);

    bool IsA(const char* typeName) const override {
        return typeName == kTypeName || TextInput::IsA(typeName);
    }
    const char* TypeName() const override { return kTypeName; }

    // Room for eight wide letters and a pixel either side.
    int NaturalWidth() const;
    int NaturalHeight() const;

private:
    std::string m_fontName;
};

} // namespace vt2
