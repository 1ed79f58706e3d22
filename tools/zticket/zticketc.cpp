/*
 * Builds a library that hands out tickets under a configurable entry point: `VT2_ZTICKET_ENTRY` is
 * the exported function, `MakeTicket` builds the bytes, `ConfiguredResult` picks the return code
 * from the environment, and `Log` appends one line per event to an optional file. The static
 * `g_loadLog` object records load and unload, and each call records whether it was a size query or
 * a fetch. No state is kept between calls; every call rebuilds the ticket and rereads the
 * environment.
 */
#include "tools/zticket/zticketc.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kServiceNameLimit = 40;
constexpr int kInternalError = 1;

// Opens, appends and closes the file for every line, so lines from several loads stay in event
// order; if the variable is unset or empty, or the file cannot be opened, the line is dropped
// silently.
void Log(const std::string& line) {
    const char* path = std::getenv("VT2_ZTICKET_LOG");
    if (path == nullptr || *path == '\0') {
        return;
    }
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

int ConfiguredResult() {
    const char* text = std::getenv("VT2_ZTICKET_RESULT");
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // Trailing text such as "3x" or a value outside ±1000000 gives the internal error 1 instead of
    // a number cut down to fit an int.
    if (*end != '\0' || value < -1000000 || value > 1000000) {
        return kInternalError;
    }
    return static_cast<int>(value);
}

std::string MakeTicket(const std::string& service) {
    const char* user = std::getenv("VT2_ZTICKET_USER");
    std::string ticket =
        "ZT1;service=" + service + ";user=" + (user != nullptr && *user ? user : "zoneplayer") + ";";
    // 64-bit FNV-1a over the text; the hash bytes are appended low byte first. For the service
    // "lobby" and the default user, the text is 34 bytes, so the ticket is 42.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : ticket) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    for (int i = 0; i < 8; ++i) {
        ticket.push_back(static_cast<char>((hash >> (8 * i)) & 0xff));
    }
    return ticket;
}

// Its constructor runs when the library is loaded and its destructor when it is unloaded, which
// gives the "load" and "unload" log lines.
struct LoadLog {
    LoadLog() { Log("load"); }
    ~LoadLog() { Log("unload"); }
} g_loadLog;

} // namespace

// The outdated build (VT2_ZTICKET_OUTDATED) offers only the first-generation
// entry point, under its own name, so that a hub finds no ZCGetTicket2 in it.
#ifdef VT2_ZTICKET_OUTDATED
#define VT2_ZTICKET_ENTRY ZCGetTicket
#else
#define VT2_ZTICKET_ENTRY ZCGetTicket2
#endif

// The first, reserved argument is ignored.
extern "C" __attribute__((visibility("default"))) int VT2_ZTICKET_ENTRY(uint32_t, const char* serviceName,
                                                                        void* ticket, uint32_t* size) {
    if (serviceName == nullptr || size == nullptr) {
        return kInternalError;
    }
    // `strnlen` looks at no more than 40 bytes. A 39-byte name is accepted, while 40 or more bytes
    // with no zero byte among them give 40 and are rejected.
    const size_t nameLength = strnlen(serviceName, kServiceNameLimit);
    if (nameLength == kServiceNameLimit) {
        return kInternalError;
    }
    const std::string service(serviceName, nameLength);
    Log("call " + service + " " + (ticket == nullptr ? std::string("size") : std::to_string(*size)));

    const std::string bytes = MakeTicket(service);
    const auto needed = static_cast<uint32_t>(bytes.size());
    const int result = ConfiguredResult();
    // A size query stores the size and returns the configured result, even when that result is an
    // error, so a failing call still reports the size.
    if (ticket == nullptr) {
        *size = needed;
        return result;
    }
    // A short buffer gives 1 before the configured result is checked, and `*size` is updated so
    // the caller can retry.
    if (*size < needed) {
        *size = needed;
        return kInternalError;
    }
    // A configured failure leaves both the buffer and `*size` untouched.
    if (result != 0) {
        return result;
    }
    std::memcpy(ticket, bytes.data(), needed);
    *size = needed;
    return 0;
}
