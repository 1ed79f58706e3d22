#pragma once

// The diagnostic trace: a printf-style sink used throughout the program. It
// writes nothing unless VT2_TRACE is set in the environment (then to standard
// error, or to the file VT2_TRACE names when it is not "1"). No behaviour may
// depend on it.

namespace vt2 {

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool TraceEnabled();

} // namespace vt2
