#include "platform/InstallLayout.h"

#include <filesystem>
#include <sys/stat.h>

// The shipped data directory seen from the directory of an installed program;
// the build works it out from the install layout.
#ifndef VT2_SHARED_DATA_FROM_PROGRAM
#define VT2_SHARED_DATA_FROM_PROGRAM "../share/vt2"
#endif

namespace vt2 {

std::string InstalledDataDirectoryFor(const std::string& programPath) {
    const std::filesystem::path program(programPath);
    if (!program.has_parent_path()) {
        return std::string();
    }
    std::string shared = (program.parent_path() / VT2_SHARED_DATA_FROM_PROGRAM).lexically_normal().string();
    while (shared.size() > 1 && shared.back() == '/') {
        shared.pop_back();
    }
    struct stat st {};
    return stat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? shared : std::string();
}

std::string InstalledDataDirectory() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : InstalledDataDirectoryFor(self.string());
}

} // namespace vt2
