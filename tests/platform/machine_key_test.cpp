/*
 * ReadMachineKey takes the first line of the first listed file whose first line is not blank, with
 * trailing blanks and carriage returns cut off. Missing files, empty files and files whose first
 * line is empty are passed over, and with no usable file the key is empty. Called without a list,
 * it reads only the file named by VT2_MACHINE_ID_FILE.
 */
#include "platform/MachineKey.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt2 {
namespace {

TEST(MachineKeyTest, FirstFileWithAKeyWinsAndTheKeyIsItsFirstLine) {
    test::TempDir dir;
    const std::string missing = dir / "missing", empty = dir / "empty", blank = dir / "blank",
                      first = dir / "first", second = dir / "second";
    test::WriteFile(empty, std::string());
    test::WriteFile(blank, std::string("\n"));
    test::WriteFile(first, std::string("0123456789abcdef0123456789abcdef\n"));
    // The trailing blank and "\r" are dropped, and the second line is never part of the key.
    test::WriteFile(second, std::string("fedcba9876543210 \r\nsecond line\n"));

    struct Case {
        std::vector<std::string> files;
        std::string key;
    };
    for (const Case& c : std::vector<Case>{
             {{first, second}, "0123456789abcdef0123456789abcdef"},
             {{missing, second}, "fedcba9876543210"},
             {{empty, second}, "fedcba9876543210"},
             {{blank, first}, "0123456789abcdef0123456789abcdef"},
             {{missing, empty}, ""},
             {{}, ""},
         }) {
        // The first file's path names the case in a failure message.
        EXPECT_EQ(ReadMachineKey(c.files), c.key) << (c.files.empty() ? "no files" : c.files[0]);
    }
}

TEST(MachineKeyTest, EnvironmentNamesTheOnlyFileToRead) {
    test::TempDir dir;
    test::WriteFile(dir / "id", std::string("feedface\n"));
    {
        test::ScopedEnv env("VT2_MACHINE_ID_FILE", dir / "id");
        EXPECT_EQ(ReadMachineKey(), "feedface");
    }
    test::ScopedEnv env("VT2_MACHINE_ID_FILE", dir / "missing");
    // A missing file named by the variable gives an empty key, not the system's own files.
    EXPECT_EQ(ReadMachineKey(), "") << "no falling back to the system's files";
}

} // namespace
} // namespace vt2
