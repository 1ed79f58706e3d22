// Searches arbitrary bytes for a version record as if they were a program file.

#include "platform/FileVersion.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vt2::FindFileVersion(data, size);
    return 0;
}
