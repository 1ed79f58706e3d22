#pragma once

// Opening a web address in the desktop's browser, or one of our own local
// files in the desktop's viewer for it.
//
// Only http and https addresses are opened; anything else (file:, javascript:,
// a bare word, an address with control characters) is refused, because the
// addresses come from the hub server. Local files are a separate call for the
// programs' own files (the launcher's help text): an absolute path of an
// existing regular file. The address or path goes to the opener as one
// argument of a spawned program, never through a shell.
//
// The opener is xdg-open, found in PATH. VT2_OPEN_URL_COMMAND names another
// program to use instead (tests point it at a script that records what it is
// given); it is started with the address or path as its only argument.

#include <string>
#include <string_view>

namespace vt2 {

// True for an address this module would open: "http://" or "https://" (letters
// in any case) followed by a host, and no byte below 32 or equal to 127.
bool IsOpenableWebAddress(std::string_view url);

// Starts the opener and waits up to waitMs for it. True when the opener was
// started and either ended with status 0 or is still running after waitMs (a
// browser that stays in the foreground). False, with the reason in *error and
// in the trace, for a refused address, an opener that cannot be started or one
// that ends with a failure status.
bool OpenWebAddress(std::string_view url, std::string* error = nullptr, unsigned waitMs = 5000);

// Opens a local file the same way: true under the same terms. Refused (false)
// unless path is absolute, free of bytes below 32 and 127, and names an
// existing regular file (after following links).
bool OpenLocalFile(const std::string& path, std::string* error = nullptr, unsigned waitMs = 5000);

} // namespace vt2
