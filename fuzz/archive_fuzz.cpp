// Opens arbitrary bytes as an archive and loads every member it names.

#include "framework/Archive.h"
#include "framework/Resource.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The static initialiser runs InitResources only on the first input of the process; later
    // inputs reuse that set-up.
    static bool initialised = vt2::InitResources(4, 0);
    (void)initialised;

    // An in-memory file gives the fuzz bytes a path under /proc/self/fd, so code that opens
    // archives by name reads them.
    int fd = memfd_create("archive", 0);
    if (fd < 0) {
        return 0;
    }
    if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) {
        close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    std::vector<vt2::ArchiveMember> members;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        // The directory is read on its own handle only to list member names; OpenArchive below
        // opens the same path separately.
        vt2::ReadArchiveDirectory(file, size, members);
        std::fclose(file);
    }

    int slot = vt2::OpenArchive(path);
    if (slot >= 0) {
        for (const auto& m : members) {
            uint32_t length = 0;
            auto bytes = vt2::LoadResource(m.longName, &length);
            // A load that succeeds but reports a length other than its byte count traps.
            if (bytes && bytes->size() != length) {
                __builtin_trap();
            }
        }
        // A name no archive holds exercises the missing-member path, with a null length pointer.
        vt2::LoadResource("no such member", nullptr);
        vt2::CloseArchive(slot);
    }
    close(fd);
    return 0;
}
