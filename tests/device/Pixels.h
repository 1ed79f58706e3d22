#pragma once

// Pictures of small surfaces as text, one character per pixel, so a test can
// show the expected shape instead of listing coordinates.

#include "device/Surface.h"

#include <map>
#include <string>

namespace vt2::test {

// '.' for pixel value 0, the legend's character for known values, '?' otherwise.
inline std::string Art(const Surface& s, const std::map<uint32_t, char>& legend = {}) {
    std::string out;
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            const uint32_t p = s.GetPixel(x, y);
            if (p == 0) {
                out.push_back('.');
            } else if (auto it = legend.find(p); it != legend.end()) {
                out.push_back(it->second);
            } else {
                out.push_back(legend.empty() ? '#' : '?');
            }
        }
        out.push_back('\n');
    }
    return out;
}

} // namespace vt2::test
