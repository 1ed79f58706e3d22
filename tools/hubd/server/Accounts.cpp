/*
 * Keeps pilots' accounts in a map from name to password hash and call-sign, mirrored in a file
 * that is rewritten whole by Save, plus a separate table of keys read from a keys file. Load sets
 * the path and the registration mode that SignIn and Save rely on. SignIn checks known names with
 * libsodium's password verification and registers unknown ones when registration is open. Each
 * change that must persist, a registration or a SetCallSign, is undone in memory when Save fails.
 * CallSignTaken looks across both the accounts and the keys, so a pilot cannot choose a call-sign
 * that a key already carries.
 */
#include "tools/hubd/server/Accounts.h"

#include "platform/Text.h"
#include "tools/hubd/server/Wire.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vt2::hubd {

namespace {

// The longest name or call-sign, in bytes, that IsValidAccountName accepts.
constexpr size_t kMaxNameLength = 32;
// Longer passwords are answered with BadName before any hashing is done.
constexpr size_t kMaxPasswordLength = 128;

// Appends every line of the file to *lines and drops one trailing carriage return, so files with
// CRLF line endings read the same. Only a failure to open the file is reported, with errno's text.
bool ReadLines(const std::string& path, std::vector<std::string>* lines, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines->push_back(line);
    }
    return true;
}

} // namespace

// Example: "Red 5" passes. " Red5", "Red5 " and "#Red5" fail, as does any name with a tab, a
// control byte or a byte above 126, and any name of 33 or more bytes.
bool IsValidAccountName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength || name.front() == ' ' || name.front() == '#' ||
        name.back() == ' ') {
        return false;
    }
    for (char c : name) {
        // The cast to unsigned char makes bytes above 127 compare as large values rather than
        // negative ones, so they are rejected too.
        if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
            return false;
        }
    }
    return true;
}

Accounts::Accounts() = default;

bool Accounts::Load(const std::string& path, bool openRegistration, std::string* error) {
    m_path = path;
    // Without a path there is no stored list to limit registration against, so anyone may
    // register.
    m_open = path.empty() || openRegistration;
    // Accounts are cleared, so a second Load replaces them rather than merging; the key table is
    // left as it was.
    m_accounts.clear();
    if (path.empty()) {
        return true;
    }
    struct stat st {};
    // Only a missing file counts as an empty list. Any other stat failure falls through to
    // ReadLines, which reports the error if the file cannot be opened.
    if (::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
        return true; // created with the first registration
    }
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines, error)) {
        return false;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // Blank lines and '#' lines are skipped, but the line numbers in error messages still
        // count them (i + 1).
        if (lines[i].empty() || lines[i][0] == '#') {
            continue;
        }
        std::vector<std::string> fields = SplitFields(lines[i]);
        // A line needs a valid name, a non-empty hash shorter than libsodium's hash buffer, and an
        // optional third field that is empty or a valid call-sign. One bad line fails the whole
        // load.
        if (fields.size() < 2 || fields.size() > 3 || !IsValidAccountName(fields[0]) || fields[1].empty() ||
            fields[1].size() >= crypto_pwhash_STRBYTES ||
            (fields.size() == 3 && !fields[2].empty() && !IsValidAccountName(fields[2]))) {
            *error = path + ":" + std::to_string(i + 1) + ": not an account line";
            return false;
        }
        // When a name appears on more than one line, its last line wins.
        m_accounts[fields[0]] = Account{fields[1], fields.size() == 3 ? fields[2] : std::string()};
    }
    return true;
}

// Keys are added to any already loaded, and a repeated key keeps its last line. m_keysLoaded is
// set only after the whole file has parsed.
bool Accounts::LoadKeys(const std::string& path, std::string* error) {
    std::vector<std::string> lines;
    if (!ReadLines(path, &lines, error)) {
        return false;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Leading blanks and tabs are skipped. A line that is all blank, or that begins with '#'
        // after them, is ignored.
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') {
            continue;
        }
        const size_t keyEnd = line.find_first_of(" \t", start);
        std::string key =
            line.substr(start, keyEnd == std::string::npos ? std::string::npos : keyEnd - start);
        std::string callSign;
        if (keyEnd != std::string::npos) {
            const size_t signStart = line.find_first_not_of(" \t", keyEnd);
            if (signStart != std::string::npos) {
                // The call-sign runs from its first non-blank character to the line's last
                // non-blank one, so blanks inside it are kept. Example: "k1  Red 5 " gives key
                // "k1" and call-sign "Red 5".
                const size_t signEnd = line.find_last_not_of(" \t");
                callSign = line.substr(signStart, signEnd + 1 - signStart);
            }
        }
        // An overlong key, or a call-sign that IsValidAccountName rejects, fails the whole load.
        if (key.size() > kMaxLine || (!callSign.empty() && !IsValidAccountName(callSign))) {
            *error = path + ":" + std::to_string(i + 1) + ": not a key line";
            return false;
        }
        m_keys[key] = callSign;
    }
    m_keysLoaded = true;
    return true;
}

// A known name is verified and gets its stored call-sign back. An unknown name is registered, with
// an empty call-sign, only when registration is open. A wrong password for a known name is
// Refused; it never re-registers the name.
Accounts::Result Accounts::SignIn(const std::string& name, const std::string& password,
                                  std::string* callSign) {
    if (!IsValidAccountName(name) || password.empty() || password.size() > kMaxPasswordLength) {
        return Result::BadName;
    }
    auto it = m_accounts.find(name);
    if (it != m_accounts.end()) {
        // crypto_pwhash_str_verify returns 0 only when the password matches the stored hash
        // string.
        if (crypto_pwhash_str_verify(it->second.hash.c_str(), password.data(), password.size()) != 0) {
            return Result::Refused;
        }
        *callSign = it->second.callSign;
        return Result::SignedIn;
    }
    // With registration closed, an unknown name gets the same Refused result as a wrong password.
    if (!m_open) {
        return Result::Refused;
    }
    // crypto_pwhash_str writes a NUL-terminated string that carries its own random salt and cost
    // settings, so later verification needs nothing else.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        return Result::StoreFailed;
    }
    m_accounts[name] = Account{hash, std::string()};
    std::string error;
    // The account exists only if it reached the file. When Save fails, the new entry is erased
    // again and StoreFailed is returned; the save error text is dropped.
    if (!Save(&error)) {
        m_accounts.erase(name);
        return Result::StoreFailed;
    }
    callSign->clear();
    return Result::Registered;
}

// Does not itself check CallSignTaken or the call-sign's validity. When Save fails, the previous
// call-sign is restored.
bool Accounts::SetCallSign(const std::string& name, const std::string& callSign) {
    auto it = m_accounts.find(name);
    if (it == m_accounts.end()) {
        return false;
    }
    const std::string previous = it->second.callSign;
    it->second.callSign = callSign;
    std::string error;
    if (!Save(&error)) {
        it->second.callSign = previous;
        return false;
    }
    return true;
}

// The comparison ignores case, so "Red5" and "RED5" clash. `except` exempts only an account name;
// every key's call-sign always counts.
bool Accounts::CallSignTaken(std::string_view callSign, std::string_view except) const {
    for (const auto& [name, account] : m_accounts) {
        if (name != except && EqualsNoCase(account.callSign, callSign)) {
            return true;
        }
    }
    for (const auto& [key, sign] : m_keys) {
        if (EqualsNoCase(sign, callSign)) {
            return true;
        }
    }
    return false;
}

bool Accounts::FindKey(const std::string& key, std::string* callSign) const {
    auto it = m_keys.find(key);
    if (it == m_keys.end()) {
        return false;
    }
    *callSign = it->second;
    return true;
}

// Writes m_path.tmp, made owner-only, and then renames it over the file, so the file holds either
// the old list or the new one whole. Any write, flush, fsync or close failure removes the
// temporary file and leaves the old file in place.
bool Accounts::Save(std::string* error) const {
    if (m_path.empty()) {
        return true;
    }
    const std::string temp = m_path + ".tmp";
    std::FILE* out = std::fopen(temp.c_str(), "wb");
    if (out == nullptr) {
        *error = "cannot write " + temp + ": " + std::strerror(errno);
        return false;
    }
    ::fchmod(fileno(out), 0600);
    // This line begins with '#', so Load skips it when reading the file back.
    bool ok = std::fputs("# vt2hubd accounts: name, password hash, call-sign (TAB-separated)\n", out) >= 0;
    for (const auto& [name, account] : m_accounts) {
        ok = ok && std::fprintf(out, "%s\t%s\t%s\n", name.c_str(), account.hash.c_str(),
                                account.callSign.c_str()) > 0;
    }
    // fflush runs first so the stdio buffers reach the kernel before fsync; fsync runs only while
    // everything before it has succeeded.
    ok = (std::fflush(out) == 0) && ok && ::fsync(fileno(out)) == 0;
    // fclose is evaluated first, so the stream is closed even after an earlier failure.
    ok = (std::fclose(out) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), m_path.c_str()) != 0) {
        *error = "cannot write " + m_path;
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

} // namespace vt2::hubd
