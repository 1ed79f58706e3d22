#pragma once

// Review pictures: the contact sheet of the whole set and mock-ups of the
// screens with their pieces in place. Both are drawn from the encoded files
// decoded again by the device layer, so they show what the hub will show.

#include "tools/mkassets/Paint.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vt2::assets {

struct SheetPicture {
    std::string name;
    std::string archive;
    const Surface* pixels = nullptr;
    size_t bytes = 0;
};

struct SheetSound {
    std::string name;
    double seconds = 0;
    size_t bytes = 0;
};

bool WriteContactSheet(const std::string& path, const std::vector<SheetPicture>& pictures,
                       const std::vector<SheetSound>& sounds, const FontSet& fonts);

// Writes main.png, pressed.png, signin.png, callsign.png, message.png and
// options.png into dir; titleFont writes the options screen's title.
bool WriteMocks(const std::string& dir, const std::map<std::string, const Surface*>& pictures,
                const DeviceFont* titleFont);

} // namespace vt2::assets
