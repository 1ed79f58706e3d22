#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vt2::hubd {

// The transcript: every line in and out of every service, with the time of
// day in milliseconds, the connection and the direction. Written only when a
// file was given; each entry is flushed at once so that a transcript survives
// a killed server.
//
//   12:04:31.207 hub#3 < C\tA\thello
//   12:04:31.207 hub#3 > C\tA\tAnn\thello
//   12:04:31.300 file#1 * closed
class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    bool Open(const std::string& path);
    bool IsOpen() const { return m_file != nullptr; }
    // Also copy notes (not traffic) to standard error.
    void SetEcho(bool echo) { m_echo = echo; }

    // dir: '<' received, '>' sent.
    void Traffic(std::string_view service, uint32_t id, char dir, std::string_view line);
    // Events of a connection: connects, closes, refusals.
    void Event(std::string_view service, uint32_t id, std::string_view text);
    // Server-wide notes (start, ports, errors).
    void Note(std::string_view text);

private:
    void Write(std::string_view prefix, std::string_view body);

    std::FILE* m_file = nullptr;
    bool m_echo = false;
};

} // namespace vt2::hubd
