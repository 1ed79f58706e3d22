/*
 * Checksums local files, writes pushed files and tracks waits for files, on behalf of the hub
 * server. CheckAndReport goes through VerifyFile to GetSizeAndChecksum, which serves from
 * m_checksums or reads the file in chunks. Pushes keep a ReplacementFile in m_openFiles and the
 * target name in m_receiving under one transfer key. CloseFile commits the file and, through
 * FileReplaced, drops the cached checksum, rescans and calls the waiters. m_requested limits "FR"
 * requests to one per name until a write fails.
 */
#include "hub/core/FileRegistry.h"

#include "framework/Resource.h"
#include "hub/core/HubApplication.h"
#include "hub/protocol/GameProto.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace vt2 {

namespace {

uint32_t RotateLeft(uint32_t value, unsigned bits) {
    bits &= 31;
    // A zero rotation is handled apart because shifting a 32-bit value by 32 is undefined.
    return bits == 0 ? value : (value << bits) | (value >> (32 - bits));
}

uint32_t ChecksumBytewise(const uint8_t* data, size_t size, uint32_t value) {
    for (size_t i = 0; i < size; ++i) {
        value = RotateLeft(value, 1) ^ data[i];
    }
    return value;
}

void TraceOpenFailure(std::string_view name, int error) {
    Trace("Failed to open '%.*s'  errno=%d strerror=%s\n", static_cast<int>(name.size()), name.data(), error,
          std::strerror(error));
}

} // namespace

uint32_t FileChecksum(const uint8_t* data, size_t size, uint32_t start) {
    // Byte i of n ends up rotated left by (n - 1 - i) mod 32, and rotating by
    // 32 changes nothing: every 32nd byte counted from the end lands in the
    // same place. So after the first n mod 32 bytes the rest folds into 32
    // bytes with plain XORs, which runs at memory speed, and those 32 bytes
    // are rotated into place once.
    const size_t head = size % 32;
    // The head goes first, so the rest is a whole number of 32-byte blocks. The head's value then
    // needs no rotation, since the remaining length is a multiple of 32. Example: 70 bytes give a
    // head of 6 and two folded blocks.
    uint32_t value = ChecksumBytewise(data, head, start);
    if (size == head) {
        return value;
    }
    uint64_t fold[4] = {0, 0, 0, 0};
    for (const uint8_t* p = data + head; p < data + size; p += 32) {
        uint64_t words[4];
        // memcpy instead of a cast, since p need not be 8-byte aligned.
        std::memcpy(words, p, sizeof words);
        fold[0] ^= words[0];
        fold[1] ^= words[1];
        fold[2] ^= words[2];
        fold[3] ^= words[3];
    }
    uint8_t bytes[32];
    // XOR on words works byte by byte, so bytes[j] is the XOR of every byte at offset j of a
    // block, on either byte order.
    std::memcpy(bytes, fold, sizeof bytes);
    for (unsigned j = 0; j < 32; ++j) {
        value ^= RotateLeft(bytes[j], 31 - j);
    }
    return value;
}

bool FileRegistry::GetSizeAndChecksum(std::string_view fileName, uint32_t* size, uint32_t* checksum) {
    // A cached entry is served without touching the disk.
    if (const auto it = m_checksums.find(fileName); it != m_checksums.end()) {
        *size = it->second.size;
        *checksum = it->second.checksum;
        return true;
    }
    // Only files of the game directory: a path from the server must not make
    // the hub read, and report on, a file elsewhere.
    if (!IsPlainFileName(fileName)) {
        TraceOpenFailure(fileName, ENOENT);
        return false;
    }
    uint32_t length = 0;
    // Cleared so that a failure which leaves errno alone is not traced with an old value.
    errno = 0;
    std::FILE* file = OpenResource(fileName, &length);
    if (file == nullptr) {
        TraceOpenFailure(fileName, errno != 0 ? errno : ENOENT);
        return false;
    }
    // A buffer of at most 256 KiB. A zero-length file gets an empty buffer, skips the loop and
    // caches a checksum of 0.
    std::vector<uint8_t> buffer(std::min<size_t>(length, 256u << 10));
    uint32_t sum = 0;
    uint32_t left = length;
    while (left > 0) {
        const size_t want = std::min<size_t>(left, buffer.size());
        const size_t got = std::fread(buffer.data(), 1, want, file);
        // Each chunk continues from the previous sum, which equals checksumming the whole file at
        // once.
        sum = FileChecksum(buffer.data(), got, sum);
        left -= static_cast<uint32_t>(got);
        if (got != want) {
            break;
        }
    }
    CloseResource(file);
    if (left != 0) {
        // A short read caches nothing, so the next call tries again.
        return false;
    }
    m_checksums[std::string(fileName)] = Sums{sum, length};
    *size = length;
    *checksum = sum;
    return true;
}

bool FileRegistry::VerifyFile(std::string_view fileName, uint32_t size, uint32_t checksum) {
    uint32_t haveSize = 0;
    uint32_t haveChecksum = 0;
    if (!GetSizeAndChecksum(fileName, &haveSize, &haveChecksum)) {
        return false;
    }
    if (haveSize == size && haveChecksum == checksum) {
        return true;
    }
    ForgetChecksum(fileName);
    return false;
}

void FileRegistry::CheckAndReport(std::string_view fileName, uint32_t size, uint32_t checksum) {
    if (VerifyFile(fileName, size, checksum)) {
        const std::string sizeText = std::to_string(size);
        const std::string checksumText = std::to_string(checksum);
        // Size and checksum travel as decimal text.
        SendToServer(kMsgFOK, {fileName, sizeText, checksumText});
    } else {
        SendToServer(kMsgFR, {fileName});
    }
}

void FileRegistry::ForgetChecksum(std::string_view fileName) {
    if (const auto it = m_checksums.find(fileName); it != m_checksums.end()) {
        m_checksums.erase(it);
    }
}

void FileRegistry::OpenForWrite(std::string_view fileName, std::string_view transferKey) {
    if (m_openFiles.find(transferKey) != m_openFiles.end()) {
        // The earlier file under this key is committed before the new one is opened.
        CloseFile(transferKey);
    }
    ReplacementFile output;
    if (!output.Open(std::string(fileName))) {
        TraceOpenFailure(fileName, errno);
        return;
    }
    m_openFiles.insert_or_assign(std::string(transferKey), std::move(output));
    // m_receiving lets WaitForFile skip the request while this file is in transit.
    m_receiving.insert_or_assign(std::string(transferKey), std::string(fileName));
}

void FileRegistry::WriteData(std::string_view transferKey, std::span<const uint8_t> bytes) {
    const auto it = m_openFiles.find(transferKey);
    if (it == m_openFiles.end()) {
        return;
    }
    if (!it->second.Write(bytes.data(), bytes.size())) {
        Trace("Error writing '%s'\n", it->second.Target().c_str());
    }
}

void FileRegistry::CloseFile(std::string_view transferKey) {
    const auto open = m_openFiles.find(transferKey);
    if (open == m_openFiles.end()) {
        return;
    }
    // Moved out and erased before Commit, so nothing is left under the key whatever Commit
    // returns.
    ReplacementFile output = std::move(open->second);
    m_openFiles.erase(open);
    const bool written = output.Commit();
    std::string fileName;
    if (const auto it = m_receiving.find(transferKey); it != m_receiving.end()) {
        fileName = std::move(it->second);
        m_receiving.erase(it);
    }
    if (!written) {
        // The old file (if any) is still in place; a later wait may ask again.
        Trace("Error writing '%s'\n", fileName.c_str());
        // Waiters are left in place and m_requested forgets the name, so the next WaitForFile
        // sends "FR" again.
        if (const auto it = m_requested.find(fileName); it != m_requested.end()) {
            m_requested.erase(it);
        }
        return;
    }
    FileReplaced(fileName);
}

void FileRegistry::FileReplaced(const std::string& fileName) {
    ForgetChecksum(fileName);
    m_host.RescanLooseFiles();
    NotifyWaiters(fileName);
}

void FileRegistry::NotifyWaiters(const std::string& fileName) {
    // Ids are collected first because callbacks may add or cancel waits, which changes m_waiters.
    std::vector<int32_t> ids;
    for (const auto& [id, name] : m_waiters) {
        if (name == fileName) {
            ids.push_back(id);
        }
    }
    for (const int32_t id : ids) {
        // An earlier callback may have cancelled this wait.
        const auto waiter = m_waiters.find(id);
        if (waiter == m_waiters.end()) {
            continue;
        }
        // Erased before the call, so a callback that waits again for the same name keeps its new
        // wait. The callback is moved out, so CancelWait from within cannot delete it mid-call.
        m_waiters.erase(waiter);
        std::unique_ptr<FileArrivalCallback> callback;
        if (const auto it = m_callbacks.find(id); it != m_callbacks.end()) {
            callback = std::move(it->second);
            m_callbacks.erase(it);
        }
        if (callback) {
            callback->FileArrived(fileName);
        }
    }
}

int32_t FileRegistry::WaitForFile(std::string_view fileName, const FileArrivalCallback& callback) {
    // Unsigned arithmetic wraps past the largest int32 without signed overflow. 0, -1 and ids in
    // use are skipped. Example: a seed of -1 goes on to 0, then 1.
    uint32_t candidate = static_cast<uint32_t>(m_nextWaitId);
    while (static_cast<int32_t>(candidate) == 0 || static_cast<int32_t>(candidate) == -1 ||
           m_waiters.count(static_cast<int32_t>(candidate)) != 0) {
        ++candidate;
    }
    const auto id = static_cast<int32_t>(candidate);
    // The next search starts past this id, so an id is not given again while
    // someone may still hold it from an earlier wait.
    m_nextWaitId = static_cast<int32_t>(candidate + 1);
    m_waiters[id] = std::string(fileName);
    m_callbacks[id] = callback.Clone();
    if (IsReceiving(fileName)) {
        // A file in transit needs no request; CloseFile will notify this wait.
        return id;
    }
    if (m_requested.find(fileName) == m_requested.end()) {
        SendToServer(kMsgFR, {fileName});
        m_requested.insert(std::string(fileName));
    }
    return id;
}

void FileRegistry::CancelWait(int32_t id) {
    m_waiters.erase(id);
    m_callbacks.erase(id);
}

bool FileRegistry::IsReceiving(std::string_view fileName) const {
    for (const auto& [key, name] : m_receiving) {
        if (name == fileName) {
            return true;
        }
    }
    return false;
}

void FileRegistry::SendToServer(int name, std::initializer_list<std::string_view> fields) {
    // The span points into the initializer list, so it is valid only during this call.
    m_host.SendFileMessage(name, std::span<const std::string_view>(fields.begin(), fields.size()));
}

} // namespace vt2
