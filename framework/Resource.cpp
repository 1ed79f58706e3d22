/*
 * Keeps fixed-size tables of registered directories and open archives and finds resources by bare
 * name through them. Directory slots hold a listing sorted without regard to case; archive slots
 * hold one open file and its member directory sorted by long name. OpenResource opens a name
 * containing a slash or backslash as a plain path; any other name is looked up in the directory
 * slots in slot order, then in the archive slots in slot order. Failures store a code in
 * g_lastError for ResourceError, and a successful lookup by bare name puts back the code that was
 * there before. InitResources must run before any slot can be filled.
 */
#include "framework/Resource.h"

#include "framework/Archive.h"
#include "platform/Text.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace vt2 {

namespace {

// One open archive; its single FILE is handed out for every member, so each OpenArchiveMember call
// moves the position that earlier readers rely on.
struct ArchiveSlot {
    std::string path;
    std::FILE* file = nullptr;
    uint64_t fileSize = 0;
    // OpenArchive uses stable_sort, so names that differ only in case keep their directory order,
    // and lower_bound finds the first of them.
    std::vector<ArchiveMember> members; // sorted by long name, case-insensitively
    uint32_t currentOffset = 0;         // data offset of the member handed out last
};

struct DirectorySlot {
    std::string path;
    // Ties without regard to case are broken by exact bytes, so case variants such as "A.bmp" and
    // "a.bmp" sit next to each other and FindListed can scan them.
    std::vector<std::string> names; // sorted case-insensitively
};

// An empty optional is a free slot; a filled slot's index is the handle that AddDirectory and
// OpenArchive return.
struct Registry {
    std::vector<std::optional<ArchiveSlot>> archives;
    std::vector<std::optional<DirectorySlot>> directories;
};

std::unique_ptr<Registry> g_registry;
int g_lastError = 0;

// Records the code and passes the result through, so each error path is a single return.
template <typename T>
T Fail(int code, T result) {
    g_lastError = code;
    return result;
}

// Adds a slash only between a non-empty directory and the name: "res" and "a.bmp" give
// "res/a.bmp", "res/" gives the same, and "" gives "a.bmp".
std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string path(directory);
    if (!path.empty() && path.back() != '/') {
        path.push_back('/');
    }
    path.append(name);
    return path;
}

// Lists the files of a directory (names beginning with "." that are folders are
// left out, as are the entries "." and ".."). Returns -12 on failure to list.
int ListDirectory(const std::string& path, std::vector<std::string>& names) {
    names.clear();
    std::error_code ec;
    std::filesystem::directory_iterator it(path, ec);
    if (ec) {
        return -12;
    }
    try {
        for (const auto& entry : it) {
            std::string name = entry.path().filename().string();
            // An entry whose type cannot be read counts as not a directory and stays listed.
            std::error_code typeError;
            if (name.starts_with('.') && entry.is_directory(typeError)) {
                continue;
            }
            names.push_back(std::move(name));
        }
    } catch (const std::exception&) {
        names.clear();
        return -12;
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        int c = CompareNoCase(a, b);
        return c != 0 ? c < 0 : a < b;
    });
    return 0;
}

// The listed name that matches without regard to case, preferring an exact match.
const std::string* FindListed(const DirectorySlot& slot, std::string_view name) {
    // lower_bound finds the first name not below the wanted one without regard to case; the loop
    // walks the run of equal names. With ["A.bmp", "a.bmp"], "a.bmp" returns the second and
    // "a.BMP" the first.
    auto lower =
        std::lower_bound(slot.names.begin(), slot.names.end(), name,
                         [](const std::string& a, std::string_view b) { return CompareNoCase(a, b) < 0; });
    const std::string* first = nullptr;
    for (auto it = lower; it != slot.names.end() && CompareNoCase(*it, name) == 0; ++it) {
        if (*it == name) {
            return &*it;
        }
        if (first == nullptr) {
            first = &*it;
        }
    }
    return first;
}

// stat first, so a directory or other non-regular entry carrying a resource's name is skipped.
std::FILE* OpenRegularFile(const std::string& path) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return nullptr;
    }
    return std::fopen(path.c_str(), "rb");
}

// Size of an open file found by seeking to the end and back.
bool SeekSize(std::FILE* file, uint64_t* size) {
    if (fseeko(file, 0, SEEK_END) != 0) {
        return false;
    }
    off_t end = ftello(file);
    if (end < 0 || fseeko(file, 0, SEEK_SET) != 0) {
        return false;
    }
    *size = static_cast<uint64_t>(end);
    return true;
}

// Returns null without setting an error when no directory has the file; it sets -4 only when the
// size cannot be found, which makes OpenResource skip the archives.
std::FILE* OpenLooseFile(std::string_view name, uint32_t* size) {
    for (auto& slot : g_registry->directories) {
        if (!slot) {
            continue;
        }
        std::FILE* file = nullptr;
        std::string path;
        if (const std::string* listed = FindListed(*slot, name)) {
            path = JoinPath(slot->path, *listed);
            file = OpenRegularFile(path);
        }
        // The listed name can be out of date when the file was renamed or removed since the last
        // listing.
        if (file == nullptr) {
            // Files written after the directory was listed are still found by their exact name.
            path = JoinPath(slot->path, name);
            file = OpenRegularFile(path);
        }
        if (file == nullptr) {
            continue;
        }
        // fstat gives the size without moving the position; seeking is the fallback.
        struct stat st {};
        uint64_t length = 0;
        if (fstat(fileno(file), &st) == 0) {
            length = static_cast<uint64_t>(st.st_size);
        } else if (!SeekSize(file, &length)) {
            std::fclose(file);
            return Fail(-4, static_cast<std::FILE*>(nullptr));
        }
        *size = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
        return file;
    }
    return nullptr;
}

// The returned FILE belongs to the slot and is already positioned at the member's data;
// CloseResource recognises it and leaves it open.
std::FILE* OpenArchiveMember(std::string_view name, uint32_t* size) {
    for (auto& slot : g_registry->archives) {
        if (!slot) {
            continue;
        }
        auto it = std::lower_bound(
            slot->members.begin(), slot->members.end(), name,
            [](const ArchiveMember& m, std::string_view n) { return CompareNoCase(m.longName, n) < 0; });
        if (it == slot->members.end() || CompareNoCase(it->longName, name) != 0) {
            continue;
        }
        // A failed seek stops the search with -4 instead of trying later archives.
        if (fseeko(slot->file, static_cast<off_t>(it->offset), SEEK_SET) != 0) {
            return Fail(-4, static_cast<std::FILE*>(nullptr));
        }
        slot->currentOffset = it->offset;
        *size = it->size;
        return slot->file;
    }
    return nullptr;
}

// Bytes a file holds from its current position on.
uint64_t BytesLeft(std::FILE* file) {
    struct stat st {};
    off_t position = ftello(file);
    if (position < 0 || fstat(fileno(file), &st) != 0 || st.st_size < position) {
        return 0;
    }
    return static_cast<uint64_t>(st.st_size - position);
}

} // namespace

// ShutdownResources first, so calling this again closes every archive opened before. Zero counts
// are accepted, but every later add then fails for want of a free slot.
bool InitResources(int maxArchives, int maxDirectories) {
    ShutdownResources();
    if (maxArchives < 0 || maxDirectories < 0) {
        return Fail(-9, false);
    }
    try {
        g_registry = std::make_unique<Registry>();
        g_registry->archives.resize(static_cast<size_t>(maxArchives));
        g_registry->directories.resize(static_cast<size_t>(maxDirectories));
    } catch (const std::bad_alloc&) {
        g_registry.reset();
        return Fail(-9, false);
    }
    return true;
}

// Directory slots hold no open files; only archives need closing.
void ShutdownResources() {
    if (!g_registry) {
        return;
    }
    for (auto& slot : g_registry->archives) {
        if (slot && slot->file != nullptr) {
            std::fclose(slot->file);
        }
    }
    g_registry.reset();
}

int AddCurrentDirectory() {
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec) {
        return Fail(-5, -1);
    }
    return AddDirectory(cwd.string());
}

// Paths are compared exactly here, unlike archive paths, so "res" and "./res" take two slots. A
// directory that lists nothing is refused with -8.
int AddDirectory(std::string_view path) {
    if (!g_registry) {
        return Fail(-7, -1);
    }
    auto& slots = g_registry->directories;
    for (const auto& slot : slots) {
        if (slot && slot->path == path) {
            return Fail(-15, -1);
        }
    }
    // The first free slot is taken, so a slot freed by CloseDirectory is reused.
    auto free = std::find_if(slots.begin(), slots.end(), [](const auto& s) { return !s.has_value(); });
    if (free == slots.end()) {
        return Fail(-7, -1);
    }
    DirectorySlot slot;
    slot.path = std::string(path);
    if (int rc = ListDirectory(slot.path, slot.names); rc != 0) {
        return Fail(rc, -1);
    }
    if (slot.names.empty()) {
        return Fail(-8, -1);
    }
    *free = std::move(slot);
    return static_cast<int>(free - slots.begin());
}

// Unlike CloseArchive, a bad index sets no error code.
bool CloseDirectory(int index) {
    if (!g_registry || index < 0 || static_cast<size_t>(index) >= g_registry->directories.size() ||
        !g_registry->directories[static_cast<size_t>(index)]) {
        return false;
    }
    g_registry->directories[static_cast<size_t>(index)].reset();
    return true;
}

// On failure the old listing stays in place; an empty new listing is accepted here.
bool RescanDirectory(int index) {
    if (!g_registry || index < 0 || static_cast<size_t>(index) >= g_registry->directories.size() ||
        !g_registry->directories[static_cast<size_t>(index)]) {
        return false;
    }
    auto& slot = *g_registry->directories[static_cast<size_t>(index)];
    std::vector<std::string> names;
    if (int rc = ListDirectory(slot.path, names); rc != 0) {
        return Fail(rc, false);
    }
    slot.names = std::move(names);
    return true;
}

// Paths are compared without regard to case. ReadArchiveDirectory's own code is passed on when the
// file is not a readable archive.
int OpenArchive(std::string_view path) {
    if (!g_registry) {
        return Fail(-6, -1);
    }
    auto& slots = g_registry->archives;
    for (const auto& slot : slots) {
        if (slot && EqualsNoCase(slot->path, path)) {
            return Fail(-14, -1);
        }
    }
    auto free = std::find_if(slots.begin(), slots.end(), [](const auto& s) { return !s.has_value(); });
    if (free == slots.end()) {
        return Fail(-6, -1);
    }
    std::FILE* file = OpenRegularFile(std::string(path));
    if (file == nullptr) {
        return Fail(-10, -1);
    }
    ArchiveSlot slot;
    struct stat st {};
    if (fstat(fileno(file), &st) != 0) {
        std::fclose(file);
        return Fail(-2, -1);
    }
    slot.fileSize = static_cast<uint64_t>(st.st_size);
    if (int rc = ReadArchiveDirectory(file, slot.fileSize, slot.members); rc != 0) {
        std::fclose(file);
        return Fail(rc, -1);
    }
    // Sorting and moving the slot can run out of memory; the file is then closed and -12 reported.
    try {
        std::stable_sort(slot.members.begin(), slot.members.end(),
                         [](const ArchiveMember& a, const ArchiveMember& b) {
                             return CompareNoCase(a.longName, b.longName) < 0;
                         });
        slot.path = std::string(path);
        slot.file = file;
        *free = std::move(slot);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        return Fail(-12, -1);
    }
    return static_cast<int>(free - slots.begin());
}

// Any FILE handed out from this archive is closed with it and must not be used afterwards.
bool CloseArchive(int index) {
    if (!g_registry || index < 0 || static_cast<size_t>(index) >= g_registry->archives.size() ||
        !g_registry->archives[static_cast<size_t>(index)]) {
        return Fail(-13, false);
    }
    auto& slot = g_registry->archives[static_cast<size_t>(index)];
    std::fclose(slot->file);
    slot.reset();
    return true;
}

// size may be null; it is set to 0 before anything can fail.
std::FILE* OpenResource(std::string_view name, uint32_t* size) {
    uint32_t ignored = 0;
    if (size == nullptr) {
        size = &ignored;
    }
    *size = 0;
    // A path bypasses the registry entirely, so it works even before InitResources.
    if (name.find_first_of("/\\") != std::string_view::npos) {
        // A path, never an archive member. Backslashes are the old separator.
        std::string path(name);
        std::replace(path.begin(), path.end(), '\\', '/');
        std::FILE* file = OpenRegularFile(path);
        if (file == nullptr) {
            return Fail(-3, static_cast<std::FILE*>(nullptr));
        }
        uint64_t length = 0;
        if (!SeekSize(file, &length)) {
            std::fclose(file);
            return Fail(-4, static_cast<std::FILE*>(nullptr));
        }
        *size = static_cast<uint32_t>(std::min<uint64_t>(length, UINT32_MAX));
        return file;
    }
    if (!g_registry || name.empty()) {
        return Fail(-3, static_cast<std::FILE*>(nullptr));
    }
    // Clearing the code lets a -4 from OpenLooseFile be told apart from a plain miss.
    int before = g_lastError;
    g_lastError = 0;
    std::FILE* file = OpenLooseFile(name, size);
    // Archives are searched only after a clean miss among the loose files.
    if (file == nullptr && g_lastError == 0) {
        file = OpenArchiveMember(name, size);
    }
    if (file != nullptr) {
        g_lastError = before;
        return file;
    }
    if (g_lastError == 0) {
        g_lastError = -3;
    }
    return nullptr;
}

void CloseResource(std::FILE* file) {
    if (file == nullptr) {
        return;
    }
    if (g_registry) {
        for (const auto& slot : g_registry->archives) {
            if (slot && slot->file == file) {
                return;
            }
        }
    }
    std::fclose(file);
}

// When the open fails, *size is 0 and the code is always -3, replacing the one OpenResource left.
std::optional<std::vector<uint8_t>> LoadResource(std::string_view name, uint32_t* size) {
    uint32_t length = 0;
    std::FILE* file = OpenResource(name, &length);
    if (size != nullptr) {
        *size = length;
    }
    if (file == nullptr) {
        return Fail(-3, std::optional<std::vector<uint8_t>>());
    }
    // A member that claims more bytes than its file holds is a short read; find
    // that out before allocating, so a damaged directory cannot ask for gigabytes.
    if (length > BytesLeft(file)) {
        CloseResource(file);
        return Fail(-2, std::optional<std::vector<uint8_t>>());
    }
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(length);
    } catch (const std::bad_alloc&) {
        CloseResource(file);
        return Fail(-1, std::optional<std::vector<uint8_t>>());
    }
    // A zero-length resource skips fread and yields an empty buffer.
    bool complete = length == 0 || std::fread(buffer.data(), 1, length, file) == length;
    CloseResource(file);
    if (!complete) {
        return Fail(-2, std::optional<std::vector<uint8_t>>());
    }
    return buffer;
}

// The last code stored; successes do not clear it.
int ResourceError() {
    return g_lastError;
}

} // namespace vt2
