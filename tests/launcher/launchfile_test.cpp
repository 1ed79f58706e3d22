// The launch file reader: keys long and short in any case, values cut at the
// next '=', 255-character lines, and the file and in-memory readers agreeing.

#include "launcher/app/LaunchFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace vt2 {
namespace {

LaunchValues Parse(std::string_view text) {
    LaunchValues values;
    ParseLaunchText(text, &values);
    return values;
}

TEST(LaunchFileTest, EveryKeyLongOrShortInAnyCase) {
    const LaunchValues a =
        Parse("UPPORT=21131\nFULLGAMENAME=Vantor 2\nGAME=VTII\nGAMECODE=V2\nWEBSITE=w.example\n"
              "EXETYPE=VB\nBBSTOUSE=bbs\nVTARENA=3\nVTTEAM=2\nGAMEFILE=vt2h\nGAMEHOST=h.example\n"
              "GAMEPORT=21130\nKEY=k1\n");
    const LaunchValues b = Parse("up=21131\nfgn=Vantor 2\ngm=VTII\ngc=V2\nws=w.example\net=VB\nbtu=bbs\n"
                                 "VtArena=3\nvtteam=2\ngf=vt2h\ngh=h.example\ngp=21130\nky=k1\n");
    for (const LaunchValues* v : {&a, &b}) {
        EXPECT_EQ(v->updatePort, "21131");
        EXPECT_EQ(v->fullGameName, "Vantor 2");
        EXPECT_EQ(v->game, "VTII");
        EXPECT_EQ(v->ProductCode(), "VTII32");
        EXPECT_EQ(v->gameCode, "V2");
        EXPECT_EQ(v->webSite, "w.example");
        EXPECT_TRUE(v->vbProgram);
        EXPECT_EQ(v->bbsToUse, "bbs");
        EXPECT_EQ(v->arena, "3");
        EXPECT_EQ(v->team, "2");
        EXPECT_EQ(v->gameFile, "vt2h");
        EXPECT_EQ(v->gameHost, "h.example");
        EXPECT_EQ(v->gamePort, "21130");
        EXPECT_EQ(v->key, "k1");
    }
}

TEST(LaunchFileTest, LinesAreCutAtEqualsSignsAndLineEnds) {
    struct Case {
        const char* text;
        const char* key; // the KEY value afterwards ("-" when unchanged)
    };
    const Case cases[] = {
        {"KEY=abc=def\n", "abc"},      // a value stops at the next '='
        {"KEY==abc\n", "abc"},         // empty pieces are skipped
        {"=KEY=abc\n", "abc"},         // even before the key
        {"KEY=\n", "-"},               // no value: the line is skipped
        {"KEY\n", "-"},                // no '=' at all
        {"KEY=a b \n", "a b "},        // blanks belong to the value
        {"KEY=crlf\r\n", "crlf"},      // a CR LF line end
        {"KEY=last", "last"},          // the last line needs no line end
        {" KEY=x\n", "-"},             // the key is compared as it stands
        {"KEYS=x\nKE=y\n", "-"},       // only whole keys
        {"KEY=one\nKEY=two\n", "two"}, // the later line wins
    };
    for (const Case& c : cases) {
        LaunchValues values;
        values.key = "-";
        ParseLaunchText(c.text, &values);
        EXPECT_EQ(values.key, c.key) << c.text;
    }
    // A zero byte ends the line's text.
    LaunchValues values;
    ParseLaunchText(std::string_view("KEY=a\0b\nGM=X\n", 13), &values);
    EXPECT_EQ(values.key, "a");
    EXPECT_EQ(values.game, "X") << "the line after a zero byte still counts";
}

TEST(LaunchFileTest, ExeTypeIsVbOnlyForExactlyVb) {
    for (const auto& [text, vb] : std::vector<std::pair<std::string, bool>>{
             {"ET=VB\n", true}, {"ET=vb\n", false}, {"ET=VBX\n", false}, {"ET=VB \n", false}}) {
        EXPECT_EQ(Parse(text).vbProgram, vb) << text;
    }
    EXPECT_TRUE(Parse("ET=VB\nET=EXE\n").vbProgram) << "other values only fail to set it";
}

TEST(LaunchFileTest, LongLinesGoOnAsTheNextLine) {
    // 255 characters a line: a value running past that is cut there, and the
    // rest of the line is read as a line of its own.
    const std::string value(251, 'v');
    LaunchValues values = Parse("KEY=" + value + "GM=TAIL\nGH=host\n");
    EXPECT_EQ(values.key, value);
    EXPECT_EQ(values.game, "TAIL");
    EXPECT_EQ(values.gameHost, "host");

    // A line of exactly 255 characters keeps its line feed for the next read,
    // which is an empty line.
    const std::string fits(250, 'w');
    values = Parse("KEY=" + fits + "X\nGH=next\n");
    EXPECT_EQ(values.key, fits + "X");
    EXPECT_EQ(values.gameHost, "next");
}

TEST(LaunchFileTest, TheFileReadsAsItsText) {
    test::TempDir dir;
    const std::string text =
        "gm=VTII\r\nky=" + std::string(300, 'k') + "=x\ngh=a=b\n" + std::string("gp=1\0\n", 6) + "up=9\n";
    test::WriteFile(dir / "launch.vt2", text);
    LaunchValues fromFile;
    ASSERT_TRUE(ReadLaunchFile(dir / "launch.vt2", &fromFile));
    const LaunchValues fromText = Parse(text);
    EXPECT_EQ(fromFile.game, "VTII");
    EXPECT_EQ(fromFile.key, fromText.key);
    EXPECT_EQ(fromFile.key.size(), 252u);
    EXPECT_EQ(fromFile.gameHost, "a");
    EXPECT_EQ(fromFile.gamePort, "1");
    EXPECT_EQ(fromFile.updatePort, "9");

    LaunchValues none;
    EXPECT_FALSE(ReadLaunchFile(dir / "missing.vt2", &none));
}

} // namespace
} // namespace vt2
