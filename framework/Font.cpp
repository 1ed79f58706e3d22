/*
 * Font handles are plain pointers into a process-wide cache of device fonts keyed by file name. A
 * miss opens the resource, loads the font from the stream's current position and stores it.
 * FreeFonts empties the cache and so leaves existing handles dangling.
 */
#include "framework/Font.h"

#include "device/DeviceFont.h"
#include "device/Raster.h"
#include "framework/Resource.h"

#include <cstdio>
#include <map>
#include <memory>

namespace vt2 {

namespace {

std::map<std::string, std::unique_ptr<DeviceFont>>& Cache() {
    static std::map<std::string, std::unique_ptr<DeviceFont>> cache;
    return cache;
}

const DeviceFont* LoadFont(const std::string& name) {
    auto& cache = Cache();
    if (auto it = cache.find(name); it != cache.end()) {
        return it->second.get();
    }
    uint32_t size = 0;
    std::FILE* file = OpenResource(name, &size);
    if (file == nullptr) {
        return nullptr;
    }
    // The stream position after OpenResource is passed as the start of the font data; a failed
    // ftello gives no font.
    const off_t position = ftello(file);
    std::unique_ptr<DeviceFont> font =
        position >= 0 ? DeviceFont::Load(file, static_cast<uint64_t>(position), size) : nullptr;
    CloseResource(file);
    if (!font) {
        return nullptr;
    }
    // Failed loads are not cached, so a later request for the same name tries again.
    return cache.emplace(name, std::move(font)).first->second.get();
}

} // namespace

Font::Font(int index) {
    if (index >= 0 && index < kStandardFontCount) {
        *this = Font(kStandardFonts[index]);
    }
}

Font::Font(const char* name) {
    if (name == nullptr) {
        return;
    }
    std::string fileName(name);
    // A name holding any dot is used exactly as given.
    if (fileName.find('.') == std::string::npos) {
        fileName += ".fnt";
    }
    m_font = LoadFont(fileName);
}

bool Font::Use() const {
    if (m_font == nullptr) {
        return false;
    }
    device::SetFont(m_font);
    return true;
}

int Font::TextWidth(std::string_view text) const {
    if (!Use()) {
        return 0;
    }
    return device::StringWidth(text);
}

void FreeFonts() {
    Cache().clear();
}

size_t CachedFontCount() {
    return Cache().size();
}

} // namespace vt2
