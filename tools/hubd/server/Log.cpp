/*
 * Keeps a timestamped transcript of service traffic, connection events and server notes. Each
 * public entry point builds a prefix from the service name and connection id, followed by the
 * direction or a '*' marker. It escapes the text with EscapeForLog and hands both to Write, which
 * adds the local time to the millisecond and flushes at once. Events and notes can also be echoed
 * to standard error, but traffic never is. Nothing reaches a file until Open succeeds, and the
 * destructor closes it.
 */
#include "tools/hubd/server/Log.h"

#include "tools/hubd/server/Wire.h"

#include <chrono>
#include <ctime>

namespace vt2::hubd {

Log::~Log() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

bool Log::Open(const std::string& path) {
    // Append mode: starting again with the same path adds to the transcript instead of truncating
    // it.
    m_file = std::fopen(path.c_str(), "a");
    return m_file != nullptr;
}

void Log::Traffic(std::string_view service, uint32_t id, char dir, std::string_view line) {
    // Traffic has no echo, so with no file there is nothing to do.
    if (m_file == nullptr) {
        return;
    }
    std::string prefix(service);
    prefix += '#';
    prefix += std::to_string(id);
    prefix += ' ';
    prefix += dir;
    Write(prefix, EscapeForLog(line));
}

void Log::Event(std::string_view service, uint32_t id, std::string_view text) {
    std::string prefix(service);
    prefix += '#';
    prefix += std::to_string(id);
    prefix += " *";
    if (m_echo) {
        std::fprintf(stderr, "vt2hubd: %s %s\n", prefix.c_str(), EscapeForLog(text).c_str());
    }
    if (m_file != nullptr) {
        Write(prefix, EscapeForLog(text));
    }
}

void Log::Note(std::string_view text) {
    if (m_echo) {
        std::fprintf(stderr, "vt2hubd: %s\n", EscapeForLog(text).c_str());
    }
    if (m_file != nullptr) {
        Write("server *", EscapeForLog(text));
    }
}

void Log::Write(std::string_view prefix, std::string_view body) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    // The milliseconds come from the same time point as the seconds, so the two agree: a count
    // ending in ...4207 ms prints as .207 after that second.
    const long ms = static_cast<long>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    // localtime_r fills a caller-owned struct instead of a shared static one.
    localtime_r(&seconds, &local);
    // %.*s with explicit lengths, because string_view data need not end in a null byte.
    std::fprintf(m_file, "%02d:%02d:%02d.%03ld %.*s %.*s\n", local.tm_hour, local.tm_min, local.tm_sec, ms,
                 static_cast<int>(prefix.size()), prefix.data(), static_cast<int>(body.size()), body.data());
    // Flushing every entry keeps the transcript complete up to the last line if the process is
    // killed.
    std::fflush(m_file);
}

} // namespace vt2::hubd
