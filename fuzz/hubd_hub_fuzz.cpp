// The server's hub service against up to three fake pilots sending arbitrary
// bytes: sign-in, call-signs, chat, the panes, games, file pushes and the
// scripted mode. What the service sends must stay within the line limits the
// hub enforces, and every inline push must deliver the file it names.
//
// Configuration byte:
//   bit 0  session keys from a keys file (else any key signs in as a guest)
//   bit 1  game files to check and push
//   bit 2  the first pilot is played by a scenario script
//   bit 3  pings every 30 s (else none)
//   bit 4  every file is too large to push (offered for the file server instead)
//   bit 5  unknown account names register (slow: a real password hash)

#include "fuzz/hubd_service_harness.h"
#include "tools/hubd/server/Accounts.h"
#include "tools/hubd/server/FileSet.h"
#include "tools/hubd/server/HubService.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Script.h"
#include "tools/hubd/server/Wire.h"
#include "tools/hubd/server/World.h"

#include <map>
#include <sodium.h>
#include <sys/stat.h>

namespace {

using namespace vt2;

struct Fixture {
    fuzz::TempDirectory temp;
    std::string dir = temp.Path();
    std::string filesDir;
    std::string keysPath;
    std::string accountsText;
    hubd::World world;
    std::vector<hubd::ScriptStep> script;
    std::map<std::string, std::string> files;

    Fixture() {
        if (sodium_init() < 0) {
            fuzz::Fail("libsodium cannot start");
        }
        filesDir = dir + "/files";
        ::mkdir(filesDir.c_str(), 0755);
        files["readme.txt"] = "Welcome to the fuzzed hub.\n";
        files["city7.slb"] = fuzz::NoiseBytes(3000, 7);
        files["hires.slb"] = fuzz::NoiseBytes(70000, 11);
        files["empty.dat"] = "";
        for (const auto& [name, bytes] : files) {
            fuzz::WriteFile(filesDir + "/" + name, bytes);
        }
        keysPath = dir + "/keys";
        fuzz::WriteFile(keysPath, "# keys\nk1 Ann\nk2\n~u1:p1 Bob\n");
        // A known account whose hash is cheap to check: the stored string
        // carries its own cost.
        char hash[crypto_pwhash_STRBYTES];
        const char password[] = "secret";
        if (crypto_pwhash_str(hash, password, sizeof password - 1, crypto_pwhash_OPSLIMIT_MIN,
                              crypto_pwhash_MEMLIMIT_MIN) != 0) {
            fuzz::Fail("cannot hash the fixture password");
        }
        accountsText = std::string("ann\t") + hash + "\tAnnie\nbo\t" + hash + "\t\n";
        std::string error;
        if (!world.Parse(hubd::DefaultWorldText(), &error)) {
            fuzz::Fail("the demo world does not parse");
        }
        if (!hubd::ParseScript("timeout 2000\nexpect V\t*\nsend V\t47\nexpect A\t**\nsend L\tD\nsleep 1000\n"
                               "send C\tA\tBot\thello\nexpect C\tA\t**\nclose\n",
                               &script, &error)) {
            fuzz::Fail("the fixture script does not parse");
        }
    }
};

std::string Base64Decode(std::string_view text) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        const size_t v = kAlphabet.find(c);
        if (v == std::string::npos) {
            continue;
        }
        bits = (bits << 6) | static_cast<uint32_t>(v);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

// What one pilot received: lines the hub accepts, and pushes that are whole.
void CheckReceived(const Fixture& fixture, std::string_view received) {
    struct Push {
        std::string name;
        std::string size;
        std::string data;
    };
    std::map<std::string, Push> open;
    for (std::string_view line : fuzz::Lines(received)) {
        if (line.size() > 8190) {
            fuzz::Fail("a line longer than the hub accepts");
        }
        const std::vector<std::string> fields = hubd::SplitFields(line);
        if (fields.size() > hubd::kMaxFields) {
            fuzz::Fail("a line with more fields than the hub reads");
        }
        if (fields[0] == "FO" && fields.size() == 4) {
            if (open.count(fields[1]) != 0) {
                fuzz::Fail("a push key opened twice");
            }
            open[fields[1]] = Push{fields[2], fields[3], {}};
        } else if (fields[0] == "F" && fields.size() == 3) {
            auto it = open.find(fields[1]);
            if (it == open.end()) {
                fuzz::Fail("push data for a key that is not open");
            }
            it->second.data += Base64Decode(fields[2]);
        } else if (fields[0] == "FC" && fields.size() == 2) {
            auto it = open.find(fields[1]);
            if (it == open.end()) {
                fuzz::Fail("a push closed that is not open");
            }
            auto file = fixture.files.find(it->second.name);
            if (file == fixture.files.end() || file->second != it->second.data ||
                std::to_string(file->second.size()) != it->second.size) {
                fuzz::Fail("a push does not deliver the file it names");
            }
            open.erase(it);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size < 1) {
        return 0;
    }
    const uint8_t config = data[0];

    hubd::Accounts accounts;
    std::string error;
    const std::string accountsPath = fixture.dir + "/accounts";
    fuzz::WriteFile(accountsPath, fixture.accountsText);
    if (!accounts.Load(accountsPath, (config & 32) != 0, &error) ||
        ((config & 1) != 0 && !accounts.LoadKeys(fixture.keysPath, &error))) {
        fuzz::Fail("the fixture accounts do not load");
    }
    hubd::FileSet files;
    if ((config & 2) != 0) {
        files.SetDirectory(fixture.filesDir);
    }
    hubd::HubConfig hubConfig;
    hubConfig.udpPort = 20001;
    hubConfig.pingIntervalMs = (config & 8) != 0 ? 30000 : 0;
    hubConfig.pushMax = (config & 16) != 0 ? 0 : 65536;
    hubd::Log log;
    hubd::EventLoop loop;
    fuzz::FakeClock clock;
    hubd::UniqueFd listener = hubd::OpenListener("127.0.0.1", 0, &error);
    if (!listener.Valid()) {
        fuzz::Fail(("cannot listen: " + error).c_str()); // the machine, not the server: say why
    }
    std::vector<std::string> received;
    {
        hubd::HubService hub(std::move(listener), hubConfig, accounts, fixture.world, files, log, loop);
        if ((config & 4) != 0) {
            hub.SetScript(fixture.script);
        }
        fuzz::ServiceDriver driver(hub, hub.Port());
        received = driver.Run(data + 1, size - 1);
    }
    for (const std::string& text : received) {
        CheckReceived(fixture, text);
    }
    return 0;
}
