/*
 * Turns the four parts of a program's version record into the launcher's version texts, and reads
 * the first and last numbers back from such a text.
 */
#include "launcher/app/Versions.h"

#include "platform/FileVersion.h"

#include <cstdio>

namespace vt2 {

std::optional<std::string> ReadLauncherVersion(const std::string& path) {
    const std::optional<FileVersionInfo> version = ReadFileVersion(path);
    if (!version) {
        return std::nullopt;
    }
    const auto& p = version->parts;
    char text[64];
    std::snprintf(text, sizeof text, "%u, %u, %u, %u", unsigned{p[0]}, unsigned{p[1]}, unsigned{p[2]},
                  unsigned{p[3]});
    return std::string(text);
}

std::string ReadProductVersion(const std::string& path, bool vbProgram) {
    const std::optional<FileVersionInfo> version = ReadFileVersion(path);
    if (!version) {
        return kNoVersion;
    }
    const auto& p = version->parts;
    char text[64];
    // For parts {3, 1, 0, 42}, this gives "3, 0, 0, 42", or "3, 0, 0, 1" for a VB-type program.
    std::snprintf(text, sizeof text, "%u, 0, 0, %u", unsigned{p[0]}, unsigned{vbProgram ? p[1] : p[3]});
    return std::string(text);
}

VersionNumbers ParseVersionNumbers(const std::string& text) {
    VersionNumbers numbers;
    int first = 0;
    int last = 0;
    // Each %d skips leading blanks, and %*d reads the middle two numbers without storing them, so
    // "3, 0, 0, 42" gives 3 and 42. Unless both numbers are read, both stay 0.
    if (std::sscanf(text.c_str(), "%d,%*d,%*d,%d", &first, &last) == 2) {
        numbers.first = first;
        numbers.last = last;
    }
    return numbers;
}

} // namespace vt2
