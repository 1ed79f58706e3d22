/*
 * Loads the ticket library by bare name through DynamicLibrary and checks its entry point against
 * the calling contract these tests expect. That contract covers a size query with a null buffer, a
 * fill, a buffer one byte short, rejected arguments, and return codes chosen through environment
 * variables. The library appends each load, accepted call and unload to the file named by
 * VT2_ZTICKET_LOG, and the first test compares that log line by line. The other tests check that
 * loading refuses paths, dot names and search paths that reach the working directory, and how bare
 * names map to file names.
 */
#include "platform/DynamicLibrary.h"
#include "tests/platform/PlatformTestUtil.h"
#include "tests/support/TestSupport.h"
#include "tools/zticket/zticketc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using test::ReadLines;

namespace fs = std::filesystem;

// The text a ticket starts with. For "VT2" and "ace" it is 25 characters, and the size the library
// reports is 8 more, 33.
std::string ExpectedTicketText(const std::string& service, const std::string& user) {
    return "ZT1;service=" + service + ";user=" + user + ";";
}

TEST(DynamicLibraryTest, TheTicketLibraryLoadsByNameAndFollowsItsContract) {
    test::TempDir dir;
    test::ScopedEnv log("VT2_ZTICKET_LOG", dir / "ticket.log");
    // Unset, so every call below takes the ordinary path; the next test shows this variable
    // choosing the return code.
    test::ScopedEnv result("VT2_ZTICKET_RESULT", std::nullopt);
    test::ScopedEnv user("VT2_ZTICKET_USER", "ace");

    // Two rounds check that the library loads again after Free, and each round adds the same five
    // log lines.
    for (int round = 0; round < 2; ++round) {
        DynamicLibrary library;
        std::string error;
        ASSERT_TRUE(library.Load("zticketc", &error)) << error;
        const auto entry = library.Entry<ZCGetTicket2Function>("ZCGetTicket2");
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(library.Symbol("NoSuchEntry"), nullptr);

        char service[40] = "VT2";
        uint32_t size = 0;
        // A null buffer only asks for the size: the call returns 0 and stores the needed size, 33
        // here.
        ASSERT_EQ(entry(0, service, nullptr, &size), 0);
        const std::string text = ExpectedTicketText("VT2", "ace");
        ASSERT_EQ(size, text.size() + 8);
        std::vector<uint8_t> ticket(size, 0);
        ASSERT_EQ(entry(0, service, ticket.data(), &size), 0);
        EXPECT_EQ(std::string(ticket.begin(), ticket.begin() + static_cast<long>(text.size())), text);

        // One byte short (32): the call returns 1 and writes the needed size, 33, back through the
        // pointer.
        uint32_t tooSmall = size - 1;
        EXPECT_EQ(entry(0, service, ticket.data(), &tooSmall), 1);
        EXPECT_EQ(tooSmall, size);
        // A service name with no terminating zero within its 40 bytes is refused.
        char unterminated[40];
        std::fill(std::begin(unterminated), std::end(unterminated), 'x');
        EXPECT_EQ(entry(0, unterminated, nullptr, &size), 1);
        EXPECT_EQ(entry(0, service, nullptr, nullptr), 1);
        library.Free();
        EXPECT_FALSE(library.IsLoaded());
    }
    // Only the size query, the fill and the short call are logged, with the size passed in. The
    // unterminated-name call and the call with a null size pointer leave no line.
    const std::vector<std::string> expected = {
        "load", "call VT2 size", "call VT2 " + std::to_string(ExpectedTicketText("VT2", "ace").size() + 8),
        "call VT2 " + std::to_string(ExpectedTicketText("VT2", "ace").size() + 7), "unload"};
    // One copy of the expected sequence for each round of the loop.
    std::vector<std::string> twice = expected;
    twice.insert(twice.end(), expected.begin(), expected.end());
    EXPECT_EQ(ReadLines(dir / "ticket.log"), twice);
}

TEST(DynamicLibraryTest, TheTicketResultFollowsTheEnvironment) {
    DynamicLibrary library;
    ASSERT_TRUE(library.Load("zticketc"));
    const auto entry = library.Entry<ZCGetTicket2Function>("ZCGetTicket2");
    ASSERT_NE(entry, nullptr);
    for (const char* setting : {"0", "1", "2", "3", "4", "5", "6", "9"}) {
        test::ScopedEnv result("VT2_ZTICKET_RESULT", setting);
        uint32_t size = 0;
        // The return code is the variable's number, for the size query and for the fill alike.
        EXPECT_EQ(entry(0, "VT2", nullptr, &size), std::atoi(setting)) << setting;
        EXPECT_GT(size, 0u) << "the size is stored even for a failing call";
        std::vector<uint8_t> ticket(size, 0);
        EXPECT_EQ(entry(0, "VT2", ticket.data(), &size), std::atoi(setting)) << setting;
        // Only a successful call writes the ticket, so on failure the zero-filled buffer keeps its
        // first byte at 0.
        EXPECT_EQ(ticket[0], setting[0] == '0' ? 'Z' : 0) << setting;
    }
}

TEST(DynamicLibraryTest, NeverLoadsFromTheWorkingDirectory) {
    test::TempDir dir;
    // A real copy of the library sits in the working directory under another name, so any load
    // from there would succeed.
    fs::copy_file(std::string(VT2_LIBRARY_DIR) + "/libzticketc.so", dir / "libplanted.so");
    test::ScopedCwd cwd(dir.Path());
    DynamicLibrary library;
    std::string error;
    EXPECT_FALSE(library.Load("planted", &error));
    // A name with a slash, an absolute path, an empty name or a dot name maps to no file name and
    // never loads.
    for (const char* name : {"./libplanted.so", "./planted", "sub/x", "/abs/libzticketc.so", "", ".", ".."}) {
        EXPECT_FALSE(library.Load(name, &error)) << name;
        EXPECT_EQ(DynamicLibrary::FileNameFor(name), "") << name;
    }
    {
        // A search path with a "." entry is refused outright, and the error names the variable.
        test::ScopedEnv path("LD_LIBRARY_PATH", "/usr/lib:.");
        EXPECT_FALSE(library.Load("zticketc", &error));
        EXPECT_NE(error.find("LD_LIBRARY_PATH"), std::string::npos) << error;
    }
    {
        // An empty entry between two colons stands for the working directory in the loader's
        // search path, so it is refused too.
        test::ScopedEnv path("LD_LIBRARY_PATH", "/usr/lib::/lib");
        EXPECT_FALSE(library.Load("zticketc", &error));
    }
    // With the environment restored, the same object loads the library normally.
    EXPECT_TRUE(library.Load("zticketc", &error)) << error;
}

TEST(DynamicLibraryTest, NamesMapToLibraryFileNames) {
    // A bare name becomes "lib<name>.so", while a name already shaped like a library file,
    // versioned or not, is kept as given.
    EXPECT_EQ(DynamicLibrary::FileNameFor("zticketc"), "libzticketc.so");
    EXPECT_EQ(DynamicLibrary::FileNameFor("glide3x"), "libglide3x.so");
    EXPECT_EQ(DynamicLibrary::FileNameFor("libglide3.so.3"), "libglide3.so.3");
    EXPECT_EQ(DynamicLibrary::FileNameFor("libz.so"), "libz.so");
    DynamicLibrary library;
    std::string error;
    EXPECT_FALSE(library.Load("vt2-no-such-library", &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace vt2
