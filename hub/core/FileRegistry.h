#pragma once

// The local file registry: what stands between the player's disk and the hub
// server's file messages.
//
//  - Checks. GetSizeAndChecksum finds a file through the resource lookup
//    (loose files of the game directory first, then archive members) and
//    caches its size and FileChecksum; VerifyFile compares them with what the
//    server expects, and CheckAndReport answers the server's check ("FOK" or
//    "FR").
//  - Pushes. Files the server sends over the hub connection arrive under a
//    transfer key: OpenForWrite, WriteData, CloseFile. The bytes go to a
//    temporary file beside the target, which replaces the target only at
//    CloseFile; then the resource lookup is told and the waiters for that
//    name are called.
//  - Waits. WaitForFile lets a part of the hub wait for a file that is not
//    there yet, asking the server for it ("FR") once per name and run;
//    CancelWait ends a wait before the file arrives.
//
// File names from the server are plain names in the game directory: a name
// with a separator, "..", or an absolute path is handled like a file that
// cannot be opened.
//
// Everything runs on the main thread. Callbacks may call back into the
// registry (wait again, cancel other waits).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "hub/core/ReplacementFile.h"

namespace vt2 {

// The 32-bit checksum by which the server and the hub compare files: start at
// `start` (0 for a whole file); for every byte b in order, value := (value
// rotated left by one bit) XOR b. "abc" gives 0x123. Passing the result of
// one call as the start of the next checksums the concatenation.
uint32_t FileChecksum(const uint8_t* data, size_t size, uint32_t start = 0);
inline uint32_t FileChecksum(std::span<const uint8_t> bytes, uint32_t start = 0) {
    return FileChecksum(bytes.data(), bytes.size(), start);
}

// What a file wait is told when its file has arrived. WaitForFile keeps its
// own copy (Clone), so the caller's object may go away.
class FileArrivalCallback {
public:
    virtual ~FileArrivalCallback() = default;
    virtual void FileArrived(const std::string& fileName) = 0;
    virtual std::unique_ptr<FileArrivalCallback> Clone() const = 0;
};

// What the registry needs of the hub: a way to the hub server and the
// resource lookup's directory listing.
class FileRegistryHost {
public:
    virtual ~FileRegistryHost() = default;
    // Sends a message (a kMsg name of GameProto.h and its fields) to the hub
    // server; dropped when there is no connection.
    virtual void SendFileMessage(int name, std::span<const std::string_view> fields) = 0;
    // Lists the game directory again, so that the resource lookup finds files
    // written since.
    virtual void RescanLooseFiles() = 0;
};

class FileRegistry {
public:
    explicit FileRegistry(FileRegistryHost& host) : m_host(host) {}
    // Files still being received are given up (their targets stay as they were).
    ~FileRegistry() = default;
    FileRegistry(const FileRegistry&) = delete;
    FileRegistry& operator=(const FileRegistry&) = delete;

    // Size and checksum of a file, from the cache or read through the
    // resource lookup. False when the name is not a plain name, the file
    // cannot be opened, or its data ends early (nothing is cached then).
    bool GetSizeAndChecksum(std::string_view fileName, uint32_t* size, uint32_t* checksum);
    // True when the file has exactly this size and checksum. A mismatch drops
    // the cached pair, so the next check reads the file again.
    bool VerifyFile(std::string_view fileName, uint32_t size, uint32_t checksum);
    // The server's check ("FCHK"): "FOK" with the name, size and checksum
    // when the file matches, else "FR" with the name (please send it).
    void CheckAndReport(std::string_view fileName, uint32_t size, uint32_t checksum);
    void ForgetChecksum(std::string_view fileName);

    // A file pushed by the server ("FO", "F", "FC"). OpenForWrite completes a
    // file still open under the same key first. A name that cannot be written
    // records nothing, and the data sent for it is dropped.
    void OpenForWrite(std::string_view fileName, std::string_view transferKey);
    void WriteData(std::string_view transferKey, std::span<const uint8_t> bytes);
    void CloseFile(std::string_view transferKey);

    // A file of the game directory was replaced by other means (a finished
    // download): the cached pair is dropped, the resource lookup is told and
    // the file's waiters are called, as when a push completes.
    void FileReplaced(const std::string& fileName);

    // Waits for a file; returns the wait id (never 0 or -1). The server is
    // asked for the file ("FR") unless it is already being received or was
    // asked for before in this run. The callback is cloned; the clone gets
    // FileArrived once, when the file has been written, and is then deleted.
    int32_t WaitForFile(std::string_view fileName, const FileArrivalCallback& callback);
    // Ends a wait; its callback is deleted without being called.
    void CancelWait(int32_t id);

    // Sends a message to the hub server through the host (the download
    // client's reports travel this way too).
    void SendToServer(int name, std::initializer_list<std::string_view> fields);

    // Where the search for the next wait id starts (the counter otherwise
    // starts at 1 and wraps around).
    void SeedWaitIds(int32_t next) { m_nextWaitId = next; }
    size_t WaitCount() const { return m_waiters.size(); }
    bool IsReceiving(std::string_view fileName) const;

private:
    void NotifyWaiters(const std::string& fileName);

    FileRegistryHost& m_host;
    std::map<std::string, std::string, std::less<>> m_receiving;     // transfer key -> file name
    std::map<std::string, ReplacementFile, std::less<>> m_openFiles; // transfer key -> output
    std::map<int32_t, std::string> m_waiters;                        // wait id -> file name
    std::map<int32_t, std::unique_ptr<FileArrivalCallback>> m_callbacks;
    int32_t m_nextWaitId = 1;
    struct Sums {
        uint32_t checksum = 0;
        uint32_t size = 0;
    };
    std::map<std::string, Sums, std::less<>> m_checksums;
    std::set<std::string, std::less<>> m_requested;
};

} // namespace vt2
