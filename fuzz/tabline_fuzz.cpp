// Line styles and lines as a server could send them: item descriptors of
// any shape, then lines built from them with any fields into any width, their
// text export, a rebuild in place with fewer fields, and the chat's own lines.
//
// Input: byte 0 the number of descriptors (low five bits); bytes 1 and 2
// the line's width (signed, little-endian); the rest split at line feeds into
// the descriptors and then the fields.

#include "framework/Gadget.h"
#include "framework/Resource.h"
#include "hub/core/TabDataStyle.h"
#include "hub/views/ChatLine.h"
#include "hub/views/TabDataLine.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Real fonts, so that widths and wrapping are those of the hub.
    vt2::InitResources(2, 2);
    vt2::AddDirectory(VT2_FONT_DIR);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) {
        return 0;
    }
    const size_t descriptorCount = data[0] & 31u;
    const int width = static_cast<int16_t>(data[1] | data[2] << 8);
    const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
    std::vector<std::string_view> parts;
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    const size_t split = std::min(descriptorCount, parts.size());
    const std::span<const std::string_view> descriptors(parts.data(), split);
    const std::span<const std::string_view> fields(parts.data() + split, parts.size() - split);

    auto style = std::make_shared<const vt2::TabDataStyle>(vt2::TabDataStyle::Parse(descriptors));
    for (const vt2::TabDataItem& item : style->Items()) {
        (void)vt2::TabItemWidth(item.width, width, static_cast<int>(item.colour));
    }
    for (std::string_view field : fields) {
        int seconds = 0;
        (void)vt2::ParseTabTime(field, &seconds);
        (void)vt2::ParseTabPicture(field);
    }

    bool exact = false;
    vt2::TabDataLine* line = vt2::TabDataLine::Make("member", style, fields, width, &exact);
    std::string out;
    line->ExportText(&out);
    line->Rebuild(style, fields.first(fields.size() / 2), width / 2);
    line->ExportText(&out);
    line->Destroy();
    if (fields.size() >= 2) {
        auto* chat = new vt2::ChatLine(fields[0], fields[1], width);
        chat->ExportText(&out);
        chat->Destroy();
    }
    vt2::Gadget::DeleteDeadGadgets();
    return 0;
}
