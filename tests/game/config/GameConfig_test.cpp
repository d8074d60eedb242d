// The game configuration: level counters in the store, named positions, face settings.
#include <gtest/gtest.h>

#include "game/config/GameConfig.h"
#include "game/core/Util.h"
#include "platform/prefs/Prefs.h"
#include "tests/game/config/ConfigTestSupport.h"

using platform::Prefs;

// Checks the level and game counters against the preference store, and the positions, face
// settings and load errors against the configuration object. GoogleTest builds a new fixture for
// each test, so the scratch folder and the configuration start fresh, and SetUp then empties the
// store that outlives them. Tests that need levels write the files first, then set an index and
// compare the stored number with the one read back.
class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ClearStore(); }
    // Call this before the first use of the level index, which is cached once built; files written
    // later would not count towards the wrap.
    void WithLevels(int n) {
        for (int i = 0; i < n; ++i) content.Write("Config/Level/Level" + std::to_string(i) + ".json", LevelText());
    }
    ScratchContent content;
    GameConfig config;
};

TEST_F(GameConfigTest, EmptyStoreReadsZero) {
    EXPECT_EQ(config.CurrentIndex(), 0);
    EXPECT_EQ(config.GameCount(), 0);
    EXPECT_FALSE(Prefs::HasKey("CurrentTaskIndex")) << "reading writes nothing";
    EXPECT_FALSE(Prefs::HasKey("AllGameCount"));
}

// With three levels, 7 is stored as 7 % 3 = 1 and 3 as 0. C++ remainder keeps the sign, so -1
// stays -1.
TEST_F(GameConfigTest, CurrentIndexWrapsOverTheLevels) {
    WithLevels(3);
    struct Case {
        int set, stored;
    } cases[] = {{0, 0}, {2, 2}, {3, 0}, {7, 1}, {-1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        config.CurrentIndex(c.set);
        // The odd default shows up if the setter wrote no key at all.
        EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex", 12345), c.stored);
        EXPECT_EQ(config.CurrentIndex(), c.stored);
    }
}

// A level count of zero has to bypass the remainder, since an integer division by zero is
// undefined.
TEST_F(GameConfigTest, NoLevelsMeansNoWrap) {
    config.CurrentIndex(9);
    EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), 9);
}

// Reading and storing use different sources here: 3 + 1 is stored as 4, and later 4 + 1 wraps over
// five levels to 0.
TEST_F(GameConfigTest, TestModeReadsLevelIndexButStillStores) {
    WithLevels(5);
    Prefs::SetInt("CurrentTaskIndex", 1);
    config.test = true;
    config.levelIndex = 3;
    EXPECT_EQ(config.CurrentIndex(), 3);
    config.CurrentIndex(config.CurrentIndex() + 1);  // a level is done
    EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), 4);
    EXPECT_EQ(config.CurrentIndex(), 3) << "test mode keeps reading levelIndex";
    config.levelIndex = 4;
    config.CurrentIndex(config.CurrentIndex() + 1);
    EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), 0);
}

TEST_F(GameConfigTest, GameCountIsStoredPlainly) {
    config.GameCount(41);
    EXPECT_EQ(Prefs::GetInt("AllGameCount"), 41);
    EXPECT_EQ(config.GameCount(), 41);
}

TEST_F(GameConfigTest, PlayerDicByNameAndDuplicatesFail) {
    config.PlayerList = {{"InitPos", {1, 0, 2}, {0, 90, 0}}, {"Chair", {0, 0, -3}, {0, 180, 0}}};
    const auto& dic = config.PlayerDic();
    ASSERT_EQ(dic.size(), 2u);
    EXPECT_EQ(dic.at("Chair").rat, glm::vec3(0, 180, 0));

    GameConfig twice;
    twice.PlayerList = {{"Chair", {}, {}}, {"Chair", {1, 1, 1}, {}}};
    // One repeated name empties the whole index instead of keeping the first entry.
    EXPECT_TRUE(twice.PlayerDic().empty());
    EXPECT_NE(Util::LastDialogMessage().find("Chair"), std::string::npos);
    twice.PlayerList.pop_back();
    EXPECT_EQ(twice.PlayerDic().size(), 1u) << "a failed index is built again on the next use";
}

TEST_F(GameConfigTest, FaceAnimDataByMode) {
    // The mode's number is the position in the list, so the list must reach index 3 for EyeBag.
    config.FaceAnimList.resize(5);
    config.FaceAnimList[3].LR_Wight = 0.5f;
    ASSERT_NE(config.GetFaceAnimData(EGameLevelMode::EyeBag), nullptr);
    EXPECT_EQ(config.GetFaceAnimData(EGameLevelMode::EyeBag)->LR_Wight, 0.5f);
    EXPECT_EQ(config.GetFaceAnimData(EGameLevelMode::None), nullptr);
    FaceAnimData fresh;
    EXPECT_TRUE(fresh.IsLookCam);
    EXPECT_TRUE(fresh.IsTrunHead);
    EXPECT_FALSE(fresh.IsCanCloseEye);
    EXPECT_EQ(fresh.UD_Wight, 0.03f);
}

TEST_F(GameConfigTest, MalformedAssetIsReportedWithItsField) {
    content.Write("Config/GameConfig.json", R"({"test":false,"levelIndex":"x"})");
    std::string error;
    EXPECT_EQ(GameConfig::Load(GameConfig::kAssetPath, &error), nullptr);
    EXPECT_NE(error.find("GameConfig.json"), std::string::npos) << error;
    EXPECT_NE(error.find("'levelIndex'"), std::string::npos) << error;
    content.Remove("Config/GameConfig.json");
    // Without this the second load could be answered from the cache instead of noticing the
    // removed file.
    platform::Resources::ClearCache();
    EXPECT_EQ(GameConfig::Load(GameConfig::kAssetPath, &error), nullptr);
    EXPECT_NE(error.find("not found"), std::string::npos) << error;
}
