#pragma once

// What the download client's tests share: a game directory as the working
// directory with the resource lookup on it, a file registry whose messages
// to the hub server are recorded, a reporter that records what the pop-up
// would be told (and makes the real reports), and a poll loop that runs
// until a condition holds.

#include "framework/Resource.h"
#include "hub/core/FileRegistry.h"
#include "hub/download/DownloadClient.h"
#include "hub/protocol/GameProto.h"
#include "net/Net.h"
#include "platform/Clock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vt2::test {

using Lines = std::vector<std::string>;

class RecordingHost : public FileRegistryHost {
public:
    void SendFileMessage(int name, std::span<const std::string_view> fields) override {
        std::string line = kMessageNames[name];
        for (std::string_view field : fields) {
            line += "\t" + std::string(field);
        }
        sent.push_back(line);
    }
    void RescanLooseFiles() override { ++rescans; }
    Lines Take() { return std::exchange(sent, {}); }

    Lines sent;
    int rescans = 0;
};

// Records every call as a line; FileDone and FileFailed also make the real
// reports. With pauseAt set, the first progress at or past it pauses the
// client (as the pop-up's button would).
class RecordingReporter : public DownloadReporter {
public:
    RecordingReporter(FileRegistry& files, DownloadClient& client) : m_files(files), m_client(client) {}

    void SetStatus(std::string_view text) override { calls.push_back("status:" + std::string(text)); }
    void SetProgress(uint64_t position, uint64_t end) override {
        lastPosition = position;
        if (position == 0 && end == 0) {
            calls.push_back("progress:0/0");
        }
        if (pauseAt != 0 && position >= pauseAt && !m_client.IsPaused()) {
            calls.push_back("pause");
            m_client.Pause();
        }
    }
    void ConnectFailed() override { calls.push_back("connect failed"); }
    void FileDone(const DownloadEntry& entry) override {
        calls.push_back("done:" + entry.localName);
        ReportDownloadDone(m_files, entry);
    }
    void FileFailed(const DownloadEntry& entry) override {
        calls.push_back("failed:" + entry.localName);
        ReportDownloadFailed(m_files, entry);
    }

    Lines calls;
    uint64_t pauseAt = 0;
    uint64_t lastPosition = 0;

private:
    FileRegistry& m_files;
    DownloadClient& m_client;
};

class DownloadFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("VT2_OPEN_PAUSE_MS", "0", 1);
        NetStartup();
    }
    void SetUp() override {
        // A game directory is never empty (the resource lookup refuses an empty one).
        WriteFile(Game("game.cfg"), std::string("sound=1\n"));
        InitResources(4, 4);
        ASSERT_GE(AddCurrentDirectory(), 0);
        m_client.SetReporter(&m_reporter);
    }
    void TearDown() override {
        m_client.Close();
        ShutdownResources();
    }

    static std::filesystem::path MakeDir(const TempDir& root, const char* name) {
        std::filesystem::create_directory(root.Path() / name);
        return root.Path() / name;
    }
    std::string Game(const std::string& name) const { return (m_game / name).string(); }
    bool GameHas(const std::string& name) const { return std::filesystem::exists(m_game / name); }
    std::vector<uint8_t> GameFile(const std::string& name) const { return ReadFile(Game(name)); }
    // The game directory's entries but its settings file, the "DL" folder's as "DL/name".
    Lines Listing() const {
        Lines names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_game)) {
            if (entry.path().filename() != "game.cfg") {
                names.push_back(std::filesystem::relative(entry.path(), m_game).string());
            }
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Polls the client's socket until the condition holds; false when it
    // never does (the loop gives up after a generous while, a failure guard
    // rather than a measured time).
    bool RunUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 3000 && !done(); ++i) {
            NetWaitForActivity(10);
            NetPoll();
        }
        return done();
    }
    bool RunUntilIdle() {
        return RunUntil(
            [&] { return m_client.QueueLength() == 0 && m_client.State() == DownloadClient::kIdle; });
    }

    TempDir m_root;
    std::filesystem::path m_game = MakeDir(m_root, "game");
    ScopedCwd m_cwd{m_game};
    RecordingHost m_host;
    FileRegistry m_files{m_host};
    DownloadClient m_client{m_files};
    RecordingReporter m_reporter{m_files, m_client};
};

} // namespace vt2::test
