#pragma once

// Unrecoverable failures: the text goes to a message box captioned "Error"
// and the process ends with exit code 3.
//
// The application shell installs a handler that first gives the display back
// and runs its own hook; tests install one that throws, to watch a fatal path
// without ending the test program.

#include <functional>
#include <string>

namespace vt2 {

inline constexpr int kFatalExitCode = 3;

// Formats the text (at most 1023 characters are kept; a null format reads
// "Unknown fatal error!"), hands it to the handler and ends the process. A
// handler may leave by throwing; if it returns, the process ends here.
[[noreturn]] void FatalError(const char* format, ...) __attribute__((format(printf, 1, 2)));

using FatalErrorHandler = std::function<void(const std::string& text)>;
// An empty handler restores the default (message box, then exit). Returns the previous one.
FatalErrorHandler SetFatalErrorHandler(FatalErrorHandler handler);

} // namespace vt2
