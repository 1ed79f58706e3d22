/*
 * Shows one picture at its own size, drawn by the shared aligned-image helper with the gadget's
 * bounds as the area. A failed load in the constructor is fatal, while a later SetImage failure
 * only returns false and leaves an empty 0 x 0 gadget.
 */
#include "gadgets/StaticBitmap.h"

#include "framework/Fatal.h"
#include "gadgets/Style.h"

namespace vt2 {

StaticBitmap::StaticBitmap(const char* name, const char* imageFile, bool transparent)
    : Gadget(name), m_transparent(transparent) {
    if (imageFile != nullptr && !SetImage(imageFile)) {
        FatalError("Cannot load the image '%s'", imageFile);
    }
}

void StaticBitmap::Draw(const Rect& clip) {
    DrawImageAligned(m_image.get(), {0, 0, Width(), Height()}, m_alignment, clip, m_transparent);
}

bool StaticBitmap::SetImage(const char* imageFile) {
    m_image = imageFile != nullptr ? LoadImage(imageFile, false) : nullptr;
    if (m_image) {
        m_file = imageFile;
        SetSize(m_image->Width(), m_image->Height());
    } else {
        m_file.clear();
        SetSize(0, 0);
    }
    Invalidate(true);
    // A null name counts as success, so only a failed load returns false.
    return m_image != nullptr || imageFile == nullptr;
}

void StaticBitmap::SetAlignment(int code) {
    m_alignment = code;
    Invalidate(true);
}

void StaticBitmap::SetTransparent(bool transparent) {
    m_transparent = transparent;
    Invalidate(true);
}

} // namespace vt2
