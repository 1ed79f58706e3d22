/*
 * Serves the files of one directory by name. Per name it caches a size and modification-time
 * stamp, the checksum of the bytes and, on demand, the gzip form. Every lookup goes through
 * Refresh. Refresh re-stats the file and drops the cache entry when serving is off or the file is
 * missing, unsafe to name or too large. It rereads the bytes only when the stamp changed. A
 * changed file therefore gets a new checksum and loses its old gzip form before List, Find,
 * Contents or Compressed return anything.
 */
#include "tools/hubd/server/FileSet.h"

#include "tools/hubd/server/Wire.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <zlib.h>

namespace vt2::hubd {

namespace {

// Only this much compressed data is kept between requests, so a lobby with
// many big files does not keep all of them in memory.
constexpr uint64_t kGzipCacheBytes = 256u << 20;

} // namespace

bool GzipBytes(const std::string& bytes, std::string* out) {
    z_stream z{};
    // windowBits of 15 + 16 makes zlib write a gzip header and trailer instead of a zlib stream;
    // memLevel 8 is zlib's default.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return false;
    }
    // Sized so that one Z_FINISH call can hold all the output; if it did not fit, rc is not
    // Z_STREAM_END and false is returned.
    out->resize(deflateBound(&z, bytes.size()) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out->data());
    z.avail_out = static_cast<uInt>(out->size());
    const int rc = deflate(&z, Z_FINISH);
    out->resize(z.total_out);
    deflateEnd(&z);
    return rc == Z_STREAM_END;
}

bool FileSet::StampOf(const std::string& name, Stamp* stamp) const {
    if (!IsSafeFileName(name)) {
        return false;
    }
    struct stat st {};
    const std::string path = m_dir + "/" + name;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    stamp->size = static_cast<uint64_t>(st.st_size);
    // A nanosecond modification time lets two writes within the same second still give different
    // stamps.
    stamp->mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

FileSet::Entry* FileSet::Refresh(const std::string& name) {
    Stamp stamp;
    if (!Enabled() || !StampOf(name, &stamp) || stamp.size > kMaxFileSize) {
        m_entries.erase(name);
        return nullptr;
    }
    auto it = m_entries.find(name);
    // Same size and time: the cached checksum and any gzip form still describe the file.
    if (it != m_entries.end() && it->second.stamp == stamp) {
        return &it->second;
    }
    std::ifstream in(m_dir + "/" + name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && !in.good()) {
        return nullptr;
    }
    Entry entry;
    // The size stored is what was actually read. If the file changed between stat and read, the
    // next Refresh sees a mismatch and rereads.
    entry.stamp = Stamp{bytes.size(), stamp.mtimeNs};
    entry.checksum = FileChecksum(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    Entry& stored = m_entries[name];
    // Assigning the whole entry also drops any gzip form of the old contents.
    stored = std::move(entry);
    return &stored;
}

std::vector<ServedFile> FileSet::List() {
    std::vector<std::string> names;
    if (Enabled()) {
        if (DIR* dir = ::opendir(m_dir.c_str())) {
            while (dirent* e = ::readdir(dir)) {
                if (IsSafeFileName(e->d_name)) {
                    names.emplace_back(e->d_name);
                }
            }
            ::closedir(dir);
        }
    }
    // readdir gives no defined order, so names are sorted to keep the list stable.
    std::sort(names.begin(), names.end());
    std::vector<ServedFile> files;
    for (const std::string& name : names) {
        if (Entry* entry = Refresh(name)) {
            files.push_back(ServedFile{name, entry->stamp.size, entry->checksum});
        }
    }
    return files;
}

bool FileSet::Find(const std::string& name, ServedFile* file) {
    Entry* entry = Refresh(name);
    if (entry == nullptr) {
        return false;
    }
    *file = ServedFile{name, entry->stamp.size, entry->checksum};
    return true;
}

std::shared_ptr<const std::string> FileSet::Contents(const std::string& name) {
    if (Refresh(name) == nullptr) {
        return nullptr;
    }
    std::ifstream in(m_dir + "/" + name, std::ios::binary);
    if (!in) {
        return nullptr;
    }
    return std::make_shared<const std::string>(std::istreambuf_iterator<char>(in),
                                               std::istreambuf_iterator<char>());
}

std::shared_ptr<const std::string> FileSet::Compressed(const std::string& name) {
    Entry* entry = Refresh(name);
    if (entry == nullptr) {
        return nullptr;
    }
    if (entry->gzip) {
        return entry->gzip;
    }
    // Contents refreshes and reads the file again, so the compressed form matches the bytes on
    // disk at this moment.
    std::shared_ptr<const std::string> bytes = Contents(name);
    auto gzip = std::make_shared<std::string>();
    if (!bytes || !GzipBytes(*bytes, gzip.get())) {
        return nullptr;
    }
    // Keep the cache bounded: drop the others' compressed forms when needed.
    uint64_t cached = gzip->size();
    for (auto& [other, e] : m_entries) {
        if (e.gzip) {
            cached += e.gzip->size();
        }
    }
    // Over the limit, every cached gzip form is dropped, not just enough of them. Callers still
    // holding one keep it alive. Example: 200 MiB cached plus a new 100 MiB form is 300 MiB, above
    // 256 MiB, so only the new form stays cached.
    if (cached > kGzipCacheBytes) {
        for (auto& [other, e] : m_entries) {
            e.gzip.reset();
        }
    }
    entry->gzip = std::move(gzip);
    return entry->gzip;
}

} // namespace vt2::hubd
