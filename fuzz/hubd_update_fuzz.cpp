// The server's update service against fake launchers sending arbitrary bytes.
// Every answer must be "CURRENT", "BAD GAME" or "UPDATE name size"; after an
// UPDATE nothing but the named file's bytes may follow, exactly size of them.
//
// Configuration byte:
//   bit 0  no versions file (everything is current)
//   bit 1  one listed update file disappears after the versions were read

#include "fuzz/hubd_service_harness.h"
#include "tools/hubd/server/Log.h"
#include "tools/hubd/server/UpdateServer.h"

#include <map>

namespace {

using namespace vt2;

struct Fixture {
    fuzz::TempDirectory temp;
    std::string dir = temp.Path();
    std::string versionsPath;
    std::map<std::string, std::string> files;

    Fixture() {
        files["launcher.upd"] = fuzz::NoiseBytes(5000, 3);
        files["game.upd"] = fuzz::NoiseBytes(300000, 5); // several slices
        files["empty.upd"] = "";
        files["gone.upd"] = "soon gone";
        for (const auto& [name, bytes] : files) {
            fuzz::WriteFile(dir + "/" + name, bytes);
        }
        versionsPath = dir + "/versions";
        fuzz::WriteFile(versionsPath, "# code major last file\nCORVAL32 1 5 launcher.upd\nGAME 2 0 game.upd\n"
                                      "EMPTY 1 1 empty.upd\nGONE 3 3 gone.upd\n");
    }
};

void CheckReceived(const Fixture& fixture, std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            return; // cut off by the end of the connection
        }
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        if (line == "CURRENT" || line == "BAD GAME") {
            continue;
        }
        if (line.substr(0, 7) != "UPDATE ") {
            fuzz::Fail("an answer that is none of CURRENT, BAD GAME and UPDATE");
        }
        const std::string_view rest = line.substr(7);
        const size_t blank = rest.find(' ');
        const auto file = fixture.files.find(std::string(rest.substr(0, blank)));
        if (blank == std::string_view::npos || file == fixture.files.end() ||
            rest.substr(blank + 1) != std::to_string(file->second.size())) {
            fuzz::Fail("an UPDATE that does not name a listed file and its size");
        }
        const size_t length = std::min(text.size(), file->second.size());
        if (text.substr(0, length) != std::string_view(file->second).substr(0, length)) {
            fuzz::Fail("the bytes after UPDATE are not the file");
        }
        text.remove_prefix(length);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Fixture fixture;
    if (size < 1) {
        return 0;
    }
    const std::string gone = fixture.dir + "/gone.upd";
    fuzz::WriteFile(gone, fixture.files.at("gone.upd"));
    std::map<std::string, hubd::ProductVersion> products;
    std::string error;
    const bool haveVersions = (data[0] & 1) == 0;
    if (haveVersions && !hubd::LoadVersions(fixture.versionsPath, &products, &error)) {
        fuzz::Fail("the fixture versions do not load");
    }
    if ((data[0] & 2) != 0) {
        ::unlink(gone.c_str());
    }
    hubd::Log log;
    fuzz::FakeClock clock;
    hubd::UniqueFd listener = hubd::OpenListener("127.0.0.1", 0, &error);
    if (!listener.Valid()) {
        fuzz::Fail(("cannot listen: " + error).c_str()); // the machine, not the server: say why
    }
    std::vector<std::string> received;
    {
        hubd::UpdateServer server(std::move(listener), std::move(products), haveVersions, log, 200000);
        fuzz::ServiceDriver driver(server, server.Port());
        received = driver.Run(data + 1, size - 1);
    }
    for (const std::string& text : received) {
        CheckReceived(fixture, text);
    }
    return 0;
}
