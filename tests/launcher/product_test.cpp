// Where the launcher lives, which names it accepts, how it starts each
// product, and the small tables it shows and sends.

#include "launcher/app/LauncherWindows.h"
#include "launcher/app/Product.h"
#include "launcher/app/SocketErrors.h"
#include "launcher/app/Versions.h"

#include <gtest/gtest.h>

namespace vt2 {
namespace {

// ProgramDirectory drops the last component, then also drops a folder directly above it named
// exactly Release or Debug in any case, so "/opt/x/RELEASE/launcher" gives "/opt/x". Names that
// only contain or extend those words ("Releases", "MyRelease") stay, as does such a folder higher
// up. At the root only "/" is left.
TEST(ProductTest, ProgramDirectorySkipsDebugAndReleaseFolders) {
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/corvane/launcher", "/opt/corvane"},
        {"/opt/corvane/Release/launcher", "/opt/corvane"},
        {"/opt/corvane/Debug/launcher", "/opt/corvane"},
        {"/opt/corvane/RELEASE/launcher", "/opt/corvane"},
        {"/opt/corvane/debug/launcher", "/opt/corvane"},
        {"/opt/Release/corvane/launcher", "/opt/Release/corvane"},
        {"/opt/Releases/launcher", "/opt/Releases"},
        {"/opt/MyRelease/launcher", "/opt/MyRelease"},
        {"/Release/launcher", "/"},
        {"/launcher", "/"},
    };
    for (const auto& [path, dir] : cases) {
        EXPECT_EQ(ProgramDirectory(path), dir) << path;
    }
}

// Accepted names may start with dots beyond two, hold "..", blanks or a leading dash. Rejected are
// the empty name, "." and "..", any slash or backslash, a tab or line feed, and anything over 255
// characters: 255 passes, 256 fails.
TEST(ProductTest, PlainFileNamesStayInTheirFolder) {
    for (const char* good : {"vt2h", "hubsetup.sh", "LNCH 2.bin", "..hidden", "a..b", "-dash"}) {
        EXPECT_TRUE(IsPlainFileName(good)) << good;
    }
    for (const std::string& bad :
         std::vector<std::string>{"", ".", "..", "../vt2h", "sub/file", "/etc/passwd", "a\\b", "tab\tname",
                                  "line\nfeed", std::string(256, 'x')}) {
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    }
    EXPECT_TRUE(IsPlainFileName(std::string(255, 'x')));
}

// Game names match in any case ("qm", "vtii"), and an unmatched name such as ZZ gets the plain
// /H/P/K form. OAK gets no arguments and ELM only site=. ROWAN, QK, QD and QM send /G with a fixed
// Q code in place of gameCode. TEAK adds /B.
TEST(ProductTest, EveryProductGetsItsCommandLine) {
    LaunchValues v;
    v.gameFile = "prog";
    v.gameHost = "h";
    v.gamePort = "p";
    v.key = "k";
    v.gameCode = "GC";
    v.webSite = "w";
    v.bbsToUse = "b";
    // The code is the stem with "32" appended, so the codes ending in 16 are
    // never reached from a launch file.
    const std::pair<const char*, const char*> cases[] = {
        {"YEW", "/dir/prog /GGC/Hh/Pp/Kk"},
        {"LARCH", "/dir/prog /GGC/Hh/Pp/Kk"},
        {"ROWAN", "/dir/prog /Hh/Pp/GQJ/Kk"},
        {"QK", "/dir/prog /Hh/Pp/GQK/Kk"},
        {"QD", "/dir/prog /Hh/Pp/GQD/Kk"},
        {"qm", "/dir/prog /Hh/Pp/GQM/Kk"},
        {"VT", "/dir/prog /Hh/Pp/Kk"},
        {"VTII", "/dir/prog /H=h/P=p/K=k"},
        {"vtii", "/dir/prog /H=h/P=p/K=k"},
        {"ELM", "/dir/prog site=w"},
        {"OAK", "/dir/prog"},
        {"TEAK", "/dir/prog /Hh/Pp/Kk/Bb"},
        {"ZZ", "/dir/prog /Hh/Pp/Kk"},
        {"YEW16", "/dir/prog /Hh/Pp/Kk"},
    };
    // v is reused across cases with only game changed, so each line differs only by its product's
    // layout.
    for (const auto& [game, line] : cases) {
        v.game = game;
        const ProductCommand command = BuildProductCommand(v, "/dir");
        EXPECT_EQ(command.line, line) << game;
        EXPECT_EQ(command.program, "/dir/prog");
    }
}

// The line is plain concatenation, so blanks in the folder, file or values pass straight through.
// The arguments come from splitting only what follows the program path at blanks: "/G G/Hh/Pp/Ktwo
// words" gives three words. The program path stays one word.
TEST(ProductTest, TheLineIsSplitIntoWordsAfterTheProgram) {
    LaunchValues v;
    v.game = "YEW";
    v.gameFile = "my prog";
    v.gameCode = "G";
    v.gameHost = "h";
    v.gamePort = "p";
    v.key = "two words";
    const ProductCommand command = BuildProductCommand(v, "/install dir");
    EXPECT_EQ(command.line, "/install dir/my prog /G G/Hh/Pp/Ktwo words");
    EXPECT_EQ(command.program, "/install dir/my prog") << "the program path is one word";
    EXPECT_EQ(command.arguments, (std::vector<std::string>{"/G", "G/Hh/Pp/Ktwo", "words"}));
    v.game = "OAK";
    // OAK's line is the program alone, which leaves an empty argument list.
    EXPECT_TRUE(BuildProductCommand(v, "/d").arguments.empty());
}

// Only the first and last comma-separated numbers are kept: "2, 7, 9, 65535" gives 2 and 65535.
// Both kNoVersion and unparsable text give zeros. A program that does not exist reads as the "0,
// 0, 0, 0" text, and as no launcher version.
TEST(ProductTest, VersionNumbersAreTheFirstAndLast) {
    const VersionNumbers a = ParseVersionNumbers("2, 7, 9, 65535");
    EXPECT_EQ(a.first, 2);
    EXPECT_EQ(a.last, 65535);
    const VersionNumbers none = ParseVersionNumbers(kNoVersion);
    EXPECT_EQ(none.first, 0);
    EXPECT_EQ(none.last, 0);
    const VersionNumbers bad = ParseVersionNumbers("garbage");
    EXPECT_EQ(bad.first, 0);
    EXPECT_EQ(bad.last, 0);
    EXPECT_EQ(ReadProductVersion("/no/such/program", false), "0, 0, 0, 0");
    EXPECT_FALSE(ReadLauncherVersion("/no/such/program"));
}

TEST(ProductTest, SocketErrorsHaveTheirDescriptions) {
    EXPECT_STREQ(SocketErrorDescription(10035), "Operation would block");
    EXPECT_STREQ(SocketErrorDescription(10054), "Connection reset by peer");
    EXPECT_STREQ(SocketErrorDescription(10061), "Connection refused");
    EXPECT_STREQ(SocketErrorDescription(10071), "The object is remote");
    EXPECT_STREQ(SocketErrorDescription(11004), "No data record available");
    // Neighbours of described codes (10072, 11005), 0, 10000, 10090 and -1 all give "Unknown", so
    // only exact codes have a description.
    for (const int unknown : {0, 10000, 10072, 10090, 11005, -1}) {
        EXPECT_STREQ(SocketErrorDescription(unknown), "Unknown") << unknown;
    }
}

// In the second argument '&' marks the next letter as the mnemonic and "&&" stands for one literal
// '&'. The letter comes back upper-cased ('v' gives 'V'), and 0 when no letter is marked.
TEST(ProductTest, MnemonicLabelsShowTheirTextAndMarkTheLetter) {
    MnemonicButton cancel("Cancel", "&Cancel");
    EXPECT_EQ(cancel.Label(), "Cancel");
    EXPECT_EQ(cancel.Mnemonic(), 'C');
    MnemonicButton middle("b", "Sa&ve && go");
    EXPECT_EQ(middle.Label(), "Save & go");
    EXPECT_EQ(middle.Mnemonic(), 'V');
    MnemonicButton plain("c", "Plain");
    EXPECT_EQ(plain.Mnemonic(), 0);
}

} // namespace
} // namespace vt2
