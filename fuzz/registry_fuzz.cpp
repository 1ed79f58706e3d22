// Reads arbitrary bytes as a settings store; whatever loads must format and
// read back to the same store.

#include "platform/Registry.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

// Parses the input as settings text, then formats the result and parses that again. The fuzz input
// may contain lines the parser skips, but the formatted output must not. If the second parse skips
// any line, or its keys differ from the first parse's keys in count, order, path, value count,
// value names, types or data, the run aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const vt2::RegistryDocument first = vt2::ParseRegistryText(text);
    int skipped = 0;
    const vt2::RegistryDocument second = vt2::ParseRegistryText(vt2::FormatRegistryText(first), &skipped);
    if (skipped != 0 || second.keys.size() != first.keys.size()) {
        std::abort();
    }
    for (size_t k = 0; k < first.keys.size(); ++k) {
        const auto& a = first.keys[k];
        const auto& b = second.keys[k];
        if (a.path != b.path || a.values.size() != b.values.size()) {
            std::abort();
        }
        for (size_t v = 0; v < a.values.size(); ++v) {
            if (a.values[v].first != b.values[v].first ||
                a.values[v].second.type != b.values[v].second.type ||
                a.values[v].second.data != b.values[v].second.data) {
                std::abort();
            }
        }
    }
    return 0;
}
