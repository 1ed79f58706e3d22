// The remembered sign-in: the stored value's format, what each kind of
// damaged value reads as, the machine key, and when the value is written.

#include "hub/core/HubApplication.h"
#include "hub/core/LoginRecord.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

namespace vt2 {
namespace {

constexpr char kMachineKey[] = "0123456789abcdef0123456789abcdef";

std::vector<uint8_t> Compress(std::string_view text) {
    std::vector<uint8_t> out(compressBound(static_cast<uLong>(text.size())));
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(out.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), Z_DEFAULT_COMPRESSION),
              Z_OK);
    out.resize(size);
    return out;
}

// A stored value put together by hand: the mask, the length groups (given as
// numbers, the last one marked here), the compressed bytes, all masked, then
// scrambled with the key.
std::vector<uint8_t> Value(const std::vector<uint8_t>& groups, const std::vector<uint8_t>& compressed,
                           uint8_t mask = 0x5A, std::string_view key = kMachineKey, bool markLast = true) {
    std::vector<uint8_t> v{mask};
    for (size_t i = 0; i < groups.size(); ++i) {
        const bool last = markLast && i + 1 == groups.size();
        v.push_back(static_cast<uint8_t>((groups[i] | (last ? 0x80 : 0)) ^ mask));
    }
    for (uint8_t b : compressed) {
        v.push_back(b ^ mask);
    }
    for (size_t i = 0; !key.empty() && i < v.size(); ++i) {
        v[i] ^= static_cast<uint8_t>(key[i % key.size()]);
    }
    return v;
}

// The length of a record in groups of 7 bits, least significant first.
std::vector<uint8_t> Groups(size_t length) {
    std::vector<uint8_t> g;
    do {
        g.push_back(static_cast<uint8_t>(length & 0x7F));
        length >>= 7;
    } while (length != 0);
    return g;
}

std::vector<uint8_t> RecordValue(std::string_view record, uint8_t mask = 0x5A,
                                 std::string_view key = kMachineKey) {
    return Value(Groups(record.size()), Compress(record), mask, key);
}

class LoginRecordTest : public ::testing::Test {
protected:
    void UseKeyFile(const std::string& text) { test::WriteFile(m_dir / "machine-id", text); }
    void RemoveKeyFile() { std::filesystem::remove(m_dir / "machine-id"); }
    void Store(const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(HubApplication::WriteHubValue(LoginRecord::kValueName, bytes));
    }
    std::optional<std::vector<uint8_t>> Stored() const {
        return HubApplication::ReadHubValue(LoginRecord::kValueName);
    }
    static SignInTexts Loaded() {
        LoginRecord record;
        record.Load();
        return {record.Account(), record.Password()};
    }

    test::TempDir m_dir;
    test::ScopedEnv m_registry{"VT2_REGISTRY", m_dir / "registry"};
    test::ScopedEnv m_keyFile{"VT2_MACHINE_ID_FILE", m_dir / "machine-id"};
};

TEST_F(LoginRecordTest, StoredValuesAndWhatTheFieldsShow) {
    UseKeyFile(std::string(kMachineKey) + "\n");
    const std::string pilot = "pilot\nsecret\n";
    const std::string longRecord = std::string(150, 'a') + "\n" + std::string(150, 'b') + "\n";
    std::vector<uint8_t> corrupt = Compress(pilot);
    corrupt[corrupt.size() / 2] ^= 0x55;
    std::vector<uint8_t> cut = Compress(pilot);
    cut.resize(cut.size() - 3);

    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> stored; // nullopt: no value at all
        SignInTexts shown;
    };
    const std::vector<Case> cases = {
        {"absent", std::nullopt, {}},
        {"empty", std::vector<uint8_t>{}, {}},
        {"only the mask", Value({}, {}), {}},
        {"ends inside the length", Value({5}, {}, 0x5A, kMachineKey, false), {}},
        {"length 1025", Value(Groups(1025), Compress(pilot)), {}},
        {"length 1024", Value(Groups(1024), Compress(pilot)), {"pilot", "secret"}},
        {"length in a third group", Value({13, 0, 1}, Compress(pilot)), {}},
        {"corrupt compressed bytes", Value(Groups(pilot.size()), corrupt), {}},
        {"compressed bytes cut short", Value(Groups(pilot.size()), cut), {}},
        {"more text than the length leaves room for", Value(Groups(10), Compress(longRecord)), {}},
        {"no line feed", RecordValue("pilot"), {}},
        {"zero byte before the line feed", RecordValue(std::string("pi\0lot\nsecret\n", 14)), {}},
        {"account only", RecordValue("pilot\n"), {"pilot", ""}},
        {"account, password without its line feed", RecordValue("pilot\nsecret"), {"pilot", ""}},
        {"account and password", RecordValue(pilot), {"pilot", "secret"}},
        {"empty account", RecordValue("\nsecret\n"), {"", "secret"}},
        {"long record in two length groups",
         RecordValue(longRecord),
         {std::string(150, 'a'), std::string(150, 'b')}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(m_dir / "registry");
        if (c.stored) {
            Store(*c.stored);
        }
        EXPECT_EQ(Loaded(), c.shown) << c.what;
    }
}

TEST_F(LoginRecordTest, EncodingFollowsTheStoredFormat) {
    for (const uint8_t mask : {0x00, 0x5A, 0xFF}) {
        for (const std::string_view key :
             {std::string_view(), std::string_view("k3y"), std::string_view(kMachineKey)}) {
            EXPECT_EQ(LoginRecord::Encode("pilot", "secret", mask, key),
                      RecordValue("pilot\nsecret\n", mask, key))
                << int(mask) << " " << key;
        }
    }
    // A record of 128 bytes or more needs a second length group.
    const std::string a(100, 'a'), b(100, 'b');
    EXPECT_EQ(LoginRecord::Encode(a, b, 7, kMachineKey), RecordValue(a + "\n" + b + "\n", 7));
    // One that could never be read back is not made.
    EXPECT_FALSE(LoginRecord::Encode(std::string(1000, 'a'), std::string(23, 'b'), 7, kMachineKey));
    EXPECT_TRUE(LoginRecord::Encode(std::string(1000, 'a'), std::string(22, 'b'), 7, kMachineKey));
}

TEST_F(LoginRecordTest, ValueReadsOnlyWithTheKeyItWasWrittenWith) {
    // Keys that differ by the same byte everywhere scramble alike (the mask
    // takes the difference up), so these are machine ids as machines have them.
    UseKeyFile("3f9c1a7e52d84b06a1e7c3925b0d6f48\n");
    LoginRecord record;
    ASSERT_TRUE(record.Save("pilot", "secret"));
    EXPECT_EQ(Loaded(), (SignInTexts{"pilot", "secret"}));

    UseKeyFile("b7204e9d13c65fa8e0915d2c7a3b8f61\n");
    EXPECT_EQ(Loaded(), SignInTexts{}) << "another machine";
    RemoveKeyFile();
    EXPECT_EQ(Loaded(), SignInTexts{}) << "no machine key";

    // Without a key the value is only masked, and reads back without one.
    LoginRecord unkeyed;
    ASSERT_TRUE(unkeyed.Save("ace", "hidden"));
    EXPECT_EQ(Loaded(), (SignInTexts{"ace", "hidden"}));
    UseKeyFile("3f9c1a7e52d84b06a1e7c3925b0d6f48\n");
    EXPECT_EQ(Loaded(), SignInTexts{});
}

TEST_F(LoginRecordTest, SameTextsTwiceWriteOnce) {
    UseKeyFile(kMachineKey);
    LoginRecord record;
    record.Load();
    ASSERT_TRUE(record.Save("pilot", "secret"));
    // A marker in place of the value shows whether it is written again.
    const std::vector<uint8_t> marker{0x01};
    Store(marker);
    EXPECT_FALSE(record.Save("pilot", "secret"));
    EXPECT_EQ(Stored(), marker);
    EXPECT_TRUE(record.Save("pilot", "other"));
    EXPECT_NE(Stored(), marker);

    // What was loaded counts as remembered too.
    LoginRecord reopened;
    reopened.Load();
    EXPECT_EQ(reopened.Password(), "other");
    Store(marker);
    EXPECT_FALSE(reopened.Save("pilot", "other"));
    EXPECT_EQ(Stored(), marker);
}

TEST_F(LoginRecordTest, FailedWriteIsTriedAgainNextTime) {
    UseKeyFile(kMachineKey);
    test::WriteFile(m_dir / "file", std::string("x"));
    LoginRecord record;
    {
        test::ScopedEnv unwritable("VT2_REGISTRY", m_dir / "file/registry");
        EXPECT_FALSE(record.Save("pilot", "secret"));
    }
    EXPECT_TRUE(record.Save("pilot", "secret"));
    EXPECT_EQ(Loaded(), (SignInTexts{"pilot", "secret"}));
}

TEST_F(LoginRecordTest, TextsWithHighLatin1BytesSurviveTheRoundTrip) {
    UseKeyFile(kMachineKey);
    for (int start = 160; start < 256; start += 16) {
        std::string account, password;
        for (int i = 0; i < 16; ++i) {
            account += static_cast<char>(start + i);
            password += static_cast<char>(255 - (start - 160) - i);
        }
        LoginRecord record;
        ASSERT_TRUE(record.Save(account, password)) << start;
        EXPECT_EQ(Loaded(), (SignInTexts{account, password})) << start;
    }
}

} // namespace
} // namespace vt2
