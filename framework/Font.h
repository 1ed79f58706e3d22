#pragma once

// Fonts by index into the standard table or by file name, loaded from the
// resources on first use and kept for the whole run.

#include <string>
#include <string_view>

namespace vt2 {

class DeviceFont;

// The standard font table, by index.
inline constexpr const char* kStandardFonts[] = {"fix4x6", "fix6x12", "fix7x14", "fix9x17", "fix14x26",
                                                 "helv11", "helv15",  "helv17",  "helv22",  "helv29"};
inline constexpr int kStandardFontCount = static_cast<int>(std::size(kStandardFonts));

class Font {
public:
    Font() = default; // the null handle
    // An index outside the standard table gives the null handle.
    explicit Font(int index);
    // A name without a "." gets ".fnt" appended. The cache is keyed by the
    // exact name (so "helv11" and "helv11.fnt" share one entry); a miss loads
    // the font from the resources. A null name or a failed load gives the null handle.
    explicit Font(const char* name);
    explicit Font(const std::string& name) : Font(name.c_str()) {}

    // Makes this font current for text; false for the null handle.
    bool Use() const;
    // Uses the font, then measures.
    int TextWidth(std::string_view text) const;

    bool IsNull() const { return m_font == nullptr; }
    const DeviceFont* Device() const { return m_font; }
    friend bool operator==(const Font&, const Font&) = default;

private:
    const DeviceFont* m_font = nullptr;
};

// Frees every cached font (handles to them become invalid). For the end of
// the program and for tests.
void FreeFonts();
// Number of fonts in the cache.
size_t CachedFontCount();

} // namespace vt2
