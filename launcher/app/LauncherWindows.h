#pragma once

// The launcher's two windows, drawn by the gadget toolkit: the check window
// (a text and Cancel) and the download window (a progress bar, a text, a
// status text and Cancel). Only one of them is on screen at a time, so both
// are panels under one root that fills the display's window; the launcher
// opens the window at the size of the panel it shows.

#include "framework/RootGadget.h"
#include "gadgets/Button.h"
#include "gadgets/Frame.h"
#include "gadgets/StaticText.h"

#include <functional>
#include <string>

namespace vt2 {

// The classic look: grey faces, black text.
inline constexpr Colour kWindowFace{192, 192, 192};
inline constexpr Colour kWindowText{0, 0, 0};
inline constexpr const char kWindowFont[] = "helv13";

// A horizontal bar filled in blocks from the left, position 0 to 100.
class ProgressBar : public Gadget {
public:
    static constexpr const char kTypeName[] = "ProgressBar";
    explicit ProgressBar(const char* name) : Gadget(name) {}

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;

    // Clamped to 0..100; repaints when it changes.
    void SetPosition(int position);
    int Position() const { return m_position; }

private:
    int m_position = 0;
};

// A push button whose label marks its keyboard letter the old way: "&Cancel"
// shows "Cancel" with the C underlined.
class MnemonicButton : public Button {
public:
    MnemonicButton(const char* name, const std::string& label);

    void DrawNormal(const Rect& clip) override;
    void DrawPressed(const Rect& clip) override;
    void DrawHover(const Rect& clip) override;

    // The marked letter in upper case (0 when the label marks none).
    char Mnemonic() const { return m_mnemonic; }

private:
    void DrawClassic(bool pressed);

    char m_mnemonic = 0;
    size_t m_mnemonicIndex = 0;
};

// One window's client area. The parts are named: "Text", "Cancel", and in the
// download window "Progress" and "Status".
class LauncherWindow : public Frame {
public:
    LauncherWindow(const char* name, bool download, std::function<void()> onCancel);

    bool HandleMemo(GadgetMemo& memo) override;

    // Places the parts for a client area of width x height.
    void Layout(int width, int height);

    StaticText* Text() const { return m_text; }
    StaticText* Status() const { return m_status; }
    ProgressBar* Progress() const { return m_progress; }
    MnemonicButton* CancelButton() const { return m_cancel; }

private:
    std::function<void()> m_onCancel;
    StaticText* m_text = nullptr;
    StaticText* m_status = nullptr;
    ProgressBar* m_progress = nullptr;
    MnemonicButton* m_cancel = nullptr;
};

class LauncherRoot : public RootGadget {
public:
    // The window classes the two panels are named after.
    static constexpr const char kCheckWindow[] = "AMDisplayClass";
    static constexpr const char kDownloadWindow[] = "AMDownLoadClass";

    LauncherRoot(int width, int height, std::function<void()> onCancel);

    LauncherWindow* CheckWindow() const { return m_check; }
    LauncherWindow* DownloadWindow() const { return m_download; }
    // Fits the root to a window of width x height and shows only that panel.
    void ShowOnly(LauncherWindow* window, int width, int height);

private:
    LauncherWindow* m_check = nullptr;
    LauncherWindow* m_download = nullptr;
};

} // namespace vt2
