/*
 * NamedMutex holds a name through a lock file "vt2-<name>.lock" in XDG_RUNTIME_DIR. The fixture
 * points that directory at a temporary one for each test. The tests cover a second holder being
 * turned away, a holder killed while holding, a child process started while the lock is held,
 * names that are refused, a symbolic link planted where the lock file goes, and the /tmp path used
 * without a usable runtime directory.
 */
#include "platform/NamedMutex.h"
#include "platform/Process.h"
#include "tests/platform/PlatformTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace vt2 {
namespace {

namespace fs = std::filesystem;

class NamedMutexTest : public ::testing::Test {
protected:
    test::TempDir m_dir;
    // Declared after m_dir, so the directory exists before the variable is set and the variable is
    // restored before the directory goes away.
    test::ScopedEnv m_env{"XDG_RUNTIME_DIR", m_dir.Path().string()};
};

TEST_F(NamedMutexTest, ASecondHolderIsToldItAlreadyExists) {
    NamedMutex first;
    NamedMutex second;
    ASSERT_EQ(first.Create("Launcher"), NamedMutexStatus::Created);
    EXPECT_TRUE(fs::exists(m_dir / "vt2-Launcher.lock"));
    EXPECT_EQ(second.Create("Launcher"), NamedMutexStatus::AlreadyExists);
    // A refused Create leaves the object holding nothing, and it can still take another name.
    EXPECT_FALSE(second.IsHeld());
    EXPECT_EQ(second.Create("Other"), NamedMutexStatus::Created);
    first.Release();
    EXPECT_EQ(second.Create("Launcher"), NamedMutexStatus::Created);
}

TEST_F(NamedMutexTest, AHolderThatDiesWithoutReleasingFreesTheName) {
    int ready[2];
    // The pipe makes the parent wait until the child reports that it holds the lock.
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedMutex held;
        const char answer = held.Create("Launcher") == NamedMutexStatus::Created ? 'y' : 'n';
        (void)!write(ready[1], &answer, 1);
        // The child sleeps holding the lock until it is killed, and never releases it.
        pause();
        _exit(0);
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');

    NamedMutex mutex;
    EXPECT_EQ(mutex.Create("Launcher"), NamedMutexStatus::AlreadyExists);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    // Once the killed child has been reaped, the name is free without any Release.
    EXPECT_EQ(mutex.Create("Launcher"), NamedMutexStatus::Created);
}

TEST_F(NamedMutexTest, ChildProcessesDoNotInheritTheLock) {
    NamedMutex mutex;
    ASSERT_EQ(mutex.Create("Launcher"), NamedMutexStatus::Created);
    Process child;
    ASSERT_TRUE(child.Start(std::string(VT2_PROBE) + " sleep 5000", {}));
    // The child is still running when the lock is released, so the new Create shows the child
    // holds no inherited copy of the lock.
    mutex.Release();
    NamedMutex next;
    EXPECT_EQ(next.Create("Launcher"), NamedMutexStatus::Created);
    child.Terminate();
}

TEST_F(NamedMutexTest, BadNamesAndPlantedLinksFail) {
    NamedMutex mutex;
    // Empty names, names with path separators, a leading dot, or blanks are refused.
    for (const char* name : {"", "a/b", "../x", ".hidden", "with space", "tab\t"}) {
        EXPECT_EQ(mutex.Create(name), NamedMutexStatus::Failed) << name;
    }
    // 101 characters is over the length that Create accepts.
    EXPECT_EQ(mutex.Create(std::string(101, 'a')), NamedMutexStatus::Failed);
    fs::create_symlink(m_dir / "target", m_dir / "vt2-Planted.lock");
    EXPECT_EQ(mutex.Create("Planted"), NamedMutexStatus::Failed);
    // The link's target is never created, so Create does not open the file through the link.
    EXPECT_FALSE(fs::exists(m_dir / "target"));
}

TEST(NamedMutexPathTest, WithoutARuntimeDirectoryTheLockGoesToTmpWithTheUserId) {
    test::ScopedEnv unset("XDG_RUNTIME_DIR", std::nullopt);
    // An unset or relative XDG_RUNTIME_DIR gives "/tmp/vt2-<uid>-<name>.lock"; the user id keeps
    // different users' locks apart.
    EXPECT_EQ(NamedMutex::LockFilePath("Launcher"),
              "/tmp/vt2-" + std::to_string(getuid()) + "-Launcher.lock");
    test::ScopedEnv relative("XDG_RUNTIME_DIR", "relative");
    EXPECT_EQ(NamedMutex::LockFilePath("Launcher"),
              "/tmp/vt2-" + std::to_string(getuid()) + "-Launcher.lock");
}

} // namespace
} // namespace vt2
