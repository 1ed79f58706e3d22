/*
 * Checks a web address or a local file path and hands it, as the single argument of a spawned
 * opener program, to the desktop. Each refusal and each opener failure goes through Fail, which
 * traces the reason and stores it for the caller. RunOpener uses xdg-open or the program named by
 * VT2_OPEN_URL_COMMAND, starts it with a PATH search and waits a bounded time. An opener that is
 * still running when the wait ends is released and counted as a success.
 */
#include "platform/Shell.h"

#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cstdlib>
#include <sys/stat.h>

namespace vt2 {

namespace {

// Always returns false, so callers can return its result directly; error may be null when the
// caller wants no text.
bool Fail(std::string* error, const std::string& text) {
    Trace("Shell: %s\n", text.c_str());
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

// Only bytes 0 to 31 and 127 count; bytes 128 and above pass, so UTF-8 text in an address or path
// is not refused here.
bool HasControlBytes(std::string_view text) {
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            return true;
        }
    }
    return false;
}

// Starts the opener with one argument and waits up to waitMs for it.
bool RunOpener(const std::string& argument, std::string* error, unsigned waitMs) {
    std::string opener = "xdg-open";
    // An empty variable counts as unset, so xdg-open stays the opener.
    if (const char* custom = std::getenv("VT2_OPEN_URL_COMMAND"); custom != nullptr && *custom != '\0') {
        opener = custom;
    }
    ProcessOptions options;
    options.searchPath = true;
    Process process;
    std::string why;
    if (!process.Start(std::vector<std::string>{opener, argument}, options, &why)) {
        return Fail(error, why);
    }
    if (!process.Wait(waitMs)) {
        // Some openers stay until the viewer closes; the page or file is showing.
        process.Release();
        return true;
    }
    uint32_t code = 0;
    process.GetExitCode(&code);
    if (code != 0) {
        return Fail(error, opener + " ended with status " + std::to_string(code));
    }
    return true;
}

} // namespace

bool IsOpenableWebAddress(std::string_view url) {
    if (HasControlBytes(url)) {
        return false;
    }
    size_t rest = 0;
    if (url.size() >= 7 && EqualsNoCase(url.substr(0, 7), "http://")) {
        rest = 7;
    } else if (url.size() >= 8 && EqualsNoCase(url.substr(0, 8), "https://")) {
        rest = 8;
    } else {
        return false;
    }
    const size_t hostEnd = url.find_first_of("/?#", rest);
    const std::string_view host =
        url.substr(rest, hostEnd == std::string_view::npos ? url.npos : hostEnd - rest);
    return !host.empty();
}

bool OpenWebAddress(std::string_view url, std::string* error, unsigned waitMs) {
    if (!IsOpenableWebAddress(url)) {
        return Fail(error,
                    "refused to open \"" + std::string(url) + "\": only http and https addresses open");
    }
    return RunOpener(std::string(url), error, waitMs);
}

bool OpenLocalFile(const std::string& path, std::string* error, unsigned waitMs) {
    // The checks short-circuit, so stat runs only on an absolute path free of control bytes. stat
    // follows links, so a link to a regular file passes, while a directory or device fails
    // S_ISREG.
    struct stat info {};
    if (path.empty() || path[0] != '/' || HasControlBytes(path) || ::stat(path.c_str(), &info) != 0 ||
        !S_ISREG(info.st_mode)) {
        return Fail(error, "refused to open \"" + path + "\": not an absolute path of a regular file");
    }
    return RunOpener(path, error, waitMs);
}

} // namespace vt2
