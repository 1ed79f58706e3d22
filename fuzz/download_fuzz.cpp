// Plays an arbitrary file server against the download client: the input is
// what the server sends, cut into reads of a size the first byte chooses,
// with the data path (partial copies, expansion into the local file) live in
// a scratch game directory. A connection the client closes is opened again a
// few times, so resumes from whatever the partial copy holds run too.
//
// First byte: bits 0-2 the read size (1 << n bytes), bit 3 a partial copy of
// the first file left from before, bits 4-5 how many more entries are queued
// (with names the client must refuse among them), bit 6 cancel everything at
// the end.

#include "framework/Resource.h"
#include "hub/core/FileRegistry.h"
#include "hub/download/DownloadClient.h"
#include "hub/download/DownloadReporter.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

class DiscardingHost : public vt2::FileRegistryHost {
public:
    void SendFileMessage(int name, std::span<const std::string_view> fields) override {
        sent += static_cast<size_t>(name) + fields.size();
    }
    void RescanLooseFiles() override {}
    size_t sent = 0;
};

// Connects to a socket pair instead of a server; the harness plays the peer.
class PairedClient : public vt2::DownloadClient {
public:
    using DownloadClient::DownloadClient;
    ~PairedClient() override {
        Close();
        ClosePeer();
    }
    int peer = -1;
    int connections = 0;

    void ClosePeer() {
        if (peer >= 0) {
            ::close(peer);
            peer = -1;
        }
    }

protected:
    bool Connect() override {
        ClosePeer();
        int pair[2];
        if (connections >= 4 || socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
            return false;
        }
        ++connections;
        fcntl(pair[1], F_SETFL, O_NONBLOCK);
        m_socket = pair[0];
        peer = pair[1];
        return true;
    }
};

void Drain(int fd) {
    char buffer[4096];
    while (fd >= 0 && read(fd, buffer, sizeof buffer) > 0) {
    }
}

std::filesystem::path g_game;
// The fuzzer's own working directory: it reads its inputs by relative names,
// so each run visits the game directory and comes back.
int g_home = -1;

void ClearGameDirectory() {
    std::error_code ec;
    std::filesystem::remove_all(g_game / "DL", ec);
    for (const auto& entry : std::filesystem::directory_iterator(g_game, ec)) {
        if (entry.path().filename() != "game.cfg") {
            std::filesystem::remove_all(entry.path(), ec);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/vt2fuzz-download-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        std::abort();
    }
    g_game = pattern;
    g_home = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (std::FILE* f = std::fopen((g_game / "game.cfg").c_str(), "w")) {
        std::fputs("sound=1\n", f);
        std::fclose(f);
    }
    vt2::InitResources(4, 4);
    vt2::AddDirectory(g_game.string());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    ClearGameDirectory();
    if (::chdir(g_game.c_str()) != 0) {
        std::abort();
    }
    const uint8_t flags = data[0];
    const size_t step = size_t{1} << (flags & 7);
    if ((flags & 8) != 0) {
        std::filesystem::create_directory("DL");
        if (std::FILE* f = std::fopen("DL/a.gz", "wb")) {
            std::fwrite("\x1f\x8b\x08\x00\x00\x00\x00\x00", 1, 8, f);
            std::fclose(f);
        }
    }
    DiscardingHost host;
    vt2::FileRegistry files(host);
    vt2::PlainDownloadReporter reporter(files);
    {
        PairedClient client(files);
        client.SetReporter(&reporter);
        client.SetEndpoint("tcp://127.0.0.1:1");
        client.Enqueue("a.dat", "a.gz");
        static const char* const kMore[][2] = {
            {"b.dat", "b.gz"}, {"../c.dat", "c.gz"}, {"d.dat", "sub/d.gz"}};
        for (int i = 0; i < ((flags >> 4) & 3); ++i) {
            client.Enqueue(kMore[i][0], kMore[i][1]);
        }
        size_t at = 1;
        while (at < size) {
            if (!client.IsOpen()) {
                // A closed connection with work left: connect again (a resume).
                client.Pump();
                if (!client.IsOpen()) {
                    break;
                }
            }
            const size_t chunk = std::min(step, size - at);
            if (send(client.peer, data + at, chunk, MSG_NOSIGNAL) != static_cast<ssize_t>(chunk)) {
                break;
            }
            at += chunk;
            client.OnRead();
            Drain(client.peer);
            (void)client.Progress();
        }
        if ((flags & 0x40) != 0) {
            client.CancelAll();
        }
    }
    if (::fchdir(g_home) != 0) {
        std::abort();
    }
    return 0;
}
