#pragma once

// The per-user settings store: keys holding named, typed values, kept in one
// text file.
//
// Where: $VT2_REGISTRY when set (tests), else $XDG_CONFIG_HOME/corvane/registry,
// else ~/.config/corvane/registry.
//
// Beneath it lies the machine's store, in the same format: what the package
// writes for every user (the install directory of the hub, for the launcher).
// It is only ever read. A value the user's store lacks, in a key it lacks or
// in a key it has, is read from the machine's store, so the hub's own values
// in a key never hide what the machine put beside them. Writes and deletions
// go to the user's store alone (a value deleted there shows the machine's
// again). Where: $VT2_MACHINE_REGISTRY when set (empty: none); else none when
// $VT2_REGISTRY is set, so that tests see only the store they made; else
// /etc/corvane/registry (under the install's configuration directory).
//
// The file, one item a line:
//
//     ; comment
//     [SOFTWARE\Corvane\VTII32]
//     "WindowHub"=hex:31
//     "Brand"="acme"
//
// A key line holds the key path exactly as the programs give it, backslashes
// and all, between '[' and the last ']' of the line. A value line is the quoted
// value name, '=', and either a quoted text (a string value) or "hex:" and the
// bytes as two-digit hex numbers separated by commas (a binary value). Inside
// quotes, '"' and '\' are written \" and \\, and every byte outside printable
// ASCII as \xHH, so the file stays 7-bit text.
//
// Key paths and value names are matched without regard to ASCII letter case and
// keep the case they were created with. A key or value given twice merges: the
// later value wins.
//
// A damaged file never stops the programs: the first 4 MiB are read, and any
// line that cannot be read (bad quoting or hex, a value before any key, a key
// path with control characters) is skipped with a trace line naming it. Such
// lines and comments are not written back: the store is the programs' own, and
// text that cannot be interpreted would otherwise be carried forever.
//
// Every query reads the file afresh, so a value written by another process is
// seen at once. Every change re-reads the file under an exclusive lock (an
// flock on the file name + ".lock"), changes it and writes a whole new file
// that replaces the old one by rename, so a crash or a full disk never leaves a
// half-written store and two programs writing at once lose nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vt2 {

enum class RegistryType : uint32_t {
    String = 1,
    Binary = 3,
};

enum class RegistryStatus {
    Ok,
    NotFound, // no such key, or no such value
    MoreData, // the caller's buffer is too small; the needed size was stored
    Invalid,  // a bad key path or value name, or a value over kMaxRegistryValueSize
    IoError,  // the store cannot be read, written or located
};

inline constexpr size_t kMaxRegistryValueSize = 1u << 20;
inline constexpr size_t kMaxRegistryFileSize = 4u << 20;

struct RegistryValue {
    RegistryType type = RegistryType::Binary;
    std::vector<uint8_t> data;
};

// The parsed store, in file order.
struct RegistryDocument {
    struct Key {
        std::string path;
        std::vector<std::pair<std::string, RegistryValue>> values;
    };
    std::vector<Key> keys;

    Key* FindKey(std::string_view path);
    const Key* FindKey(std::string_view path) const;
};

// Reads store text (at most kMaxRegistryFileSize bytes of it are looked at).
// *skippedLines, when given, receives the number of lines that could not be read.
RegistryDocument ParseRegistryText(std::string_view text, int* skippedLines = nullptr);
std::string FormatRegistryText(const RegistryDocument& document);

// The store's file path (empty when no home directory can be found).
std::string RegistryFilePath();
// The machine's store (empty when none is read).
std::string MachineRegistryFilePath();

// A key path is valid when it is not empty, has no byte below 32 or equal to
// 127, and neither starts nor ends with '\'.
bool IsValidRegistryKeyPath(std::string_view path);

// An open key. Opening checks that the key exists; values are read and written
// through the store file on each call.
class RegistryKey {
public:
    RegistryKey() = default;

    // Opens an existing key: NotFound when it is in neither store.
    static RegistryStatus Open(std::string_view path, RegistryKey* key);
    // Opens a key, adding it to the store when it is not there yet.
    static RegistryStatus Create(std::string_view path, RegistryKey* key);

    bool IsOpen() const { return !m_path.empty(); }
    const std::string& Path() const { return m_path; }

    // The value's type and bytes, in the manner of the old C interface: *size
    // holds the buffer's size on entry and the value's size on return. A string
    // value is returned with a terminating zero byte, counted in the size. With
    // data == null only the type and size are returned. A buffer that is too
    // small gives MoreData (with the needed size) and receives nothing.
    RegistryStatus QueryValue(std::string_view name, RegistryType* type, void* data, uint32_t* size) const;

    // The value as stored (a string value without a terminating zero): the
    // user's, else the machine's.
    std::optional<RegistryValue> GetValue(std::string_view name) const;

    RegistryStatus SetValue(std::string_view name, RegistryType type, const void* data, size_t size);
    RegistryStatus SetString(std::string_view name, std::string_view text);
    RegistryStatus SetBinary(std::string_view name, const std::vector<uint8_t>& bytes);

    // NotFound when the value was not in the user's store.
    RegistryStatus DeleteValue(std::string_view name);

private:
    std::string m_path;
};

} // namespace vt2
