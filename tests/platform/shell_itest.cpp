/*
 * Runs OpenWebAddress against real opener scripts, chosen through the VT2_OPEN_URL_COMMAND
 * environment variable. Each test writes a small shell script into a temporary directory and
 * points the variable at it with ScopedEnv. It then inspects the files the script leaves behind.
 * The cases cover how the address is passed, refused addresses, a nonzero exit status, a missing
 * opener, and an opener that keeps running past the call's wait.
 */
#include "platform/Shell.h"
#include "tests/platform/PlatformTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace vt2 {
namespace {

namespace fs = std::filesystem;

// An opener script; its body gets the address as "$1".
std::string MakeOpener(const test::TempDir& dir, const std::string& name, const std::string& body) {
    // The body follows a shebang line, and owner_all makes the script executable so it can be
    // started directly.
    const std::string path = dir / name;
    test::WriteFile(path, "#!/bin/sh\n" + body + "\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

TEST(ShellOpenTest, TheAddressReachesTheOpenerAsOneUntouchedArgument) {
    test::TempDir dir;
    const std::string record = dir / "opened.txt";
    test::ScopedEnv opener("VT2_OPEN_URL_COMMAND",
                           MakeOpener(dir, "opener", "printf '%s\\n' \"$#\" \"$1\" > " + record));
    // With the temporary directory as working directory, any touch run by shell expansion would
    // create its files exactly where the checks below look.
    test::ScopedCwd cwd(dir.Path());
    // The address holds a space, command substitution in both syntaxes, a semicolon, a pipe and
    // quotes; the opener must still see a count of 1 and the text unchanged.
    const std::string url = "https://example.com/a b?x=$(touch injected)&y=`touch injected2`;|'\"";
    std::string error;
    ASSERT_TRUE(OpenWebAddress(url, &error)) << error;
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(test::ReadFile(record).data()), fs::file_size(record)),
        "1\n" + url + "\n");
    EXPECT_FALSE(fs::exists(dir / "injected"));
    EXPECT_FALSE(fs::exists(dir / "injected2"));
}

TEST(ShellOpenTest, RefusedAddressesAndFailingOpenersAreReported) {
    test::TempDir dir;
    const std::string record = dir / "opened.txt";
    {
        test::ScopedEnv opener("VT2_OPEN_URL_COMMAND",
                               MakeOpener(dir, "recorder", "echo \"$1\" > " + record));
        std::string error;
        // A file: address fails before any opener runs, and the error text names the address.
        EXPECT_FALSE(OpenWebAddress("file:///etc/passwd", &error));
        EXPECT_NE(error.find("file:///etc/passwd"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(record)) << "a refused address never reaches the opener";
    }
    {
        test::ScopedEnv opener("VT2_OPEN_URL_COMMAND", MakeOpener(dir, "failing", "exit 4"));
        std::string error;
        // The opener's exit status 4 is reported in the error text.
        EXPECT_FALSE(OpenWebAddress("http://example.com", &error));
        EXPECT_NE(error.find("status 4"), std::string::npos) << error;
    }
    {
        test::ScopedEnv opener("VT2_OPEN_URL_COMMAND", dir / "no-such-opener");
        // No error string is requested here, and the call must still fail.
        EXPECT_FALSE(OpenWebAddress("http://example.com"));
    }
}

// Whether a process runs (and has not merely ended unreaped).
bool Running(pid_t pid) {
    // In /proc/<pid>/stat the state letter sits two characters after the ')' that closes the
    // command name; rfind is used because the name itself may contain ')'. 'Z' marks a process
    // that has ended but not been reaped, and an unreadable file gives empty text and false.
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t name = text.rfind(')');
    return name != std::string::npos && name + 2 < text.size() && text[name + 2] != 'Z';
}

TEST(ShellOpenTest, AnOpenerThatStaysCountsAsOpened) {
    test::TempDir dir;
    // It stays a minute against the call's 100 ms: a call that waited for the
    // opener to end would find it gone by the time it returned.
    test::ScopedEnv opener("VT2_OPEN_URL_COMMAND",
                           MakeOpener(dir, "staying",
                                      "echo $$ > " + (dir / "pid.tmp") + " && mv " + (dir / "pid.tmp") + " " +
                                          (dir / "pid") + "\nexec sleep 60 </dev/null >/dev/null 2>&1"));
    // The third argument is the wait in milliseconds, and an opener still running then counts as
    // success; the script's exec turns the shell into sleep, so the pid it wrote is the process
    // that stays.
    EXPECT_TRUE(OpenWebAddress("http://example.com", nullptr, 100));
    // The opener may not have got as far as writing its number yet.
    pid_t pid = 0;
    // Polls up to 1000 times at 10 ms, about ten seconds, and resets pid after a failed read so
    // the loop goes on.
    for (int i = 0; i < 1000 && pid == 0; ++i) {
        std::ifstream in(dir / "pid");
        if (!(in >> pid)) {
            pid = 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_GT(pid, 0) << "the opener never started";
    EXPECT_TRUE(Running(pid)) << "the call waited for the opener to end";
    // The opener is killed and then waited for, so the sleep does not outlive the test.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace
} // namespace vt2
