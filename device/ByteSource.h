#pragma once

// Random access to the bytes of one picture, wherever they are: part of an
// open file, or memory. Reads outside the picture fail instead of reaching
// neighbouring archive members.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

namespace vt2 {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    uint64_t Size() const { return m_size; }
    // Reads exactly n bytes at pos; false when they are not all inside the picture.
    bool ReadAt(uint64_t pos, void* out, size_t n) {
        if (pos > m_size || n > m_size - pos) {
            return false;
        }
        return n == 0 || Fetch(pos, out, n);
    }

protected:
    explicit ByteSource(uint64_t size) : m_size(size) {}
    virtual bool Fetch(uint64_t pos, void* out, size_t n) = 0;

private:
    uint64_t m_size;
};

class FileByteSource final : public ByteSource {
public:
    FileByteSource(std::FILE* file, uint64_t offset, uint32_t size)
        : ByteSource(file != nullptr ? size : 0), m_file(file), m_offset(offset) {}

private:
    bool Fetch(uint64_t pos, void* out, size_t n) override {
        // Sequential reads (the usual case) need no seek.
        if (pos != m_next && fseeko(m_file, static_cast<off_t>(m_offset + pos), SEEK_SET) != 0) {
            m_next = UINT64_MAX;
            return false;
        }
        if (std::fread(out, 1, n, m_file) != n) {
            m_next = UINT64_MAX;
            return false;
        }
        m_next = pos + n;
        return true;
    }

    std::FILE* m_file;
    uint64_t m_offset;
    uint64_t m_next = UINT64_MAX; // position the file is at, relative to m_offset
};

class MemoryByteSource final : public ByteSource {
public:
    explicit MemoryByteSource(std::span<const uint8_t> bytes) : ByteSource(bytes.size()), m_bytes(bytes) {}

private:
    bool Fetch(uint64_t pos, void* out, size_t n) override {
        std::memcpy(out, m_bytes.data() + pos, n);
        return true;
    }

    std::span<const uint8_t> m_bytes;
};

} // namespace vt2
