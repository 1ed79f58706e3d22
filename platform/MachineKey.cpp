/*
 * Reads the machine key as the trimmed first line of the first listed file that yields a non-empty
 * one. An environment variable can replace the default two-file list with a single file.
 */
#include "platform/MachineKey.h"

#include <cstdio>
#include <cstdlib>

namespace vt2 {

namespace {

// A machine id is 32 hex digits; anything much longer is not one, and a huge
// file is never read whole.
constexpr size_t kMaxKeyFile = 4096;

std::string KeyFromFile(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return std::string();
    }
    // Reads at most kMaxKeyFile bytes into a preset buffer and then shrinks it to the count
    // actually read. A longer file is cut at that size, and a read error counts like a short read.
    std::string text(kMaxKeyFile, '\0');
    const size_t n = std::fread(text.data(), 1, text.size(), file);
    std::fclose(file);
    text.resize(n);
    const size_t lineEnd = text.find('\n');
    if (lineEnd != std::string::npos) {
        text.resize(lineEnd);
    }
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t')) {
        text.pop_back();
    }
    return text;
}

} // namespace

std::string ReadMachineKey(const std::vector<std::string>& files) {
    for (const std::string& path : files) {
        std::string key = KeyFromFile(path);
        if (!key.empty()) {
            return key;
        }
    }
    return std::string();
}

std::string ReadMachineKey() {
    if (const char* custom = std::getenv("VT2_MACHINE_ID_FILE"); custom != nullptr && *custom != '\0') {
        return ReadMachineKey(std::vector<std::string>{custom});
    }
    return ReadMachineKey(std::vector<std::string>{"/etc/machine-id", "/var/lib/dbus/machine-id"});
}

} // namespace vt2
