#pragma once

// A picture on screen, placed by an alignment code inside the gadget (top-left
// by default), optionally drawn with its colour key as transparent.
//
// A screen is never shown half-built: a StaticBitmap whose picture cannot be
// loaded when it is made ends the program through the fatal-error path.
// Changing the picture later only fails (SetImage returns false).

#include "framework/Gadget.h"
#include "framework/Image.h"

#include <memory>
#include <string>

namespace vt2 {

class StaticBitmap : public Gadget {
public:
    static constexpr const char kTypeName[] = "StaticBitmap";

    // Loads the picture and takes its size; a null name gives an empty gadget
    // (0 x 0). A named picture that cannot be loaded is fatal.
    StaticBitmap(const char* name, const char* imageFile, bool transparent = false);

    bool IsA(const char* typeName) const override { return typeName == kTypeName || Gadget::IsA(typeName); }
    const char* TypeName() const override { return kTypeName; }
    void Draw(const Rect& clip) override;

    // Replaces the picture and takes its size; null clears it. false (and an
    // empty gadget of 0 x 0) when the picture cannot be loaded.
    bool SetImage(const char* imageFile);
    void SetAlignment(int code);
    void SetTransparent(bool transparent);

    const std::string& ImageFile() const { return m_file; }
    Image* GetImage() const { return m_image.get(); }
    int Alignment() const { return m_alignment; }
    bool Transparent() const { return m_transparent; }

private:
    std::string m_file;
    std::unique_ptr<Image> m_image;
    bool m_transparent;
    int m_alignment = 3;
};

} // namespace vt2
