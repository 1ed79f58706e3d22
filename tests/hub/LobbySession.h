#pragma once

// A whole lobby session for tests that run vt2h against a scripted vt2hubd:
// the server's side as a list of lines to send and lines to expect, with the
// player's input (a VT2_SCRIPT fragment) at the points where the hub has
// received what the player answers. Tests cut the conversation anywhere, or
// replay it with other lines in between.

#include "tests/hub/HubProcess.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace vt2::test {

struct LobbyItem {
    enum class Kind { Send, Expect, Player, Raw };
    Kind kind;
    std::string text;
    // A player's step that only a session ending by the player's own hand takes.
    bool last = false;
};

inline std::string Base64(const uint8_t* data, size_t size) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < size; i += 3) {
        const uint32_t n = static_cast<uint32_t>(data[i]) << 16 |
                           (i + 1 < size ? static_cast<uint32_t>(data[i + 1]) << 8 : 0u) |
                           (i + 2 < size ? static_cast<uint32_t>(data[i + 2]) : 0u);
        out += kDigits[(n >> 18) & 63];
        out += kDigits[(n >> 12) & 63];
        out += i + 1 < size ? kDigits[(n >> 6) & 63] : '=';
        out += i + 2 < size ? kDigits[n & 63] : '=';
    }
    return out;
}

// Whether a process is still running (a zombie has ended).
inline bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t paren = text.rfind(')');
    return paren != std::string::npos && paren + 2 < text.size() && text[paren + 2] != 'Z';
}

inline size_t CountOf(const std::string& text, const std::string& what) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

} // namespace vt2::test
