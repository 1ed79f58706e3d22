// Reads arbitrary bytes as "vidcards.dat", from memory and from a file: both
// readers must agree, every card must be one a line could make (a name that
// fits a line, texture choices never both on), and no more cards than the
// input has END_CARD lines.

#include "hub/options/GameConfig.h"
#include "hub/options/VideoCardDatabase.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vt2::VideoCardDatabase fromText;
    fromText.Parse(text);

    const int fd = memfd_create("vidcards.dat", MFD_CLOEXEC);
    if (fd >= 0) {
        if (write(fd, data, size) == static_cast<ssize_t>(size)) {
            vt2::VideoCardDatabase fromFile;
            if (!fromFile.Load("/proc/self/fd/" + std::to_string(fd)) ||
                fromFile.Cards() != fromText.Cards()) {
                std::abort();
            }
        }
        close(fd);
    }

    size_t ends = 0;
    for (size_t at = text.find("END_CARD"); at != std::string_view::npos;
         at = text.find("END_CARD", at + 1)) {
        ++ends;
    }
    if (fromText.Cards().size() > ends) {
        std::abort();
    }
    for (const vt2::VideoCard& card : fromText.Cards()) {
        if (card.name.size() > vt2::kGameConfigLineMax ||
            card.name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos ||
            (card.defaultHires && card.defaultLores) || (card.default8Bit && card.default16Bit) ||
            (card.hiresDisabled && card.loresDisabled) ||
            (card.eightBitDisabled && card.sixteenBitDisabled) || !card.defaultGlow ||
            !card.defaultDetailMap || card.glowDisabled || card.detailMapDisabled) {
            std::abort();
        }
        if (fromText.Find(card.name) == nullptr) {
            std::abort();
        }
    }
    return 0;
}
