// The server's file service against fake download clients sending arbitrary
// bytes. What it sends must follow the protocol: a greeting, then for every
// request either "NO" or "S start length" with exactly that many bytes, which
// are the tail of a served file's gzip form from start on, each answer ended
// by "OK".
//
// Configuration byte:
//   bit 0  no files directory (every request is answered "NO")

#include "fuzz/hubd_service_harness.h"
#include "tools/hubd/server/FileServer.h"
#include "tools/hubd/server/FileSet.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/Wire.h"

#include <map>
#include <sys/stat.h>

namespace {

using namespace vt2;

struct Fixture {
    fuzz::TempDirectory temp;
    std::string filesDir = temp.Path();
    hubd::FileSet files; // kept across inputs, like the server keeps it: compressing is slow
    std::vector<std::string> gzipForms;

    Fixture() {
        const std::map<std::string, std::string> contents = {
            {"readme.txt", "Welcome to the fuzzed file server.\n"},
            {"city7.slb", fuzz::NoiseBytes(3000, 7)},
            {"big.slb", fuzz::NoiseBytes(300000, 13)}, // several slices
            {"empty.dat", ""},
        };
        files.SetDirectory(filesDir);
        for (const auto& [name, bytes] : contents) {
            fuzz::WriteFile(filesDir + "/" + name, bytes);
        }
        for (const auto& [name, bytes] : contents) {
            auto gzip = files.Compressed(name);
            if (!gzip) {
                fuzz::Fail("a fixture file does not compress");
            }
            gzipForms.push_back(*gzip);
        }
    }
};

bool IsTailOfAServedFile(const Fixture& fixture, uint64_t start, std::string_view data) {
    for (const std::string& gzip : fixture.gzipForms) {
        if (start + data.size() == gzip.size() && std::string_view(gzip).substr(start) == data) {
            return true;
        }
    }
    return false;
}

// Follows the protocol through what one client received; stops where the
// connection ended.
void CheckReceived(const Fixture& fixture, std::string_view text) {
    auto nextLine = [&text](std::string_view* line) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return false;
        }
        *line = text.substr(0, end);
        text.remove_prefix(end + 1);
        return true;
    };
    std::string_view line;
    if (!nextLine(&line)) {
        return;
    }
    if (line.substr(0, 3) != "OK\t") {
        fuzz::Fail("no greeting");
    }
    while (nextLine(&line)) {
        const std::vector<std::string> fields = hubd::SplitFields(line);
        if (fields[0] == "NO" && fields.size() == 2) {
        } else if (fields[0] == "S" && fields.size() == 3) {
            uint64_t start = 0;
            uint64_t length = 0;
            if (!hubd::ParseUnsigned(fields[1], &start) || !hubd::ParseUnsigned(fields[2], &length)) {
                fuzz::Fail("a transfer line without numbers");
            }
            if (text.size() < length) {
                return; // cut off by the end of the connection
            }
            if (!IsTailOfAServedFile(fixture, start, text.substr(0, length))) {
                fuzz::Fail("transferred bytes that are not the tail of a served file");
            }
            text.remove_prefix(length);
        } else {
            fuzz::Fail("an answer that is neither NO nor S");
        }
        if (!nextLine(&line)) {
            return;
        }
        if (line != "OK") {
            fuzz::Fail("an answer not followed by OK");
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size < 1) {
        return 0;
    }
    hubd::FileSet none;
    hubd::FileSet& files = (data[0] & 1) != 0 ? none : fixture.files;
    hubd::Log log;
    fuzz::FakeClock clock;
    std::string error;
    hubd::UniqueFd listener = hubd::OpenListener("127.0.0.1", 0, &error);
    if (!listener.Valid()) {
        fuzz::Fail(("cannot listen: " + error).c_str()); // the machine, not the server: say why
    }
    std::vector<std::string> received;
    {
        hubd::FileServer server(std::move(listener), files, log, 200000);
        fuzz::ServiceDriver driver(server, server.Port());
        received = driver.Run(data + 1, size - 1);
    }
    for (const std::string& text : received) {
        CheckReceived(fixture, text);
    }
    return 0;
}
