// "vidcards.dat": the truth rule, the records a file makes and what happens
// to the lines outside them, and files that are not what they should be
// (missing, a directory, huge, long lines, binary bytes).

#include "framework/Archive.h"
#include "framework/Resource.h"
#include "hub/options/GameConfig.h"
#include "hub/options/VideoCardDatabase.h"
#include "tests/support/TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vt2 {
namespace {

using ::testing::ElementsAre;

// Collects the card names in the database's order, so one ElementsAre can check both which blocks
// became cards and their file order.
std::vector<std::string> Names(const VideoCardDatabase& database) {
    std::vector<std::string> names;
    for (const VideoCard& card : database.Cards()) {
        names.push_back(card.name);
    }
    return names;
}

// Each value is checked twice: directly through VideoCardTruth, and through Parse. In the parsed
// card, one value drives the hires/lores pair, the 8-bit/16-bit pair and fog together.
TEST(VideoCardDatabaseTest, TheTruthRuleSetsBothHalvesOfATextureChoice) {
    struct Case {
        const char* value;
        bool on;
    };
    // Only the exact spellings listed as true count. "01" being false shows the rule is not a
    // numeric parse, and "TRUE x" being false shows that trailing words are not ignored.
    const Case cases[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"1", true},   {"yes", false},
                          {"2", false},   {"0", false},   {"", false},    {"01", false}, {"TRUE x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(VideoCardTruth(c.value), c.on);
        VideoCardDatabase database;
        // The separators differ on purpose: a space for the hires and fog keywords, and '=' for
        // the 8-bit one, so both forms are expected to work. The empty value still yields one
        // closed card, on the false side.
        database.Parse(std::string("NEW_CARD\nDEFAULT_HIRESTEXTURES ") + c.value +
                       "\nDISABLE_8BITTEXTURES=" + c.value + "\nDISABLE_FOG " + c.value + "\nEND_CARD\n");
        ASSERT_EQ(database.Cards().size(), 1u);
        const VideoCard& card = database.Cards()[0];
        // One keyword sets both halves of a choice. A true value gives hires on and lores off; a
        // false value gives lores on. Likewise, a true DISABLE_8BITTEXTURES disables 8-bit only,
        // and a false one disables 16-bit instead.
        EXPECT_EQ(card.defaultHires, c.on);
        EXPECT_EQ(card.defaultLores, !c.on);
        EXPECT_EQ(card.eightBitDisabled, c.on);
        EXPECT_EQ(card.sixteenBitDisabled, !c.on);
        EXPECT_EQ(card.fogDisabled, c.on);
    }
}

TEST(VideoCardDatabaseTest, RecordsAreTheBlocksFromNewCardToEndCardInFileOrder) {
    VideoCardDatabase database;
    // The input is built to hit each rule: lines before the first NEW_CARD, a "\r\n" ending that
    // must not reach the name, and a double space after NAME. It also has a stray second END_CARD,
    // a block cut off by a new NEW_CARD, and a block still open at the end.
    database.Parse("# a comment line\n"
                   "NAME Outside Any Card\n"
                   "END_CARD\n"
                   "NEW_CARD\n"
                   "NAME 3Dfx Reference Card\r\n"
                   "ENUM 0\n"
                   "DEFAULT_FOG TRUE\n"
                   "DEFAULT_DYNAMICLIGHTING 1\n"
                   "DEFAULT_SKYDOME TRUE\n"
                   "DEFAULT_FILTER TRUE\n"
                   "SOMETHING_NEW TRUE\n"
                   "default_filter FALSE\n"
                   "END_CARD\n"
                   "\n"
                   "NEW_CARD\n"
                   "NAME  Bare Card\n"
                   "ENUM=-7\n"
                   "DISABLE_DYNAMICLIGHTING TRUE\n"
                   "DISABLE_SKYDOME TRUE\n"
                   "DISABLE_FILTER 1\n"
                   "END_CARD\n"
                   "END_CARD\n"
                   "NEW_CARD\n"
                   "NAME Dropped Half Way\n"
                   "NEW_CARD\n"
                   "NAME Second Thoughts\n"
                   "ENUM 12\n"
                   "END_CARD\n"
                   "NEW_CARD\n"
                   "NAME Never Closed\n");
    EXPECT_THAT(Names(database), ElementsAre("3Dfx Reference Card", "Bare Card", "Second Thoughts"))
        << "nothing outside a block, a block dropped by the next NEW_CARD, none left open";

    // The expected card starts default-constructed, with only the keywords from the file set.
    // Comparing whole cards therefore also proves that SOMETHING_NEW and the lower-case
    // "default_filter FALSE" touched no field.
    VideoCard reference;
    reference.name = "3Dfx Reference Card";
    reference.number = 0;
    reference.defaultFog = true;
    reference.defaultDynamicLighting = true;
    reference.defaultSkyDome = true;
    reference.defaultFilter = true;
    EXPECT_EQ(database.Cards()[0], reference) << "unknown and lower-case keywords change nothing";

    // A card that names no defaults has every feature off but glow and
    // detail mapping, and neither texture choice on.
    VideoCard bare;
    bare.name = "Bare Card";
    bare.number = -7;
    bare.dynamicLightingDisabled = true;
    bare.skyDomeDisabled = true;
    bare.filterDisabled = true;
    EXPECT_EQ(database.Cards()[1], bare);
    // These two check the default-constructed `bare` itself, not the parsed card; the equality
    // above carries them over to the parsed card.
    EXPECT_FALSE(bare.defaultFog);
    EXPECT_TRUE(bare.defaultGlow && bare.defaultDetailMap);
    // The second NEW_CARD starts fresh, so "Second Thoughts" has its own ENUM 12 and nothing from
    // the dropped block.
    EXPECT_EQ(database.Cards()[2].number, 12);

    // Find returns a pointer into Cards() itself. It matches case-sensitively, and an unclosed
    // block cannot be found.
    EXPECT_EQ(database.Find("Bare Card"), &database.Cards()[1]);
    EXPECT_EQ(database.Find("bare card"), nullptr);
    EXPECT_EQ(database.Find("Never Closed"), nullptr);
}

TEST(VideoCardDatabaseTest, AFileThatCannotBeReadLoadsNothing) {
    test::TempDir dir;
    VideoCardDatabase database;
    // Parse fills the database first, so the empty checks below show that a failed Load removes
    // earlier cards rather than keeping them.
    database.Parse("NEW_CARD\nNAME Left Over\nEND_CARD\n");
    EXPECT_FALSE(database.Load(dir / "missing.dat"));
    EXPECT_TRUE(database.Cards().empty());
    EXPECT_FALSE(database.Load(dir.Path().string())) << "a directory opens but does not read";
    EXPECT_TRUE(database.Cards().empty());

    // An empty file is a success with no cards. This keeps "read nothing" distinct from "could not
    // read".
    test::WriteFile(dir / "empty.dat", std::string());
    EXPECT_TRUE(database.Load(dir / "empty.dat"));
    EXPECT_TRUE(database.Cards().empty());
}

TEST(VideoCardDatabaseTest, BadFilesKeepWhatParses) {
    test::TempDir dir;
    const std::string path = dir / "vidcards.dat";
    VideoCardDatabase database;

    // A thousand cards, the last one without its END_CARD.
    std::string many;
    // Only i < 999 gets an END_CARD, so cards 0 to 998 are closed. That gives 999 cards, the last
    // at index 998.
    for (int i = 0; i < 1000; ++i) {
        many += "NEW_CARD\nNAME Card " + std::to_string(i) + "\nENUM " + std::to_string(i) + "\n";
        many += i < 999 ? "END_CARD\n" : "";
    }
    test::WriteFile(path, many);
    ASSERT_TRUE(database.Load(path));
    ASSERT_EQ(database.Cards().size(), 999u);
    EXPECT_EQ(database.Cards()[998].name, "Card 998");
    EXPECT_EQ(database.Cards()[998].number, 998);

    // An 8 KB line: the name keeps what a line holds, and the rest of the
    // line is not read as lines of its own: the keywords that start at its
    // 256th and 511th bytes close and open nothing.
    const auto padded = [](std::string text) {
        text.resize(kGameConfigLineMax, ' ');
        return text;
    };
    std::string longLine = padded("NAME " + std::string(250, 'x')) + padded("END_CARD") + padded("NEW_CARD") +
                           padded("NAME Inside");
    // The 'y' filler brings the line to 8192 bytes. This requires the four padded pieces together
    // to be no longer than 8192.
    longLine += std::string(8192 - longLine.size(), 'y');
    test::WriteFile(path, "NEW_CARD\nENUM 3\n" + longLine + "\nEND_CARD\nNEW_CARD\nNAME Next\nEND_CARD\n");
    ASSERT_TRUE(database.Load(path));
    // The name is the 250 x's. "NAME Inside" inside the long line renames nothing, its END_CARD
    // closes nothing, and the real END_CARD after the line closes card 3.
    ASSERT_THAT(Names(database), ElementsAre(std::string(250, 'x'), "Next"));
    EXPECT_EQ(database.Cards()[0].number, 3);

    // Binary bytes: a zero byte ends its line, other bytes are text.
    std::string binary = "NEW_CARD\nNAME Zero";
    // The zero byte is appended on its own because a string literal would end there. "Zero\0Cut"
    // must give the name "Zero".
    binary += '\0';
    // "END_CARD\x01" does not close the block; the plain END_CARD after it does. The trailing
    // "\xfe" line lies outside any block and is ignored.
    binary += "Cut\nDEFAULT_FOG\xff TRUE\nDEFAULT_FILTER TRUE\nEND_CARD\x01\nEND_CARD\n\xfe\xfe\xfe\n";
    test::WriteFile(path, binary);
    ASSERT_TRUE(database.Load(path));
    ASSERT_THAT(Names(database), ElementsAre("Zero"));
    EXPECT_FALSE(database.Cards()[0].defaultFog) << "a keyword with a stray byte is another keyword";
    EXPECT_TRUE(database.Cards()[0].defaultFilter);
}

TEST(VideoCardDatabaseTest, AmongTheResourcesThePlayersOwnFileComesBeforeTheShippedOne) {
    // Resources are initialised again before each phase. The later phases expect only the
    // directories and archives they register themselves.
    ASSERT_TRUE(InitResources(2, 2));
    test::TempDir own, shipped;
    test::WriteFile(shipped / "vidcards.dat", std::string("NEW_CARD\nNAME Shipped\nEND_CARD\n"));
    ASSERT_GE(AddDirectory(shipped.Path().string()), 0);
    VideoCardDatabase database;
    // With no argument, LoadResource looks up "vidcards.dat" among the registered directories.
    ASSERT_TRUE(database.LoadResource());
    EXPECT_THAT(Names(database), ElementsAre("Shipped"));

    // Registered first, the player's directory wins.
    ASSERT_TRUE(InitResources(2, 2));
    test::WriteFile(own / "vidcards.dat", std::string("NEW_CARD\nNAME Own\nEND_CARD\n"));
    ASSERT_GE(AddDirectory(own.Path().string()), 0);
    ASSERT_GE(AddDirectory(shipped.Path().string()), 0);
    ASSERT_TRUE(database.LoadResource());
    EXPECT_THAT(Names(database), ElementsAre("Own"));
    // A name that no resource has fails, and it also leaves the database empty, removing the "Own"
    // card loaded just before.
    EXPECT_FALSE(database.LoadResource("nosuch.dat"));
    EXPECT_TRUE(database.Cards().empty());

    // An archive member is read to its end and no further, even without a
    // last line feed: the next member's lines are not cards.
    ASSERT_TRUE(InitResources(2, 2));
    std::vector<ArchiveInput> members(2);
    members[0].longName = "vidcards.dat";
    // The first member has no final line feed, and the second starts with one. If reading ran past
    // the first member, the combined text would form a complete "Beyond" card.
    const std::string first = "NEW_CARD\nNAME In Archive\nEND_CARD";
    members[0].bytes.assign(first.begin(), first.end());
    members[1].longName = "zz.txt";
    const std::string second = "\nNEW_CARD\nNAME Beyond\nEND_CARD\n";
    members[1].bytes.assign(second.begin(), second.end());
    std::string error;
    ASSERT_TRUE(WriteArchive(own / "cards.slb", std::move(members), &error)) << error;
    // In this phase no directory is added, so the card can only come from the opened archive.
    ASSERT_GE(OpenArchive(own / "cards.slb"), 0);
    ASSERT_TRUE(database.LoadResource());
    EXPECT_THAT(Names(database), ElementsAre("In Archive"));
    // Because it is reached only if every ASSERT above passed, a failing phase skips this
    // shutdown.
    ShutdownResources();
}

TEST(VideoCardDatabaseTest, TheShippedDatabaseIsWhole) {
    VideoCardDatabase database;
    const std::string path = std::string(VT2_DATA_DIR) + "/vidcards.dat";
    ASSERT_TRUE(database.Load(path));
    const std::vector<uint8_t> bytes = test::ReadFile(path);
    const std::string text(bytes.begin(), bytes.end());
    size_t blocks = 0;
    // Counts the "\nNEW_CARD\n" sequences. A block on the file's first line (no line feed before
    // it) or one written with "\r\n" would not be counted.
    for (size_t at = text.find("\nNEW_CARD\n"); at != std::string::npos;
         at = text.find("\nNEW_CARD\n", at + 1)) {
        ++blocks;
    }
    // The parser keeps only closed blocks, so matching the count of openings means every block in
    // the shipped file is closed.
    EXPECT_EQ(database.Cards().size(), blocks) << "every card closed";
    EXPECT_GE(database.Cards().size(), 5u);
    ASSERT_NE(database.Find(kReferenceCardName), nullptr);
    std::set<std::string> names;
    std::set<int32_t> numbers;
    for (const VideoCard& card : database.Cards()) {
        SCOPED_TRACE(card.name);
        EXPECT_TRUE(names.insert(card.name).second) << "names are unique";
        EXPECT_TRUE(numbers.insert(card.number).second) << "numbers are unique";
        EXPECT_GE(card.number, 0);
        // Each card says what it wants of both texture choices.
        EXPECT_NE(card.defaultHires, card.defaultLores);
        EXPECT_NE(card.default8Bit, card.default16Bit);
        // A card may not default to a feature it also disables.
        EXPECT_FALSE(card.defaultHires && card.hiresDisabled) << "no default the card greys out";
        EXPECT_FALSE(card.defaultLores && card.loresDisabled);
        EXPECT_FALSE(card.default8Bit && card.eightBitDisabled);
        EXPECT_FALSE(card.default16Bit && card.sixteenBitDisabled);
        EXPECT_FALSE(card.defaultFog && card.fogDisabled);
        EXPECT_FALSE(card.defaultDynamicLighting && card.dynamicLightingDisabled);
        EXPECT_FALSE(card.defaultSkyDome && card.skyDomeDisabled);
        EXPECT_FALSE(card.defaultFilter && card.filterDisabled);
    }
}

} // namespace
} // namespace vt2
