// The configuration: the name list and JSON readers, the name draw, skins by number, the notch
// test, and the load at start through the asset loader with its fallbacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "game/ads/PluginManager.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/io/Paths.h"
#include "game/foundation/GameUtil.h"
#include "game/foundation/GameWorld.h"

namespace fs = std::filesystem;

namespace {

// Checks how the game's configuration is read and used, from raw bytes up to the loaded object.
// The first tests feed strings straight to the two readers. The fixture tests then write real
// files into a temporary folder, build a world whose paths point there, and only then ask for
// GameUtil, either through Instance, which needs frames to finish loading, or through
// CreateLoaded, which is done when it returns. What was loaded is judged by the configuration, the
// names drawn and the lines logged. The notch test needs neither files nor a world.
TEST(NameListTest, TrimmedNamesWithBlankLinesSkipped) {
    struct Case {
        std::string bytes;
        std::vector<std::string> names;
    };
    // The rows cover the three line endings (LF, CR LF and a lone CR), a UTF-8 byte order mark
    // that must not stick to the first name, and padding. The row with a zero byte passes its
    // length, 5, because a plain literal would end at that byte; the name keeps it.
    const Case cases[] = {
        {"Ann\nBob\n", {"Ann", "Bob"}},
        {"Ann\n\nBob\n", {"Ann", "Bob"}},  // a blank line after the first name ends nothing
        {"Ann\r\nBob\rCid\nDee", {"Ann", "Bob", "Cid", "Dee"}},
        {"\xEF\xBB\xBFZo\xC3\xAB\r\n", {"Zo\xC3\xAB"}},
        {" Ann \n\tBob\n", {"Ann", "Bob"}},
        {"Mary Ann  \n", {"Mary Ann"}},  // spaces inside a name are the name's
        {"Ann\r\n\r\nBob", {"Ann", "Bob"}},
        {"Ann\r\rBob", {"Ann", "Bob"}},
        {"\nAnn", {"Ann"}},
        {"   \n\t\nAnn\n \n", {"Ann"}},  // a line of spaces is no name
        {" \r\n\t \n", {}},
        {"", {}},
        {"\xEF\xBB\xBF", {}},
        {std::string("A\0B\nC", 5), {std::string("A\0B", 3), "C"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadNameList(c.bytes), c.names) << "[" << c.bytes << "]";
}

TEST(GameConfigTest, MembersMapByNameAndBadOnesKeepTheDefault) {
    GameConfigEntity fallback = GameConfigEntity::BuiltInDefaults();
    // 7 differs from the 0 given to an absent member, so the checks below can tell a fallback from
    // a missing value.
    fallback.initMedal = 7;
    std::vector<std::string> problems;
    GameConfigEntity c = GameConfigEntity::FromJson(
        R"({"testMode": true, "initMedal": 12, "aiNames": ["A"], "other": 1,
            "heroSkins": [{"unlockMedal": 0, "heroNO": "1"}, {"unlockMedal": 50, "heroNO": "2", "name": "QUEEN", "x": 3}]})",
        fallback, problems);
    // Members the reader does not know, "other" and the skin's "x", are passed over without a
    // problem being reported.
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(c.testMode);
    EXPECT_EQ(c.initMedal, 12);
    EXPECT_EQ(c.aiNames, std::vector<std::string>{"A"});
    ASSERT_EQ(c.heroSkins.size(), 2u);
    EXPECT_EQ(c.heroSkins[1].unlockMedal, 50);
    EXPECT_EQ(c.heroSkins[1].heroNO, "2");
    EXPECT_EQ(c.heroSkins[1].DisplayName(), "QUEEN");
    EXPECT_EQ(c.heroSkins[0].DisplayName(), "HERO 1") << "a skin without a name still gets a label";

    problems.clear();
    c = GameConfigEntity::FromJson(R"({})", fallback, problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(c.initMedal, 0) << "a member the file lacks is 0, not the fallback";
    EXPECT_TRUE(c.aiNames.empty());

    problems.clear();
    // Each of the three members has the wrong type: text for a number, a number for a flag, a
    // number for text. Each adds one problem, and unlike an absent member a mistyped one takes the
    // fallback's value.
    c = GameConfigEntity::FromJson(R"({"initMedal": "lots", "testMode": 1, "heroSkins": [{"heroNO": 2}]})", fallback, problems);
    EXPECT_EQ(problems.size(), 3u);
    EXPECT_EQ(c.initMedal, 7);
    EXPECT_FALSE(c.testMode);

    // These fail as a whole: nothing to parse, a cut-off document, valid JSON that is not an
    // object, and bytes that are not UTF-8. Each gives a single problem and the complete fallback,
    // with its 11 built-in names.
    for (const char* bad : {"", "   ", "{\"testMode\": tru", "[1, 2]", "\xFF\xFE{}"}) {
        problems.clear();
        c = GameConfigEntity::FromJson(bad, fallback, problems);
        EXPECT_EQ(problems.size(), 1u) << bad;
        EXPECT_EQ(c.initMedal, 7) << bad;
        EXPECT_EQ(c.aiNames.size(), 11u) << bad;
    }
}

// Gives each test its own folder, with the player's writable folder and the cache inside it. A
// test writes its files first, then calls makeWorld, then asks for GameUtil.
struct UtilFixture : ::testing::Test {
    fs::path shipped, player;
    std::unique_ptr<engine::World> world;
    void SetUp() override {
        // mkdtemp writes the unique name over the X's, so this has to be a modifiable array and
        // not a pointer to a literal.
        char a[] = "/tmp/suitstorm-cfg-XXXXXX";
        shipped = mkdtemp(a);
        player = shipped / "player";
        fs::create_directories(player);
    }
    void TearDown() override {
        // The world goes first, while the folders its paths point to still exist. Removing the
        // shipped folder then takes the player's folder and the cache with it.
        world.reset();
        GameWorld::set(nullptr);
        fs::remove_all(shipped);
    }
    void write(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }
    void makeWorld() {
        world = std::make_unique<engine::World>(engine::World::Options{3, true});
        auto& paths = world->service<engine::Paths>();
        paths.setShippedDataDir(shipped.string());
        paths.setWritableDataDir(player.string());
        paths.setCacheDir((shipped / "cache").string());
        // GameUtil is reached without a world argument, so the world is published here, after its
        // paths are set.
        GameWorld::set(world.get());
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->step(1.f / 60.f);
    }
};

TEST_F(UtilFixture, NamesAreBuiltInUntilTheFilesArriveThenFromTheList) {
    write(shipped / "GameConfig.json", R"({"initMedal": 5, "heroSkins": [{"unlockMedal": 0, "heroNO": "1"}]})");
    write(shipped / "aiNames.txt", "Ann\nBob\nCid\n");
    makeWorld();
    GameUtil& util = GameUtil::Instance();
    // Instance returns before the files are in. Until frames have been stepped, a draw has to come
    // from the built-in names.
    EXPECT_FALSE(util.IsLoaded());
    const std::vector<std::string> defaults = GameConfigEntity::BuiltInDefaults().aiNames;
    const std::set<std::string> builtIn(defaults.begin(), defaults.end());
    EXPECT_EQ(builtIn.size(), 11u);
    EXPECT_TRUE(builtIn.count(util.GetAINames(1).at(0)));
    frames(5);
    ASSERT_TRUE(util.IsLoaded());
    EXPECT_EQ(util.GameConfig().initMedal, 5);
    auto names = util.GetAINames(3);
    // The draw's order is random, so the names are compared as sets.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"Ann", "Bob", "Cid"}));
    ASSERT_TRUE(util.GetHeroSkinByNO("1"));
    EXPECT_FALSE(util.GetHeroSkinByNO("01")) << "numbers compare as text";
    EXPECT_FALSE(util.GetHeroSkinByNO("7"));
    ASSERT_TRUE(Supports::PluginManager::Instance());
    EXPECT_TRUE(Supports::PluginManager::Instance()->isInited()) << "the ads are set up once the configuration is in";
}

TEST_F(UtilFixture, TheWritableFolderOverridesTheShippedFile) {
    write(shipped / "aiNames.txt", "Ann\n");
    write(shipped / "GameConfig.json", R"({"initMedal": 1})");
    // The same file lies in both folders with different values, so 2 can only come from the
    // player's copy.
    write(player / "GameConfig.json", R"({"initMedal": 2})");
    makeWorld();
    GameUtil& util = GameUtil::CreateLoaded();
    ASSERT_TRUE(util.IsLoaded()) << "read before it returns";
    EXPECT_EQ(util.GameConfig().initMedal, 2);
}

TEST_F(UtilFixture, UnreadableFilesKeepTheDefaultsWithALineEachAndStillSetUpTheAds) {
    write(shipped / "GameConfig.json", "{ \"testMode\": tru");
    // The file exists but holds only blank lines. A list without a single name counts as a failed
    // read and leaves the built-in names in place.
    write(shipped / "aiNames.txt", "\n  \n\t\n");
    makeWorld();
    engine::LogCapture logs;
    GameUtil& util = GameUtil::CreateLoaded();
    EXPECT_EQ(logs.count("GameUtil: GameConfig.json"), 1);
    EXPECT_EQ(logs.count("GameUtil: aiNames.txt"), 1);
    EXPECT_EQ(util.GameConfig().aiNames.size(), 11u);
    EXPECT_TRUE(util.GameConfig().heroSkins.empty());
    int errors = 0;
    // Adds 1 for each line at error level, so an extra error about anything else would fail the
    // test too.
    for (const auto& line : logs.lines()) errors += line.level == engine::LogLevel::Error;
    EXPECT_EQ(errors, 2) << "one line per file";
}

TEST_F(UtilFixture, MissingFilesKeepTheDefaults) {
    makeWorld();
    engine::LogCapture logs;
    GameUtil::Instance();
    frames(5);
    GameUtil& util = GameUtil::Instance();
    // IsLoaded means that loading has ended, not that it succeeded: it is true here with both
    // files absent.
    EXPECT_TRUE(util.IsLoaded());
    EXPECT_TRUE(logs.contains("GameConfig.json could not be loaded"));
    EXPECT_TRUE(logs.contains("aiNames.txt could not be loaded"));
    EXPECT_EQ(util.GetAINames(3).size(), 3u);
}

TEST_F(UtilFixture, TheDrawIsDistinctAndBoundedByTheList) {
    write(shipped / "GameConfig.json", "{}");
    write(shipped / "aiNames.txt", "A\nA\nB\nC\n");
    makeWorld();
    GameUtil& util = GameUtil::CreateLoaded();
    // The list has A twice, so a draw that picked lines without comparing names could still come
    // out distinct by luck. Twenty rounds make that unlikely to go unnoticed.
    for (int round = 0; round < 20; ++round) {
        auto names = util.GetAINames(3);
        ASSERT_EQ(names.size(), 3u);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 3u);
    }
    EXPECT_EQ(util.GetAINames(0).size(), 1u) << "the first draw comes before the first test";
    engine::LogCapture logs;
    // Five distinct names can't be had from A, A, B and C. The draw has to stop at 3, and the
    // warning tells the 3 distinct names from the 4 lines read.
    auto names = util.GetAINames(5);
    EXPECT_EQ(names.size(), 3u) << "a short list gives what it has instead of drawing for ever";
    EXPECT_EQ(logs.count("asked for 5 computer names but aiNames.txt gives only 3 distinct names (4 read)"), 1);
}

// A list edited by hand: a blank line after the first name, padding, a line of spaces. Every name
// is read, and a list that is still short says what it holds.
TEST_F(UtilFixture, AHandEditedListGivesEveryNameItHolds) {
    write(shipped / "GameConfig.json", "{}");
    write(shipped / "aiNames.txt", "Ann\n\n  Bob \n   \n");
    makeWorld();
    GameUtil& util = GameUtil::CreateLoaded();
    EXPECT_EQ(util.GameConfig().aiNames, (std::vector<std::string>{"Ann", "Bob"}));
    // Capture starts after loading, so the lines gathered below come from the draw alone.
    engine::LogCapture logs;
    auto names = util.GetAINames(3);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"Ann", "Bob"}));
    std::vector<std::string> problems;
    for (const auto& line : logs.lines())
        if (line.level >= engine::LogLevel::Warning) problems.push_back(line.text);
    // Comparing the whole collection proves both the exact wording and that nothing else was
    // logged at warning level or above.
    EXPECT_EQ(problems, std::vector<std::string>{"GameUtil: asked for 3 computer names but aiNames.txt gives only 2 "
                                                 "distinct names (2 read); using those"});
}

// The answer depends on platform and shape together. On iOS 2436 / 1125 is about 2.17 and counts
// as tall, while 2208 / 1242 is about 1.78 and does not; the same tall sizes on Android or Linux
// give false. A height of 0 must also give a plain false.
TEST(NotchTest, OnlyTallIPhoneScreens) {
    struct Case {
        engine::PlatformKind platform;
        int w, h;
        bool notch;
    };
    const Case cases[] = {
        {engine::PlatformKind::IOS, 1125, 2436, true},
        {engine::PlatformKind::IOS, 1242, 2208, false},
        {engine::PlatformKind::IOS, 1080, 2340, true},
        {engine::PlatformKind::Android, 1125, 2436, false},
        {engine::PlatformKind::Linux, 1080, 2340, false},
        {engine::PlatformKind::IOS, 100, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(GameUtil::HaveNotch(c.platform, c.w, c.h), c.notch) << c.w << "x" << c.h;
}

}  // namespace
