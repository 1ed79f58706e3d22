#pragma once

#include <string>
#include <string_view>

namespace vt2 {

// Byte-wise comparison that folds ASCII letters to lower case and leaves every
// other byte as it is (the data was made for a case-insensitive file system
// that compares this way). Returns <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);

std::string ToUpperAscii(std::string_view text);
std::string ToLowerAscii(std::string_view text);

} // namespace vt2
