/*
 * Sends printf-style diagnostics to a stream chosen once from VT2_TRACE: unset, empty or "0" turns
 * tracing off, "1" uses standard error, and any other value names a file to append to, with
 * standard error used when that file cannot be opened.
 */
#include "platform/Trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vt2 {

namespace {

std::FILE* TraceFile() {
    // The static initialiser runs once, so a later change to VT2_TRACE is never seen, and an
    // opened file stays open for the life of the process.
    static std::FILE* file = [] {
        const char* setting = std::getenv("VT2_TRACE");
        if (setting == nullptr || *setting == '\0' || std::strcmp(setting, "0") == 0) {
            return static_cast<std::FILE*>(nullptr);
        }
        if (std::strcmp(setting, "1") == 0) {
            return stderr;
        }
        std::FILE* f = std::fopen(setting, "a");
        return f != nullptr ? f : stderr;
    }();
    return file;
}

} // namespace

bool TraceEnabled() {
    return TraceFile() != nullptr;
}

void Trace(const char* format, ...) {
    std::FILE* file = TraceFile();
    if (file == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    std::vfprintf(file, format, args);
    va_end(args);
    // Flushing after each call keeps the trace complete up to the last line written, even if the
    // process dies soon after.
    std::fflush(file);
}

} // namespace vt2
