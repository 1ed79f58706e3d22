/*
 * Starts the probe through Process from a command line and ProcessOptions, then reads the probe's
 * report back with ReadKeyValues to see what the child got. The report holds the working
 * directory, nice value, open descriptors, SIGPIPE disposition, process group and arguments. Other
 * tests cover exit codes (still active while running, 128 plus the signal number when killed, kept
 * after reaping), how relative and bare program names are found, and failures to start. CopyProbe
 * puts a copy of the probe at a relative path inside a temporary directory, creating its parent
 * directories.
 */
#include "platform/Process.h"
#include "tests/platform/PlatformTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace vt2 {
namespace {

namespace fs = std::filesystem;

// A copy of the probe under a path with a blank in it.
std::string CopyProbe(const test::TempDir& dir, const std::string& relative) {
    const fs::path target = dir.Path() / relative;
    fs::create_directories(target.parent_path());
    fs::copy_file(VT2_PROBE, target);
    return target.string();
}

TEST(ProcessTest, StartsTheQuotedProgramWithItsWordsDirectoryAndPriority) {
    test::TempDir dir;
    const std::string probe = CopyProbe(dir, "game dir/probe");
    fs::create_directory(dir.Path() / "work");
    const std::string report = dir / "report.txt";

    // A descriptor without close-on-exec and an ignored SIGPIPE in the parent
    // must not reach the child.
    const int leaky = open("/dev/null", O_RDONLY);
    ASSERT_GE(leaky, 3);
    struct sigaction ignore {
    }, previous{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);

    ProcessOptions options;
    options.workingDirectory = dir / "work";
    options.idlePriority = true;
    Process process;
    std::string error;
    const int ownNice = getpriority(PRIO_PROCESS, 0);
    const bool started =
        process.Start("\"" + probe + "\" report " + report + " 7 a \"b c\" d\\\"e ", options, &error);
    // The parent's own handler and descriptor are restored before any assertion, so a failed start
    // cannot leave them changed.
    sigaction(SIGPIPE, &previous, nullptr);
    close(leaky);
    ASSERT_TRUE(started) << error;
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), ownNice) << "only the child runs at idle priority";

    ASSERT_TRUE(process.Wait(10000));
    uint32_t code = 0;
    ASSERT_TRUE(process.GetExitCode(&code));
    EXPECT_EQ(code, 7u);
    auto seen = test::ReadKeyValues(report);
    // getcwd in the child gives a path without symbolic links, so the expected directory is made
    // canonical too.
    EXPECT_EQ(seen["cwd"], fs::canonical(dir.Path() / "work").string());
    // Idle priority runs the child at nice 19.
    EXPECT_EQ(seen["nice"], "19");
    EXPECT_EQ(seen["fds"], "0,1,2");
    EXPECT_EQ(seen["sigpipe-default"], "1");
    // Without newProcessGroup, the child stays in the parent's process group.
    EXPECT_EQ(seen["own-group"], "0");
    // The three arg lines, joined by ReadKeyValues: "a|b c|d\"e".
    EXPECT_EQ(seen["arg"], "a|b c|d\"e");
}

TEST(ProcessTest, ExitCodeReadsStillActiveUntilTheChildEnds) {
    Process process;
    ASSERT_TRUE(process.Start(std::string(VT2_PROBE) + " sleep 400", {}));
    uint32_t code = 0;
    ASSERT_TRUE(process.GetExitCode(&code));
    // While the child sleeps its 400 ms, the code reads kStillActive, and short waits time out.
    EXPECT_EQ(code, kStillActive);
    EXPECT_FALSE(process.Wait(0));
    EXPECT_FALSE(process.Wait(50));
    ASSERT_TRUE(process.Wait(10000));
    ASSERT_TRUE(process.GetExitCode(&code));
    EXPECT_EQ(code, 0u);
    // The code is kept once the child has been reaped.
    ASSERT_TRUE(process.GetExitCode(&code));
    EXPECT_EQ(code, 0u);
}

TEST(ProcessTest, ASignalEndsWithOneHundredTwentyEightPlusItsNumber) {
    Process killedItself;
    ASSERT_TRUE(killedItself.Start(std::string(VT2_PROBE) + " kill", {}));
    ASSERT_TRUE(killedItself.Wait(10000));
    uint32_t code = 0;
    ASSERT_TRUE(killedItself.GetExitCode(&code));
    // The probe raises SIGTERM on itself: 128 + 15 = 143.
    EXPECT_EQ(code, 128u + SIGTERM);

    Process terminated;
    ASSERT_TRUE(terminated.Start(std::string(VT2_PROBE) + " sleep 60000", {}));
    terminated.Terminate();
    // GetExitCode succeeds right after Terminate with no Wait, and SIGKILL gives 128 + 9 = 137.
    ASSERT_TRUE(terminated.GetExitCode(&code));
    EXPECT_EQ(code, 128u + SIGKILL);
}

TEST(ProcessTest, RelativeProgramsComeFromTheParentsDirectoryOrFromPath) {
    test::TempDir dir;
    CopyProbe(dir, "bin/probe");
    fs::create_directory(dir.Path() / "elsewhere");
    const std::string report = dir / "report.txt";
    test::ScopedCwd cwd(dir.Path());

    ProcessOptions options;
    options.workingDirectory = dir / "elsewhere";
    options.newProcessGroup = true;
    Process relative;
    std::string error;
    // "bin/probe" resolves against the parent's directory, not against the child's working
    // directory "elsewhere".
    ASSERT_TRUE(relative.Start("bin/probe report " + report + " 0", options, &error)) << error;
    ASSERT_TRUE(relative.Wait(10000));
    // newProcessGroup makes the child lead its own group.
    EXPECT_EQ(test::ReadKeyValues(report)["own-group"], "1");

    // A bare name is a file in the current directory unless PATH is asked for.
    Process bare;
    // There is no file named "true" in the current directory, so without searchPath the start
    // fails.
    EXPECT_FALSE(bare.Start("true", {}, &error));
    ProcessOptions searching;
    searching.searchPath = true;
    ASSERT_TRUE(bare.Start("true", searching, &error)) << error;
    ASSERT_TRUE(bare.Wait(10000));
}

TEST(ProcessTest, FailuresToStartAreReported) {
    test::TempDir dir;
    std::string error;
    Process process;
    EXPECT_FALSE(process.Start("", {}, &error));
    EXPECT_FALSE(process.Start("   ", {}, &error));
    EXPECT_FALSE(process.Start(dir / "missing-program", {}, &error));
    // The error names the program that could not be found.
    EXPECT_NE(error.find("missing-program"), std::string::npos) << error;
    ProcessOptions badDirectory;
    badDirectory.workingDirectory = dir / "no-such-directory";
    EXPECT_FALSE(process.Start(std::string(VT2_PROBE) + " sleep 1", badDirectory, &error));
    // Each failed start leaves the record unstarted, with no exit code to read.
    EXPECT_FALSE(process.IsStarted());
    uint32_t code = 0;
    EXPECT_FALSE(process.GetExitCode(&code));

    ASSERT_TRUE(process.Start(std::string(VT2_PROBE) + " sleep 1", {}));
    // A record that holds a running child refuses a second Start.
    EXPECT_FALSE(process.Start(std::string(VT2_PROBE) + " sleep 1", {}, &error))
        << "a record holds one process";
    EXPECT_TRUE(process.Wait(10000));
}

} // namespace
} // namespace vt2
