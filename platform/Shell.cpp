#include "platform/Shell.h"

#include "platform/Process.h"
#include "platform/Text.h"
#include "platform/Trace.h"

#include <cstdlib>

namespace vt2 {

namespace {

bool Fail(std::string* error, const std::string& text) {
    Trace("OpenWebAddress: %s\n", text.c_str());
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

} // namespace

bool IsOpenableWebAddress(std::string_view url) {
    for (char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            return false;
        }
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
    std::string opener = "xdg-open";
    if (const char* custom = std::getenv("VT2_OPEN_URL_COMMAND"); custom != nullptr && *custom != '\0') {
        opener = custom;
    }
    ProcessOptions options;
    options.searchPath = true;
    Process process;
    std::string why;
    if (!process.Start(std::vector<std::string>{opener, std::string(url)}, options, &why)) {
        return Fail(error, why);
    }
    if (!process.Wait(waitMs)) {
        // Some openers stay until the browser closes; the page is showing.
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

} // namespace vt2
