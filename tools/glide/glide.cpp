// Stand-ins for the Glide libraries, for tests and demos: built as
// libglide3x.so (Glide 3 entry points) or, with VT2_GLIDE2, libglide2x.so.
//
// Glide 3:
//   void grGlideInit(void); void grGlideShutdown(void);
//   int32_t grQueryResolutions(const GrResolution* query, GrResolution* out);
//     With out == null: the bytes the list of resolutions takes. Otherwise the
//     list is written to out (as many bytes as were reported) and that count
//     returned. A resolution record is four 32-bit numbers: the resolution
//     code, the refresh code, colour and auxiliary buffer counts.
// Glide 2:
//   void grGlideInit(void); int32_t grSstQueryHardware(void* config);
//     (the hardware query answers 1, "a board is there", and writes nothing).
//
// Environment:
//   VT2_GLIDE_RESOLUTIONS  the resolution codes the Glide 3 library reports,
//                          comma-separated (default "7,8,12": 640 x 480,
//                          800 x 600, 1024 x 768).
//   VT2_GLIDE_SHORT_BY     report (and write) that many bytes less than the
//                          whole list, as a library that miscounts might: the
//                          last record is cut short.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

#ifndef VT2_GLIDE2
struct GrResolution {
    int32_t resolution;
    int32_t refresh;
    int32_t numColorBuffers;
    int32_t numAuxBuffers;
};

std::vector<GrResolution> Resolutions() {
    const char* text = std::getenv("VT2_GLIDE_RESOLUTIONS");
    std::string list = text != nullptr ? text : "7,8,12";
    std::vector<GrResolution> out;
    size_t at = 0;
    while (at < list.size() && out.size() < 64) {
        size_t end = list.find(',', at);
        if (end == std::string::npos) {
            end = list.size();
        }
        out.push_back(
            {static_cast<int32_t>(std::strtol(list.substr(at, end - at).c_str(), nullptr, 10)), 0, 2, 1});
        at = end + 1;
    }
    return out;
}

int32_t ReportedBytes(size_t records) {
    long whole = static_cast<long>(records * sizeof(GrResolution));
    if (const char* shortBy = std::getenv("VT2_GLIDE_SHORT_BY")) {
        whole -= std::strtol(shortBy, nullptr, 10);
    }
    return static_cast<int32_t>(whole < 0 ? 0 : whole);
}
#endif

} // namespace

extern "C" {

__attribute__((visibility("default"))) void grGlideInit() {}

#ifdef VT2_GLIDE2
__attribute__((visibility("default"))) int32_t grSstQueryHardware(void*) {
    return 1;
}
#else
__attribute__((visibility("default"))) void grGlideShutdown() {}

__attribute__((visibility("default"))) int32_t grQueryResolutions(const GrResolution*, GrResolution* out) {
    const std::vector<GrResolution> list = Resolutions();
    const int32_t bytes = ReportedBytes(list.size());
    if (out != nullptr) {
        std::memcpy(out, list.data(), static_cast<size_t>(bytes));
    }
    return bytes;
}
#endif
}
