// The level-load loop: the game count, the first-game flag and the skip of single injection levels.
#include <gtest/gtest.h>

#include "game/config/GameConfig.h"
#include "game/config/GameData.h"
#include "game/config/Gamelevel.h"
#include "game/core/Util.h"
#include "platform/prefs/Prefs.h"
#include "tests/game/config/ConfigTestSupport.h"

using platform::Prefs;

// Drives the level-load loop through a callback and checks which levels it hands over and what it
// leaves in the store. The stored index picks a level, the callback receives it and answers
// whether the game is active, and an inactive answer on a single injection level moves the index
// on for another round. Unreadable levels are passed over before the callback sees them. The
// fixture records the models handed over, so a test can compare the whole path with the final
// index and game count.
class GameDataTest : public ::testing::Test {
protected:
    void SetUp() override { ClearStore(); }
    // Levels by procedure list: "打针" is a single injection, "纹身" a tattoo.
    void WithLevels(std::initializer_list<const char*> procedures) {
        int i = 0;
        for (const char* p : procedures) {
            // Files are numbered from 0 and models from 1, so {"纹身", "打针"} gives Level0 with model
            // 1 and Level1 with model 2. Write them before the first load, because the level index
            // is cached.
            content.Write("Config/Level/Level" + std::to_string(i) + ".json", LevelText(p, i + 1));
            ++i;
        }
    }
    // Loads with the game-active flag as given; returns the levels handed over by their model number,
    // which is the level number + 1 here.
    std::vector<int> Load(bool active) {
        std::vector<int> handed;
        data.LoadGameLevle(config, [&](const std::shared_ptr<Gamelevel>& level) {
            // A missing level is recorded as -1, which cannot be mistaken for a model number
            // written by WithLevels.
            handed.push_back(level ? level->modelKind : -1);
            // This answer decides whether the loop may go on: true ends it at the level just
            // handed over, false lets a single injection level be skipped.
            return active;
        });
        return handed;
    }
    // Declared first, so the content root is set before the other members are built and the folder
    // is removed after they are gone.
    ScratchContent content;
    GameConfig config;
    GameData data;
};

TEST_F(GameDataTest, FirstRunLoadsLevelZeroAndCountsOneGame) {
    WithLevels({"纹身", "打针"});
    EXPECT_EQ(Load(true), std::vector<int>{1});
    // The guide flag depends on the game count before this load, which was zero, and not on the
    // count of 1 it leaves behind.
    EXPECT_TRUE(data.isGuide);
    EXPECT_EQ(Prefs::GetInt("AllGameCount"), 1);
    ASSERT_TRUE(data.curLevel());
    EXPECT_EQ(data.curLevel()->name, "Level0");
    EXPECT_FALSE(Prefs::HasKey("CurrentTaskIndex")) << "loading does not move the index";
}

// Four games are already counted, so this load is the fifth and the guide flag is off. Stored
// index 1 selects the level with model 2.
TEST_F(GameDataTest, LaterGamesAreNoGuide) {
    WithLevels({"纹身", "纹身"});
    Prefs::SetInt("AllGameCount", 4);
    Prefs::SetInt("CurrentTaskIndex", 1);
    EXPECT_EQ(Load(true), std::vector<int>{2});
    EXPECT_FALSE(data.isGuide);
    EXPECT_EQ(Prefs::GetInt("AllGameCount"), 5);
}

// The index goes 0, 1, 2 and stops at the tattoo level. Each of the three levels handed over adds
// one game, including the two that are skipped.
TEST_F(GameDataTest, InactiveGameSkipsSingleInjectionLevelsCountingEach) {
    WithLevels({"打针", "打针", "纹身", "打针"});
    EXPECT_EQ(Load(false), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), 2);
    EXPECT_EQ(Prefs::GetInt("AllGameCount"), 3);
    EXPECT_EQ(data.curLevel()->name, "Level2");
    // An active game plays the injection level.
    Prefs::SetInt("CurrentTaskIndex", 3);
    EXPECT_EQ(Load(true), std::vector<int>{4});
}

// Starting at 1, the indexes visited are 1, 2, 0 and 1 again, which gives models 2, 3, 1, 2. The
// starting level is handed over twice, so three levels count four games. Without the limit of one
// pass this content would loop forever.
TEST_F(GameDataTest, SkipWrapsAndStopsAfterOnePassWhenEveryLevelIsAnInjection) {
    WithLevels({"打针", "打针", "打针"});
    Prefs::SetInt("CurrentTaskIndex", 1);
    EXPECT_EQ(Load(false), (std::vector<int>{2, 3, 1, 2}));
    EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), 1) << "back where it started";
    EXPECT_EQ(Prefs::GetInt("AllGameCount"), 4);
}

// Test mode takes levelIndex as it stands, so 5 is not wrapped over the single level. The callback
// still runs once, with a null level, and the game is still counted.
TEST_F(GameDataTest, IndexWithoutALevelLeavesNoLevel) {
    WithLevels({"纹身"});
    config.test = true;
    config.levelIndex = 5;
    EXPECT_EQ(Load(false), std::vector<int>{-1});
    EXPECT_FALSE(data.curLevel());
    EXPECT_EQ(Prefs::GetInt("AllGameCount"), 1);
}

// Level0, an unreadable Level1 and Level2: the numbering of the files holds, the wrap counts all
// three, and the broken level is reported and passed over when its turn comes.
TEST_F(GameDataTest, UnreadableLevelIsPassedOverWhenItsTurnComesAndTheNumberingHolds) {
    content.Write("Config/Level/Level0.json", LevelText("纹身", 1));
    content.Write("Config/Level/Level1.json", LevelText("洗头", 2));
    content.Write("Config/Level/Level2.json", LevelText("纹身", 3));
    // The index holds the two readable levels while the count includes all three files. Wrapping
    // over the index size would turn (1 + 1) % 2 into 0, and Level2 would never be reached.
    EXPECT_EQ(Gamelevel::LevelDic().size(), 2u);
    EXPECT_EQ(Gamelevel::LevelCount(), 3);
    ASSERT_NE(Gamelevel::BrokenLevel(1), nullptr);
    EXPECT_EQ(Gamelevel::BrokenLevel(2), nullptr);

    struct Case {
        int stored;       // CurrentTaskIndex before the load
        int handed;       // model of the level loaded
        int storedAfter;  // CurrentTaskIndex after the load
    } cases[] = {{0, 1, 0}, {1, 3, 2}, {2, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ClearStore();
        Prefs::SetInt("CurrentTaskIndex", c.stored);
        // Overwrites the last dialog message, so that a mention of Level1.json below comes from
        // this load and not from the index build or an earlier row.
        Util::EditorDisplayDialog("", "", nullptr, nullptr);
        EXPECT_EQ(Load(false), std::vector<int>{c.handed});
        EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), c.storedAfter);
        EXPECT_EQ(Prefs::GetInt("AllGameCount"), 1) << "a broken level counts no game";
        // Only the row that starts on the broken level moves the index, from 1 to 2; the other
        // rows load the level they point at.
        const bool skipped = c.stored == 1;
        EXPECT_EQ(Util::LastDialogMessage().find("Level1.json") != std::string::npos, skipped)
            << Util::LastDialogMessage();
    }
    // Level2 is reached, and after it the index wraps to 0.
    Prefs::SetInt("CurrentTaskIndex", 1);
    GameData::DoneGameLevle(config);
    EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), 2);
    GameData::DoneGameLevle(config);
    EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), 0);
}

// Neither file can be used, one for its unknown procedure and one for its cut-off JSON. The index
// passes over both and returns to 0, and the callback runs just once, with a null level. The
// active flag is true here, so the pass over broken levels does not depend on it.
TEST_F(GameDataTest, OnlyUnreadableLevelsEndAfterOnePass) {
    content.Write("Config/Level/Level0.json", LevelText("洗头"));
    content.Write("Config/Level/Level1.json", "{");
    EXPECT_EQ(Load(true), std::vector<int>{-1});
    EXPECT_FALSE(data.curLevel());
    EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), 0) << "back where it started";
}

// With five levels, finishing index 4 stores (4 + 1) % 5 = 0, and the next finish stores 1.
TEST_F(GameDataTest, DoneAdvancesWithTheWrap) {
    WithLevels({"纹身", "纹身", "纹身", "纹身", "纹身"});
    Prefs::SetInt("CurrentTaskIndex", 4);
    GameData::DoneGameLevle(config);
    EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), 0);
    GameData::DoneGameLevle(config);
    EXPECT_EQ(Prefs::GetInt("CurrentTaskIndex"), 1);
}

// The kind goes into the path as a plain number, without padding.
TEST(GameDataRole, RolePathCarriesTheKind) {
    EXPECT_EQ(GameData::RolePath(0), "Assets/Resources/Role/Role0.prefab");
    EXPECT_EQ(GameData::RolePath(12), "Assets/Resources/Role/Role12.prefab");
}

#include "game/core/GameIo.h"
#include "game/core/Util.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

TEST(GameDataRole, LoadsTheModelOfItsKindWithTheGivenPose) {
    platform::Engine engine;
    GameIo::Reset();
    // Counts the template's runs, to show that one LoadRole call builds one object.
    int built = 0;
    platform::Resources::RegisterTemplate("Assets/Resources/Role/Role3.prefab", [&] {
        ++built;
        return platform::GameObject::Create("Role3");
    });
    GameData data;
    const glm::quat turn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    platform::GameObject* role = data.LoadRole(3, {1.0f, 0.0f, -2.0f}, turn, glm::vec3(1.0f));
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(role->transform().localPosition(), glm::vec3(1.0f, 0.0f, -2.0f));
    // The dot product of two unit quaternions is 1 when they are equal, which allows for rounding
    // better than comparing components.
    EXPECT_NEAR(glm::dot(role->transform().localRotation(), turn), 1.0f, 1e-5f);
    EXPECT_EQ(role->transform().localScale(), glm::vec3(1.0f));

    // No template is registered for kind 8, so the load returns null and the dialog names the path
    // it tried.
    EXPECT_EQ(data.LoadRole(8, {}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f)), nullptr);
    EXPECT_NE(Util::LastDialogMessage().find("Role8.prefab"), std::string::npos) << Util::LastDialogMessage();
    GameIo::Reset();
}
