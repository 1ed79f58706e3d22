// Reads arbitrary bytes as a launch file, from memory and from a file: both
// readers must agree, no value may hold a cut character or outgrow a line,
// and the product's command line must keep its program in the install folder.

#include "launcher/app/LaunchFile.h"
#include "launcher/app/Product.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Compares every value the readers fill, vbProgram included, though the loop in
// LLVMFuzzerTestOneInput does not pass vbProgram to CheckValue.
bool SameValues(const vt2::LaunchValues& a, const vt2::LaunchValues& b) {
    return a.updatePort == b.updatePort && a.fullGameName == b.fullGameName && a.game == b.game &&
           a.gameCode == b.gameCode && a.webSite == b.webSite && a.vbProgram == b.vbProgram &&
           a.bbsToUse == b.bbsToUse && a.arena == b.arena && a.team == b.team && a.gameFile == b.gameFile &&
           a.gameHost == b.gameHost && a.gamePort == b.gamePort && a.key == b.key;
}

void CheckValue(const std::string& value) {
    // A value of kMaxLaunchLine bytes or more, or one holding '=', CR, LF or NUL, aborts; the
    // explicit length 4 keeps the NUL in the set, which the plain literal alone would end before.
    if (value.size() >= vt2::kMaxLaunchLine ||
        value.find_first_of(std::string("=\r\n\0", 4)) != std::string::npos) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vt2::LaunchValues fromText;
    vt2::ParseLaunchText(text, &fromText);
    for (const std::string* value :
         {&fromText.updatePort, &fromText.fullGameName, &fromText.game, &fromText.gameCode, &fromText.webSite,
          &fromText.bbsToUse, &fromText.arena, &fromText.team, &fromText.gameFile, &fromText.gameHost,
          &fromText.gamePort, &fromText.key}) {
        CheckValue(*value);
    }

    // The bytes go into an anonymous in-memory file read back through its /proc/self/fd path, so
    // ReadLaunchFile opens a real path and no file is left on disk.
    const int fd = memfd_create("launch", MFD_CLOEXEC);
    if (fd >= 0) {
        // A short write skips the comparison instead of aborting.
        if (write(fd, data, size) == static_cast<ssize_t>(size)) {
            vt2::LaunchValues fromFile;
            if (!vt2::ReadLaunchFile("/proc/self/fd/" + std::to_string(fd), &fromFile) ||
                !SameValues(fromText, fromFile)) {
                std::abort();
            }
        }
        close(fd);
    }

    // With "/install" as the folder and gameFile "game.exe", the program must be exactly
    // "/install/game.exe".
    const vt2::ProductCommand command = vt2::BuildProductCommand(fromText, "/install");
    if (command.program != "/install/" + fromText.gameFile) {
        std::abort();
    }
    // Each argument must be one nonempty word with no blank or TAB.
    for (const std::string& word : command.arguments) {
        if (word.empty() || word.find_first_of(" \t") != std::string::npos) {
            std::abort();
        }
    }
    return 0;
}
