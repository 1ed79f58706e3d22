#pragma once

#include <map>
#include <string>
#include <string_view>

namespace vt2::hubd {

// Pilots' accounts and session keys.
//
// Accounts file: one account a line, "name<TAB>password hash<TAB>call-sign";
// the hash is libsodium's salted Argon2id string, the call-sign is empty until
// the pilot has chosen one. The file is rewritten whole (temporary file and
// rename) whenever an account is created or takes a call-sign.
//
// Keys file: one key a line, "key [call-sign]" ('#' starts a comment). A key
// with a call-sign signs in as that pilot; one without asks for a call-sign.
class Accounts {
public:
    Accounts();

    // Without a path accounts live in memory for the run and anyone may
    // register; with one, unknown names register only when openRegistration.
    bool Load(const std::string& path, bool openRegistration, std::string* error);
    bool LoadKeys(const std::string& path, std::string* error);

    enum class Result { SignedIn, Registered, Refused, BadName, StoreFailed };
    // Checks or registers the account; on success *callSign is the stored
    // call-sign (empty when the pilot has none yet).
    Result SignIn(const std::string& name, const std::string& password, std::string* callSign);
    bool SetCallSign(const std::string& name, const std::string& callSign);
    // True when a stored account other than `except` holds the call-sign (any case).
    bool CallSignTaken(std::string_view callSign, std::string_view except) const;

    bool OpenRegistration() const { return m_open; }
    bool HasKeys() const { return m_keysLoaded; }
    // Known key: true, with its call-sign (possibly empty).
    bool FindKey(const std::string& key, std::string* callSign) const;

private:
    struct Account {
        std::string hash;
        std::string callSign;
    };
    bool Save(std::string* error) const;

    std::string m_path;
    bool m_open = true;
    std::map<std::string, Account> m_accounts;
    bool m_keysLoaded = false;
    std::map<std::string, std::string> m_keys;
};

// Names and call-signs: printable ASCII, no blank at either end, no leading #.
bool IsValidAccountName(std::string_view name);

} // namespace vt2::hubd
