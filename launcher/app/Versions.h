#pragma once

// The version texts the launcher compares and sends, read from the version
// records our build embeds in its programs (platform/FileVersion.h).

#include <optional>
#include <string>

namespace vt2 {

// What a program without a readable version record counts as.
inline constexpr const char kNoVersion[] = "0, 0, 0, 0";

// The launcher's own version, "%u, %u, %u, %u" from the four parts of the
// record of the program at path; nothing when it has none.
std::optional<std::string> ReadLauncherVersion(const std::string& path);

// The product's version, "%u, 0, 0, %u" from the first part and the fourth
// (a VB-type program: the second); kNoVersion when the program or its record
// is missing.
std::string ReadProductVersion(const std::string& path, bool vbProgram);

// The first and last of the four numbers of a version text, as the update
// lines carry them; 0 and 0 when the text does not hold them.
struct VersionNumbers {
    int first = 0;
    int last = 0;
};
VersionNumbers ParseVersionNumbers(const std::string& text);

} // namespace vt2
