#pragma once

// The pictures of the default data and the pieces they are made of.

#include "tools/mkassets/Paint.h"

#include <memory>
#include <string>
#include <vector>

namespace vt2::assets {

// One generated picture, with the archive it goes to.
struct Picture {
    std::string name;
    std::string archive;
    std::unique_ptr<Canvas> canvas;
};

// ---- shared pieces (Widgets.cpp) ----

// The textured console background: bands of steel blue, grain, a soft vignette.
void Backdrop(Canvas& c, const Rect& r, uint32_t seed);
// A raised steel plate with rounded corners, a drop shadow and corner screws.
void Plate(Canvas& c, const Rect& r, uint32_t seed, bool screws = true);
// A sunken dark well whose inside is exactly `inside` (the pane that sits in
// it covers that rectangle); the rim takes `rim` pixels around it.
void Well(Canvas& c, const Rect& inside, int rim = 3);
// A recessed tray for a row or column of buttons.
void Tray(Canvas& c, const Rect& r);
// A small amber caption with a fading rule after it, up to x = right.
void Caption(Canvas& c, const DeviceFont& font, int x, int y, int right, const std::string& text);
// A glowing indicator dot.
void Led(Canvas& c, int cx, int cy, Colour colour);
void Screw(Canvas& c, int cx, int cy);

struct ButtonLook {
    Colour top;    // face colour at the top
    Colour bottom; // and at the bottom
    Colour rim;    // the dark outline
    Colour gloss;  // the highlight along the top edge
    Colour label;
    Colour labelShadow;
    const DeviceFont* font = nullptr;
    bool bold = false;
    int spacing = 0; // extra pixels between letters
    float radius = 4;
};
ButtonLook SteelButton(const FontSet& fonts, const std::string& font, bool bold = true);
ButtonLook GoldButton(const FontSet& fonts, const std::string& font);

// Draws a labelled button filling the whole canvas. The pressed look is darker,
// lit from below instead of above, and its label sits one pixel down and right.
void DrawButton(Canvas& c, const std::string& label, const ButtonLook& look, bool pressed);

// The up and down pictures of a button that sits at `place` on `background`:
// both start from the background under the button, so its rounded corners
// blend into the screen around it.
void ButtonPair(std::vector<Picture>& out, const Canvas& background, const Rect& place, const std::string& up,
                const std::string& down, const std::string& archive, const std::string& label,
                const ButtonLook& look);

// ---- the sets ----

// hub.jpg and its buttons, the game list pictures, the pod marker and the
// planet view's mode icons (HubArt.cpp).
void MakeHubArt(const FontSet& fonts, std::vector<Picture>& out);
// signin.jpg, callsign.jpg, dialog.jpg and their buttons (DialogArt.cpp).
void MakeDialogArt(const FontSet& fonts, std::vector<Picture>& out);
// options.jpg, its back button and the joystick (OptionsArt.cpp).
void MakeOptionsArt(const FontSet& fonts, std::vector<Picture>& out);
// PLANET0000.jpg ... PLANET0029.jpg (Planet.cpp).
void MakePlanetArt(std::vector<Picture>& out);

// The file kind a picture name asks for.
inline bool IsBmpName(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".bmp") == 0;
}

} // namespace vt2::assets
