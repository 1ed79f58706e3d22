#pragma once

// The game files the server hands out, from one directory: their sizes and
// checksums for the hub's checks, their bytes for inline pushes, and their
// gzip form for the file server.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vt2::hubd {

struct ServedFile {
    std::string name;
    uint64_t size = 0;
    uint32_t checksum = 0;
};

class FileSet {
public:
    // Files larger than this are neither pushed nor compressed for the file
    // server: the server keeps a file's gzip form in memory while serving it.
    static constexpr uint64_t kMaxFileSize = 256u << 20;

    void SetDirectory(const std::string& dir) { m_dir = dir; }
    bool Enabled() const { return !m_dir.empty(); }

    // Regular files directly in the directory whose names are safe to send,
    // sorted by name. Checksums are cached by size and modification time.
    std::vector<ServedFile> List();
    bool Find(const std::string& name, ServedFile* file);
    // The whole file; null when it cannot be read or is too large.
    std::shared_ptr<const std::string> Contents(const std::string& name);
    // The file as one gzip member (deterministic for the same bytes); null on failure.
    std::shared_ptr<const std::string> Compressed(const std::string& name);

private:
    struct Stamp {
        uint64_t size = 0;
        int64_t mtimeNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry {
        Stamp stamp;
        uint32_t checksum = 0;
        std::shared_ptr<const std::string> gzip;
    };
    bool StampOf(const std::string& name, Stamp* stamp) const;
    Entry* Refresh(const std::string& name);

    std::string m_dir;
    std::map<std::string, Entry> m_entries;
};

// One gzip member of the bytes, zlib's default level.
bool GzipBytes(const std::string& bytes, std::string* out);

} // namespace vt2::hubd
