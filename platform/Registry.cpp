/*
 * Keeps settings in a text file of bracketed key paths, each followed by quoted name=value lines,
 * with a machine-wide file as a read-only fallback. Reads load the whole file through LoadDocument
 * and ParseRegistryText on every call, look in the user file first and then in the machine file,
 * and cache nothing. Every change goes through ModifyStore. It takes an exclusive flock on a
 * ".lock" file beside the store, re-reads the user file, applies the change and replaces the file
 * with a fully written temporary one by rename. Key paths and value names compare
 * case-insensitively but keep the spelling first stored.
 */
#include "platform/Registry.h"

#include "platform/Text.h"
#include "platform/Trace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt2 {

namespace {

// Longer value names are refused both when a file line is parsed and when a name is passed to the
// key methods.
constexpr size_t kMaxValueNameSize = 16383;
// Lowercase, so written hex is always lowercase; HexValue reads either case back.
constexpr char kHexDigits[] = "0123456789abcdef";

// Gives 0..15 for a hex digit; -1 for anything else, which callers treat as a reason to reject the
// text.
int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Reads a quoted text starting at text[pos] == '"'. On success pos is just past
// the closing quote.
bool ReadQuoted(std::string_view text, size_t& pos, std::string& out) {
    if (pos >= text.size() || text[pos] != '"') {
        return false;
    }
    ++pos;
    out.clear();
    while (pos < text.size()) {
        const char c = text[pos++];
        if (c == '"') {
            return true;
        }
        if (c != '\\') {
            out.push_back(c);
            continue;
        }
        // A backslash as the last character is an incomplete escape, so the whole text is
        // rejected.
        if (pos >= text.size()) {
            return false;
        }
        const char e = text[pos++];
        // Only \\, \" and \xHH are accepted; for example \x0a gives byte 10, and any other escape
        // fails the line.
        if (e == '\\' || e == '"') {
            out.push_back(e);
        } else if (e == 'x' && pos + 1 < text.size() && HexValue(text[pos]) >= 0 &&
                   HexValue(text[pos + 1]) >= 0) {
            out.push_back(static_cast<char>(HexValue(text[pos]) * 16 + HexValue(text[pos + 1])));
            pos += 2;
        } else {
            return false;
        }
    }
    // The text ran out before a closing quote.
    return false;
}

// Reverse of ReadQuoted: quote and backslash get a backslash, and bytes below 32 or from 127 up
// become \xHH. A newline becomes \x0a, so a value never breaks the one-line-per-value layout.
void WriteQuoted(std::string& out, std::string_view text) {
    out.push_back('"');
    for (char c : text) {
        // Unsigned, so bytes above 127 compare as 128..255 rather than as negative chars.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 32 || byte >= 127) {
            out += "\\x";
            out.push_back(kHexDigits[byte >> 4]);
            out.push_back(kHexDigits[byte & 15]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

// Reads two-digit pairs separated by single commas, e.g. "0a,ff" gives {10, 255}. Empty text is an
// empty list; a lone digit, a trailing comma or a blank fails.
bool ReadHex(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    if (text.empty()) {
        return true;
    }
    // Every byte but the last takes three characters, so this is enough room.
    out.reserve(text.size() / 3 + 1);
    size_t pos = 0;
    for (;;) {
        if (pos + 1 >= text.size() || HexValue(text[pos]) < 0 || HexValue(text[pos + 1]) < 0) {
            return false;
        }
        out.push_back(static_cast<uint8_t>(HexValue(text[pos]) * 16 + HexValue(text[pos + 1])));
        pos += 2;
        if (pos == text.size()) {
            return true;
        }
        if (text[pos] != ',') {
            return false;
        }
        ++pos;
    }
}

// Also strips '\r', so files with CRLF line ends parse the same.
std::string_view TrimRight(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

std::string_view TrimLeft(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    return text;
}

// Accepts "name" = "text" or "name" = hex:..., with blanks allowed around '='. The caller has
// already trimmed the line, so anything left after a string value's closing quote fails it.
bool ParseValueLine(std::string_view line, std::string& name, RegistryValue& value) {
    size_t pos = 0;
    if (!ReadQuoted(line, pos, name) || name.size() > kMaxValueNameSize) {
        return false;
    }
    std::string_view rest = TrimLeft(line.substr(pos));
    if (rest.empty() || rest[0] != '=') {
        return false;
    }
    rest = TrimLeft(rest.substr(1));
    if (!rest.empty() && rest[0] == '"') {
        std::string text;
        size_t end = 0;
        if (!ReadQuoted(rest, end, text) || !TrimLeft(rest.substr(end)).empty()) {
            return false;
        }
        value.type = RegistryType::String;
        value.data.assign(text.begin(), text.end());
        return true;
    }
    // The prefix matches in any case, and the digits must follow it directly.
    if (rest.size() >= 4 && EqualsNoCase(rest.substr(0, 4), "hex:")) {
        value.type = RegistryType::Binary;
        return ReadHex(rest.substr(4), value.data);
    }
    return false;
}

// Linear case-insensitive search. Being a template, it serves both const and non-const value lists
// and returns the matching iterator type.
template <typename Values>
auto FindValue(Values& values, std::string_view name) -> decltype(values.begin()) {
    for (auto it = values.begin(); it != values.end(); ++it) {
        if (EqualsNoCase(it->first, name)) {
            return it;
        }
    }
    return values.end();
}

bool IsValidValueName(std::string_view name) {
    return name.size() <= kMaxValueNameSize;
}

// HOME counts only when it is absolute; otherwise the password database is used. An empty result
// makes RegistryFilePath return empty.
std::string HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return std::string();
}

// Creates each prefix up to a '/', then the whole path. For "/a/b" that is "/a", then "/a/b".
// Existing entries pass through EEXIST, and new directories get mode 0700.
bool MakeDirectories(const std::string& path) {
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
    }
}

// "/home/u/.config/corvane/registry" gives "/home/u/.config/corvane"; a path whose only slash is
// the first character gives "/".
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Reads the store; a missing file is an empty store.
bool LoadDocument(const std::string& file, RegistryDocument& document) {
    // Cleared first, so a failed read leaves an empty document rather than stale keys.
    document.keys.clear();
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Only a missing file counts as success, as an empty store; any other open error fails.
        return errno == ENOENT;
    }
    std::string text;
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        if (n == 0) {
            break;
        }
        // Keeps at most kMaxRegistryFileSize bytes; the rest is dropped with a trace, and the
        // truncated text is still parsed.
        const size_t room = kMaxRegistryFileSize - text.size();
        text.append(buffer, static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room);
        if (text.size() >= kMaxRegistryFileSize) {
            Trace("Registry: %s is larger than %zu bytes; the rest is ignored\n", file.c_str(),
                  kMaxRegistryFileSize);
            break;
        }
    }
    close(fd);
    // On a read error the document stays empty and false is returned.
    if (ok) {
        document = ParseRegistryText(text);
    }
    return ok;
}

// Loops over partial writes and retries after EINTR.
bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes to a unique file in the same directory. The rename then swaps it in as one step, so
// readers see either the old text or the new, never a partial file.
bool SaveDocument(const std::string& file, const RegistryDocument& document) {
    std::string temp = file + ".XXXXXX";
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        Trace("Registry: cannot create a file next to %s: %s\n", file.c_str(), std::strerror(errno));
        return false;
    }
    // The data is synced to disk before the rename makes the name point to it.
    const bool written =
        fchmod(fd, 0600) == 0 && WriteAll(fd, FormatRegistryText(document)) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    // On any failure the temporary file is removed and the existing store stays untouched.
    if (!written || !closed || rename(temp.c_str(), file.c_str()) != 0) {
        Trace("Registry: cannot write %s: %s\n", file.c_str(), std::strerror(errno));
        unlink(temp.c_str());
        return false;
    }
    return true;
}

// Holds the writers' lock for the life of the object.
class StoreLock {
public:
    // flock blocks until other writers release the lock, and EINTR retries it. Closing the
    // descriptor in the destructor releases the lock. Readers do not take it; they rely on the
    // rename in SaveDocument.
    explicit StoreLock(const std::string& file) {
        m_fd = open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd >= 0) {
            int rc;
            do {
                rc = flock(m_fd, LOCK_EX);
            } while (rc != 0 && errno == EINTR);
            if (rc != 0) {
                close(m_fd);
                m_fd = -1;
            }
        }
    }
    ~StoreLock() {
        if (m_fd >= 0) {
            close(m_fd);
        }
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Re-reads the store under the lock, applies change (which returns the status
// and whether anything changed) and writes the result.
template <typename Change>
RegistryStatus ModifyStore(Change change) {
    // The parent directory must exist first, because the lock file lives there too.
    const std::string file = RegistryFilePath();
    if (file.empty() || !MakeDirectories(ParentOf(file))) {
        return RegistryStatus::IoError;
    }
    StoreLock lock(file);
    if (!lock.Held()) {
        return RegistryStatus::IoError;
    }
    RegistryDocument document;
    // Re-reading under the lock means a change saved by another process since this caller last
    // read is kept, not overwritten.
    if (!LoadDocument(file, document)) {
        return RegistryStatus::IoError;
    }
    bool changed = false;
    const RegistryStatus status = change(document, changed);
    // Writes only for Ok with changed set, so a NotFound delete or a Create of an existing key
    // leaves the file alone. A failed save turns the result into IoError even though the change
    // ran in memory.
    if (status == RegistryStatus::Ok && changed && !SaveDocument(file, document)) {
        return RegistryStatus::IoError;
    }
    return status;
}

// The machine's store; false when there is none or it cannot be read.
bool LoadMachineDocument(RegistryDocument& document) {
    // An empty path means the machine store is turned off.
    const std::string file = MachineRegistryFilePath();
    return !file.empty() && LoadDocument(file, document);
}

std::optional<RegistryValue> FindStoredValue(const RegistryDocument& document, std::string_view path,
                                             std::string_view name) {
    const RegistryDocument::Key* key = document.FindKey(path);
    if (key == nullptr) {
        return std::nullopt;
    }
    auto it = FindValue(key->values, name);
    if (it == key->values.end()) {
        return std::nullopt;
    }
    return it->second;
}

} // namespace

// Returns the first key whose path matches in any case.
RegistryDocument::Key* RegistryDocument::FindKey(std::string_view path) {
    for (auto& key : keys) {
        if (EqualsNoCase(key.path, path)) {
            return &key;
        }
    }
    return nullptr;
}

const RegistryDocument::Key* RegistryDocument::FindKey(std::string_view path) const {
    // Reuses the non-const search, which does not modify the document.
    return const_cast<RegistryDocument*>(this)->FindKey(path);
}

// Rejects an empty path, a backslash at either end, and control bytes including DEL. For example
// "A\B" passes and "\A" fails; rejecting newlines keeps a path on its header line.
bool IsValidRegistryKeyPath(std::string_view path) {
    if (path.empty() || path.front() == '\\' || path.back() == '\\') {
        return false;
    }
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            return false;
        }
    }
    return true;
}

// Works line by line. Blank lines and lines starting with ';' or '#' are ignored, and unreadable
// lines are counted and traced instead of failing the parse.
RegistryDocument ParseRegistryText(std::string_view text, int* skippedLines) {
    RegistryDocument document;
    int skipped = 0;
    // Same cap as LoadDocument, so text passed in directly is limited too.
    if (text.size() > kMaxRegistryFileSize) {
        text = text.substr(0, kMaxRegistryFileSize);
    }
    RegistryDocument::Key* current = nullptr;
    int lineNumber = 0;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        // A last line with no newline is still read.
        std::string_view line = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        start = end == std::string_view::npos ? text.size() : end + 1;
        ++lineNumber;

        line = TrimLeft(TrimRight(line));
        if (line.empty() || line[0] == ';' || line[0] == '#') {
            continue;
        }
        bool ok = false;
        if (line[0] == '[') {
            // Reset first, so values after an invalid header are skipped rather than attached to
            // the previous key.
            current = nullptr;
            if (line.back() == ']') {
                const std::string_view path = line.substr(1, line.size() - 2);
                if (IsValidRegistryKeyPath(path)) {
                    // A repeated header (in any case) continues the existing key, which keeps its
                    // first spelling.
                    current = document.FindKey(path);
                    if (current == nullptr) {
                        document.keys.push_back({std::string(path), {}});
                        current = &document.keys.back();
                    }
                    ok = true;
                }
            }
        } else if (current != nullptr && line[0] == '"') {
            std::string name;
            RegistryValue value;
            if (ParseValueLine(line, name, value)) {
                auto it = FindValue(current->values, name);
                // A later line with the same name (in any case) replaces the value but keeps its
                // place and the first spelling of the name.
                if (it != current->values.end()) {
                    it->second = std::move(value);
                } else {
                    current->values.emplace_back(std::move(name), std::move(value));
                }
                ok = true;
            }
        }
        if (!ok) {
            ++skipped;
            Trace("Registry: line %d cannot be read and is skipped\n", lineNumber);
        }
    }
    if (skippedLines != nullptr) {
        *skippedLines = skipped;
    }
    return document;
}

// ParseRegistryText reads the output back to the same keys and values; the header comment line and
// the blank lines are ignored on reading.
std::string FormatRegistryText(const RegistryDocument& document) {
    std::string out = "; Settings of the Vantor 2 programs, kept by the programs themselves.\n";
    for (const auto& key : document.keys) {
        out += "\n[";
        out += key.path;
        out += "]\n";
        for (const auto& [name, value] : key.values) {
            WriteQuoted(out, name);
            out.push_back('=');
            if (value.type == RegistryType::String) {
                // Goes through WriteQuoted, so any byte of a string value survives the round trip.
                WriteQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                                  value.data.size()));
            } else {
                // Two bytes 10 and 255 give "hex:0a,ff"; empty data gives "hex:", which ReadHex
                // reads back as empty.
                out += "hex:";
                for (size_t i = 0; i < value.data.size(); ++i) {
                    if (i > 0) {
                        out.push_back(',');
                    }
                    out.push_back(kHexDigits[value.data[i] >> 4]);
                    out.push_back(kHexDigits[value.data[i] & 15]);
                }
            }
            out.push_back('\n');
        }
    }
    return out;
}

// Order: VT2_REGISTRY if not empty, then an absolute XDG_CONFIG_HOME, then the home directory. An
// empty result means there is no user store.
std::string RegistryFilePath() {
    if (const char* custom = std::getenv("VT2_REGISTRY"); custom != nullptr && *custom != '\0') {
        return custom;
    }
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
        return std::string(config) + "/corvane/registry";
    }
    const std::string home = HomeDirectory();
    if (home.empty()) {
        return std::string();
    }
    return home + "/.config/corvane/registry";
}

std::string MachineRegistryFilePath() {
    // Used even when empty, which turns the machine store off.
    if (const char* custom = std::getenv("VT2_MACHINE_REGISTRY"); custom != nullptr) {
        return custom;
    }
    // When VT2_REGISTRY redirects the user store and no machine path is given, no machine store is
    // used.
    if (const char* user = std::getenv("VT2_REGISTRY"); user != nullptr && *user != '\0') {
        return std::string();
    }
#ifdef VT2_MACHINE_REGISTRY_PATH
    return VT2_MACHINE_REGISTRY_PATH;
#else
    return "/etc/corvane/registry";
#endif
}

// Searches the user store, then the machine store, and stores the spelling found in the file as
// the key's path.
RegistryStatus RegistryKey::Open(std::string_view path, RegistryKey* key) {
    if (!IsValidRegistryKeyPath(path)) {
        return RegistryStatus::Invalid;
    }
    const std::string file = RegistryFilePath();
    RegistryDocument document;
    const bool userRead = !file.empty() && LoadDocument(file, document);
    const RegistryDocument::Key* found = userRead ? document.FindKey(path) : nullptr;
    RegistryDocument machine;
    if (found == nullptr && LoadMachineDocument(machine)) {
        found = machine.FindKey(path);
    }
    if (found == nullptr) {
        // IoError rather than NotFound when the user store could not be read and the machine store
        // did not supply the key.
        return userRead ? RegistryStatus::NotFound : RegistryStatus::IoError;
    }
    key->m_path = found->path;
    return RegistryStatus::Ok;
}

// Works only on the user store. A key that exists only in the machine store is added to the user
// file; a key already in the user file, in any case, is reused without a rewrite.
RegistryStatus RegistryKey::Create(std::string_view path, RegistryKey* key) {
    if (!IsValidRegistryKeyPath(path)) {
        return RegistryStatus::Invalid;
    }
    std::string storedPath;
    const RegistryStatus status = ModifyStore([&](RegistryDocument& document, bool& changed) {
        if (const RegistryDocument::Key* found = document.FindKey(path)) {
            storedPath = found->path;
        } else {
            document.keys.push_back({std::string(path), {}});
            storedPath = std::string(path);
            changed = true;
        }
        return RegistryStatus::Ok;
    });
    if (status == RegistryStatus::Ok) {
        key->m_path = storedPath;
    }
    return status;
}

// A user value hides a machine value of the same name. If the user file cannot be read, the
// machine store is still consulted.
std::optional<RegistryValue> RegistryKey::GetValue(std::string_view name) const {
    if (!IsOpen()) {
        return std::nullopt;
    }
    const std::string file = RegistryFilePath();
    RegistryDocument document;
    if (!file.empty() && LoadDocument(file, document)) {
        if (std::optional<RegistryValue> value = FindStoredValue(document, m_path, name)) {
            return value;
        }
    }
    RegistryDocument machine;
    if (LoadMachineDocument(machine)) {
        return FindStoredValue(machine, m_path, name);
    }
    return std::nullopt;
}

RegistryStatus RegistryKey::QueryValue(std::string_view name, RegistryType* type, void* data,
                                       uint32_t* size) const {
    if (!IsOpen() || !IsValidValueName(name)) {
        return RegistryStatus::Invalid;
    }
    std::optional<RegistryValue> value = GetValue(name);
    if (!value) {
        return RegistryStatus::NotFound;
    }
    // Strings get a terminating zero that counts in the size: "abc" needs 4.
    if (value->type == RegistryType::String) {
        value->data.push_back(0);
    }
    if (type != nullptr) {
        *type = value->type;
    }
    // Without size, only a type query is allowed; passing data without a size is Invalid.
    if (size == nullptr) {
        return data == nullptr ? RegistryStatus::Ok : RegistryStatus::Invalid;
    }
    const uint32_t needed = static_cast<uint32_t>(value->data.size());
    // Null data only reports the needed size.
    if (data != nullptr) {
        // A buffer that is too small gets nothing copied, and *size tells how much is needed.
        if (*size < needed) {
            *size = needed;
            return RegistryStatus::MoreData;
        }
        std::memcpy(data, value->data.data(), needed);
    }
    *size = needed;
    return RegistryStatus::Ok;
}

RegistryStatus RegistryKey::SetValue(std::string_view name, RegistryType type, const void* data,
                                     size_t size) {
    // Only String and Binary are stored. The bytes are copied into value before the store is
    // locked.
    if (!IsOpen() || !IsValidValueName(name) || size > kMaxRegistryValueSize ||
        (data == nullptr && size > 0) || (type != RegistryType::String && type != RegistryType::Binary)) {
        return RegistryStatus::Invalid;
    }
    RegistryValue value;
    value.type = type;
    const auto* bytes = static_cast<const uint8_t*>(data);
    value.data.assign(bytes, bytes + size);
    // Always marks a change, so the file is rewritten even when the value is the same.
    return ModifyStore([&](RegistryDocument& document, bool& changed) {
        RegistryDocument::Key* key = document.FindKey(m_path);
        if (key == nullptr) {
            // Deleted behind our back (by hand): bring it back rather than lose the value.
            document.keys.push_back({m_path, {}});
            key = &document.keys.back();
        }
        auto it = FindValue(key->values, name);
        if (it != key->values.end()) {
            // Replacing keeps the value's place and the name's first spelling.
            it->second = std::move(value);
        } else {
            key->values.emplace_back(std::string(name), std::move(value));
        }
        changed = true;
        return RegistryStatus::Ok;
    });
}

// No terminating zero is stored; QueryValue adds one when reading.
RegistryStatus RegistryKey::SetString(std::string_view name, std::string_view text) {
    return SetValue(name, RegistryType::String, text.data(), text.size());
}

RegistryStatus RegistryKey::SetBinary(std::string_view name, const std::vector<uint8_t>& bytes) {
    return SetValue(name, RegistryType::Binary, bytes.data(), bytes.size());
}

// Removes only from the user store; a machine value with the same name then shows through
// GetValue. NotFound leaves the file unwritten.
RegistryStatus RegistryKey::DeleteValue(std::string_view name) {
    if (!IsOpen() || !IsValidValueName(name)) {
        return RegistryStatus::Invalid;
    }
    return ModifyStore([&](RegistryDocument& document, bool& changed) {
        RegistryDocument::Key* key = document.FindKey(m_path);
        if (key == nullptr) {
            return RegistryStatus::NotFound;
        }
        auto it = FindValue(key->values, name);
        if (it == key->values.end()) {
            return RegistryStatus::NotFound;
        }
        key->values.erase(it);
        changed = true;
        return RegistryStatus::Ok;
    });
}

} // namespace vt2
