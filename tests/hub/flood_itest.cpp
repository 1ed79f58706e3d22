// vt2h under a chat flood: a scripted vt2hubd sends 5,000 chat lines a second
// for ten seconds (500 every 100 ms), with a ping every second. The hub must
// keep painting (at least 20 frames presented in every second of the flood,
// read from its trace, which counts frames over windows of a second), answer
// every ping, and keep its chat to its last 500 lines: "/capture" after the
// flood writes exactly the 500 newest, and the memory the process holds
// hardly grows between the first fifth of the flood and its end.

#include "tests/hub/LobbySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>

namespace vt2 {
namespace {

// Under the sanitizers (a debug build, several times slower) the hub cannot
// handle 5,000 lines a second on a small machine; it must still keep
// painting, at a lower rate, while the lines wait for it. The flood is
// shorter there, and the wait for its end longer.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSeconds = 3;
constexpr long kMinFramesPerSecond = 10;
constexpr int kPatienceMs = 300000;
#else
constexpr int kSeconds = 10;
constexpr long kMinFramesPerSecond = 20;
constexpr int kPatienceMs = 60000;
#endif
constexpr int kLinesPerBatch = 500;
constexpr int kBatchesPerSecond = 10;
constexpr int kLines = kSeconds * kBatchesPerSecond * kLinesPerBatch;
constexpr size_t kChatLimit = 500;

std::string ChatLine(int n) {
    return "C\tA\tpilot" + std::to_string(n % 37) + "\tflood line " + std::to_string(n) +
           " - the quick brown fox jumps over the lazy dog";
}

// The resident memory of a process in KiB (0 when it cannot be read).
long ResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return 0;
}

TEST(HubFloodTest, FiveThousandChatLinesASecondForTenSeconds) {
    test::TempDir dir, server;
    test::LinkDefaultData(dir, VT2_DATA_DIR);

    std::string script = "timeout 30000\nexpect V\t47\nexpect Vb\tnone\nsend V\t1\nexpect A\tk\n"
                         "send L\tD\nsend R\tD\tWelcome\nsend C\tS\tflood begins\n";
    int n = 0;
    for (int second = 0; second < kSeconds; ++second) {
        script += "send zig\t" + std::to_string(second) + "\n";
        for (int batch = 0; batch < kBatchesPerSecond; ++batch) {
            for (int i = 0; i < kLinesPerBatch; ++i) {
                script += "send " + ChatLine(n++) + "\n";
            }
            script += "sleep 100\n";
        }
    }
    script += "send C\tS\tflood over\nsleep 600000\n";
    test::HubServer hubd(server, script);
    ASSERT_FALSE(hubd.Port().empty()) << hubd.Output();

    const std::string trace = server / "trace.log";
    test::WriteFile(server / "input.txt", "await " + (server / "over") +
                                              "\ntype /capture capture.txt\nkey Return\nawait " +
                                              (server / "end") + "\nclick 746 564\nawait never\n");
    test::Child hub({test::BinDir() + "/vt2h", "/H=127.0.0.1", "/P=" + hubd.Port(), "/K=k"},
                    dir.Path().string(),
                    {{"VT2_VIDEO", "headless"},
                     {"VT2_OPEN_PAUSE_MS", "0"},
                     {"VT2_REGISTRY", server / "registry"},
                     {"VT2_SCRIPT", server / "input.txt"},
                     {"VT2_TRACE", trace}},
                    server / "vt2h.out");

    const auto received = [&](const std::string& line) {
        return test::ReadText(trace).find("ServerSentLine: " + line + "\n") != std::string::npos;
    };
    ASSERT_TRUE(test::WaitFor([&] { return received(ChatLine(kLines / 5)); }, kPatienceMs))
        << hub.Output() << hubd.Output();
    const long early = ResidentKiB(hub.Pid());
    ASSERT_TRUE(test::WaitFor([&] { return received("C\tS\tflood over"); }, kPatienceMs)) << hub.Output();
    const long late = ResidentKiB(hub.Pid());
    test::WriteFile(server / "over", std::string());
    ASSERT_TRUE(test::WaitFor([&] { return std::filesystem::exists(dir.Path() / "capture.txt"); }));
    test::WriteFile(server / "end", std::string());
    EXPECT_EQ(hub.Wait(), 0) << hub.Output();

    // Painting: every window of the trace's frame count that lies within the
    // flood.
    const std::string text = test::ReadText(trace);
    const size_t begin = text.find("ServerSentLine: C\tS\tflood begins\n");
    const size_t end = text.find("ServerSentLine: C\tS\tflood over\n");
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::regex window("Frames presented: ([0-9]+) in ([0-9]+) ms\n");
    int windows = 0;
    for (auto it = std::sregex_iterator(text.begin() + static_cast<std::ptrdiff_t>(begin),
                                        text.begin() + static_cast<std::ptrdiff_t>(end), window);
         it != std::sregex_iterator(); ++it) {
        const long frames = std::stol((*it)[1]);
        const long ms = std::stol((*it)[2]);
        ++windows;
        std::printf("flood: %ld frames presented in %ld ms\n", frames, ms);
        EXPECT_GE(frames * 1000, kMinFramesPerSecond * ms) << frames << " frames in " << ms << " ms";
    }
    EXPECT_GE(windows, kSeconds - 1) << "the frame count was traced through the flood";

    // Every line arrived, and every ping was answered.
    EXPECT_EQ(test::CountOf(text, "ServerSentLine: C\tA\t"), static_cast<size_t>(kLines));
    const std::string log = hubd.Log();
    for (int second = 0; second < kSeconds; ++second) {
        EXPECT_NE(log.find("< zag\\t" + std::to_string(second) + "\n"), std::string::npos) << second;
    }

    // The chat holds its newest 500 lines.
    const std::vector<std::string> captured = test::ReadLines(dir / "capture.txt");
    ASSERT_FALSE(captured.empty());
    EXPECT_LE(captured.size(), kChatLimit + 2) << "the chat kept more than its limit";
    EXPECT_GE(captured.size(), kChatLimit - 2);
    // The newest lines are there, the older ones gone.
    const auto has = [&](int line) {
        const std::string text = "flood line " + std::to_string(line) + " ";
        return std::any_of(captured.begin(), captured.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(has(kLines - 1));
    EXPECT_TRUE(has(kLines - 490));
    EXPECT_FALSE(has(kLines - 510));
    EXPECT_FALSE(has(0));
    std::printf("flood: resident memory %ld KiB after a fifth of the lines, %ld KiB at the end\n", early,
                late);
#if !defined(__SANITIZE_ADDRESS__)
    // 40,000 more lines kept would take far more than this. (AddressSanitizer
    // keeps freed memory in quarantine, so its figures say nothing here.)
    EXPECT_LT(late - early, 16 * 1024) << early << " KiB, then " << late << " KiB";
#endif
}

} // namespace
} // namespace vt2
