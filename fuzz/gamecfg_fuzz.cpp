// Reads arbitrary bytes as "game.cfg", from memory and from a file: both
// readers must agree, and what the settings write must be whole lines a
// reader takes in full and must read back to the same settings.

#include "hub/options/GameConfig.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vt2::GameSettings fromText;
    vt2::ParseGameConfig(text, fromText);

    const int fd = memfd_create("game.cfg", MFD_CLOEXEC);
    if (fd >= 0) {
        if (write(fd, data, size) == static_cast<ssize_t>(size)) {
            vt2::GameSettings fromFile;
            if (!vt2::ReadGameConfig("/proc/self/fd/" + std::to_string(fd), fromFile) ||
                !(fromFile == fromText)) {
                std::abort();
            }
        }
        close(fd);
    }

    const std::string written = vt2::FormatGameConfig(fromText);
    size_t lines = 0;
    for (size_t start = 0; start < written.size(); ++lines) {
        const size_t end = written.find('\n', start);
        if (end == std::string::npos || end - start > vt2::kGameConfigLineMax ||
            written.substr(start, end - start).find_first_of(std::string("\r\0", 2)) != std::string::npos) {
            std::abort();
        }
        start = end + 1;
    }
    if (lines != 36) {
        std::abort();
    }
    vt2::GameSettings again;
    vt2::ParseGameConfig(written, again);
    if (!(again == fromText)) {
        std::abort();
    }
    return 0;
}
