// Level and shot files, the level and shot indexes, and the per-mode look-ups of a step.
#include <gtest/gtest.h>

#include "game/config/CameraConfig.h"
#include "game/config/Gamelevel.h"
#include "game/core/Util.h"
#include "tests/game/config/ConfigTestSupport.h"

// Checks how level and shot files are read, written and indexed, and how a step's settings are
// looked up by mode. Text goes through the JSON readers first, where a failure returns false and
// names the offending field. The index tests then place files in a scratch folder, and the first
// index call scans and caches them. An unreadable level or shot is left out alone, whereas an
// ambiguous level name empties the whole level index. The folder therefore has to be filled before
// the first index call.
TEST(Gamelevel, LevelNumberFromAssetName) {
    struct Case {
        const char* name;
        // Digits are joined wherever they stand, so "L1v2" gives 12, and leading zeros drop out,
        // so "Level007" gives 7. An empty result covers names without digits and numbers above
        // 2147483647, the largest int32_t.
        std::optional<int32_t> number;
    } cases[] = {{"Level12", 12},     {"Level007", 7},        {"Level0", 0},   {"7", 7},
                 {"L1v2", 12},        {"关卡3", 3},           {"Level", {}},   {"", {}},
                 {"Level2147483647", 2147483647}, {"Level2147483648", {}}, {"Level99999999999", {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Gamelevel::LevelNumber(c.name), c.number);
    }
}

// Writes a level with two different kinds of step to text and reads it back. The values are set
// away from their defaults, for instance 80 where the default condition is 75, so a field lost on
// the way shows up.
TEST(Gamelevel, FileRoundTripKeepsProcedureNamesAndSteps) {
    Gamelevel level;
    level.modelKind = 2;
    level.doneEvent = true;
    level.unlockKind = 1;
    level.unlockPro = 60;
    LevelConfig tattoo;
    tattoo.GameModeString = EGameLevelModeString::纹身;
    tattoo.tattooConfig.partType = EPartType::Face;
    tattoo.tattooConfig.Tattoo.path = "Texture/Mask/X.png";
    tattoo.tattooConfig.meetCondition = 80;
    tattoo.tattooConfig.Pixel.list = {{0, 1}, {1, 0}};
    tattoo.tattooConfig.Pixel.count = 2;
    LevelConfig shave;
    shave.GameModeString = EGameLevelModeString::刮腋毛;
    shave.shaveArmpitsConfig.leftOrRight = 0;
    shave.shaveArmpitsConfig.bonePos = {0.5f, -0.25f, 1.0f};
    level.Config = {tattoo, shave};

    const std::string text = Gamelevel::ToJsonText(level);
    EXPECT_NE(text.find("\"GameModeString\": \"纹身\""), std::string::npos) << text;
    // Pixel points are written on one line each with this exact spacing, so a change of the
    // writer's layout breaks this check.
    EXPECT_NE(text.find(R"({"x": 0, "y": 1})"), std::string::npos) << text;
    EXPECT_EQ(text.find("wrinkleConfig"), std::string::npos) << "only the step's own record is written";

    // Reading into a fresh level means that the values compared below can only come from the text
    // or from the defaults.
    Gamelevel back;
    std::string error;
    ASSERT_TRUE(Gamelevel::FromJsonText(text, back, &error)) << error;
    EXPECT_EQ(back.modelKind, 2);
    EXPECT_TRUE(back.doneEvent);
    EXPECT_EQ(back.unlockPro, 60);
    ASSERT_EQ(back.Config.size(), 2u);
    // The file stores the procedure name, and GameMode() derives the mode from it.
    EXPECT_EQ(back.Config[0].GameMode(), EGameLevelMode::Tattoo);
    EXPECT_EQ(back.Config[0].tattooConfig.partType, EPartType::Face);
    EXPECT_EQ(back.Config[0].tattooConfig.Tattoo.path, "Texture/Mask/X.png");
    EXPECT_EQ(back.Config[0].tattooConfig.Pixel, tattoo.tattooConfig.Pixel);
    EXPECT_EQ(back.Config[1].GameMode(), EGameLevelMode::ShaveArmpits);
    EXPECT_EQ(back.Config[1].shaveArmpitsConfig.leftOrRight, 0);
    EXPECT_EQ(back.Config[1].shaveArmpitsConfig.bonePos, glm::vec3(0.5f, -0.25f, 1.0f));
    // Records a step does not use keep their defaults.
    EXPECT_EQ(back.Config[0].wrinkleConfig.meetCondition, 75);
    EXPECT_EQ(back.Config[0].injectionConfig.errorDose, 0.3f);
}

// Each row breaks one rule of the format and expects the full path to the field, with list
// positions counted from 0. A numeric string such as "2" is not converted to an integer, and body
// part 9 is rejected while 8 passes in the other rows. The last row shows that a record the step
// does not use may be absent, but must be an object if it is there.
TEST(Gamelevel, BadFilesNameTheField) {
    struct Case {
        const char* what;
        std::string text;
        const char* field;  // must appear in the message
    } cases[] = {
        {"not JSON", "{\"modelKind\":", "not valid JSON"},
        {"missing top field", R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"Config":[]})", "'unlockPro': missing"},
        {"mistyped top field", R"({"modelKind":"zero","doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[]})",
         "'modelKind': expected an integer"},
        {"steps not a list", R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":{}})",
         "'Config': expected an array"},
        {"unknown procedure", LevelText("洗头"), "'Config[0].GameModeString': unknown procedure \"洗头\""},
        {"procedure as a number",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":1}]})",
         "'Config[0].GameModeString': expected a procedure name"},
        {"step without its record",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":"皱纹"}]})",
         "'Config[0].wrinkleConfig': missing"},
        {"record field missing",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":"纹身",)"
         R"("tattooConfig":{"partType":8,"Tattoo":{"path":""},"Pixel":{"count":0,"list":[]}}}]})",
         "'Config[0].tattooConfig.meetCondition': missing"},
        {"pixel point mistyped",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":"纹身",)"
         R"("tattooConfig":{"partType":8,"Tattoo":{"path":""},"meetCondition":75,"Pixel":{"count":1,"list":[{"x":1,"y":"2"}]}}}]})",
         "'Config[0].tattooConfig.Pixel.list[0].y': expected an integer"},
        {"body part out of range",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":"打针",)"
         R"("injectionConfig":{"partType":9,"initDose":2,"blood":{"path":""},"expectDose":1,"errorDose":0.3}}]})",
         "'Config[0].injectionConfig.partType': 9 is no body part"},
        {"record of another step mistyped",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":"刮腋毛",)"
         R"("shaveArmpitsConfig":{"path":"","bonePos":{"x":0,"y":0,"z":0},"boneRot":{"x":0,"y":0,"z":0},)"
         R"("leftOrRight":1,"partType":1,"clothMaskTex":{"path":""}},"eyeBagConfig":7}]})",
         "'Config[0].eyeBagConfig': expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Gamelevel level;
        // A marker value: the reader must not change the target until the whole text has been
        // accepted, or 99 would be lost.
        level.modelKind = 99;
        std::string error;
        EXPECT_FALSE(Gamelevel::FromJsonText(c.text, level, &error));
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
        EXPECT_EQ(level.modelKind, 99) << "a failed read leaves the level as it was";
    }
}

// Each mode reads its own record, so the three conditions get different values and a mixed-up
// record would show.
TEST(LevelConfig, PerModeLookUps) {
    LevelConfig step;
    step.tattooConfig.meetCondition = 60;
    step.wrinkleConfig.meetCondition = 70;
    step.eyeBagConfig.meetCondition = 80;
    step.tattooConfig.Pixel.count = 1;
    EXPECT_EQ(step.GetMeetConditionCount(EGameLevelMode::Tattoo), 60);
    EXPECT_EQ(step.GetMeetConditionCount(EGameLevelMode::Wrinkle), 70);
    EXPECT_EQ(step.GetMeetConditionCount(EGameLevelMode::EyeBag), 80);
    // Modes without a pixel condition fall back to 100 and have no pixel record, so callers of
    // GetCheckCount must be ready for null.
    for (EGameLevelMode other : {EGameLevelMode::Injection, EGameLevelMode::ShaveArmpits, EGameLevelMode::None}) {
        SCOPED_TRACE(static_cast<int>(other));
        EXPECT_EQ(step.GetMeetConditionCount(other), 100);
        EXPECT_EQ(step.GetCheckCount(other), nullptr);
    }
    // Addresses are compared because the look-up returns the step's own record, not a copy. The
    // pointer is valid only as long as the step is.
    EXPECT_EQ(step.GetCheckCount(EGameLevelMode::Tattoo), &step.tattooConfig.Pixel);
    EXPECT_EQ(step.GetCheckCount(EGameLevelMode::EyeBag), &step.eyeBagConfig.Pixel);
    EXPECT_EQ(InjectionConfig::allDose, 3.0f);
}

// Names are matched exactly, including case, and parsing an unknown name gives an empty optional.
TEST(GameEnums, NamesAndConversions) {
    EXPECT_EQ(EnumName(EGameLevelModeString::刮腋毛), "刮腋毛");
    EXPECT_EQ(ParseLevelModeString("眼袋"), EGameLevelModeString::眼袋);
    // The procedure names and the modes must keep the same numbers, because the conversion is
    // checked in both directions for each of them. Inserting a value in only one of the enums
    // breaks this loop.
    for (int i = 0; i < kLevelModeStringCount; ++i) {
        SCOPED_TRACE(i);
        auto asString = static_cast<EGameLevelModeString>(i);
        EXPECT_EQ(static_cast<int>(StringToEnumExtend::ToLevelMode(asString)), i);
        EXPECT_EQ(StringToEnumExtend::ToLevelString(static_cast<EGameLevelMode>(i)), asString);
    }
    EXPECT_EQ(ParseSceneType("ShaveArmpits_Right"), ESceneType::ShaveArmpits_Right);
    EXPECT_EQ(static_cast<int>(ESceneType::ShaveArmpits_Right), 16);
    EXPECT_FALSE(ParseSceneType("uihall").has_value()) << "shot names are case-sensitive";
    EXPECT_EQ(ParsePartType("RightHand"), EPartType::RightHand);
    EXPECT_FALSE(ParsePartType("face").has_value());
    // A number without a scene name gives an empty text and no failure.
    EXPECT_EQ(EnumName(static_cast<ESceneType>(17)), "");
    EXPECT_EQ(GameLayerDefine::Player, 8);
}

// The key is the number and not the position in the folder, so 0, 2 and 7 may leave gaps. The
// level keeps its file name, zeros included.
TEST(LevelDic, IndexesLevelsByTheNumberInTheirName) {
    ScratchContent content;
    content.Write("Config/Level/Level0.json", LevelText("打针", 0));
    content.Write("Config/Level/Level007.json", LevelText("纹身", 7));
    content.Write("Config/Level/Level2.json", LevelText("刮腋毛", 2));
    const auto& levels = Gamelevel::LevelDic();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_EQ(levels.at(7)->modelKind, 7);
    EXPECT_EQ(levels.at(7)->name, "Level007");
    EXPECT_EQ(levels.at(2)->Config[0].GameMode(), EGameLevelMode::ShaveArmpits);
    // Cached for the run: a file added later is not seen.
    content.Write("Config/Level/Level3.json", LevelText());
    EXPECT_EQ(Gamelevel::LevelDic().size(), 3u);
}

// Level1 and Level01 both give the number 1, and Bonus gives none. Either fault leaves the index
// empty even though Level1 itself is readable, so a wrong name cannot quietly replace a level.
TEST(LevelDic, DuplicatesAndNamesWithoutDigitsFailAndAreRetried) {
    struct Case {
        const char* what;
        const char* badFile;
        const char* message;
    } cases[] = {{"two names, one number", "Config/Level/Level01.json", "关卡编号重复"},
                 {"a name without digits", "Config/Level/Bonus.json", "关卡配置名没有数字"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, which forgets the index and gives the row its own folder.
        ScratchContent content;
        content.Write("Config/Level/Level1.json", LevelText());
        content.Write(c.badFile, LevelText());
        EXPECT_TRUE(Gamelevel::LevelDic().empty());
        EXPECT_NE(Util::LastDialogMessage().find(c.message), std::string::npos) << Util::LastDialogMessage();
        // Not cached: once the content is mended the next use builds the index.
        content.Remove(c.badFile);
        // The index is retried without a reset, but the resources cached from the folder must be
        // dropped before the removed file is gone for good.
        platform::Resources::ClearCache();
        ASSERT_EQ(Gamelevel::LevelDic().size(), 1u);
        EXPECT_TRUE(Gamelevel::LevelDic().count(1));
    }
}

// An unreadable file costs only its own entry, unlike a bad name. The index has one level, but the
// count stays at 2, so later levels keep their numbers and the wrap still covers them.
TEST(LevelDic, UnreadableLevelIsReportedAndSkipped) {
    ScratchContent content;
    content.Write("Config/Level/Level0.json", LevelText());
    content.Write("Config/Level/Level1.json", LevelText("洗头"));
    const auto& levels = Gamelevel::LevelDic();
    EXPECT_EQ(levels.size(), 1u);
    EXPECT_TRUE(levels.count(0));
    EXPECT_EQ(Gamelevel::LevelCount(), 2) << "the unreadable file keeps its number";
    const std::string& message = Util::LastDialogMessage();
    EXPECT_NE(message.find("Level1.json"), std::string::npos) << message;
    EXPECT_NE(message.find("Config[0].GameModeString"), std::string::npos) << message;
}

namespace {
// A complete shot with just the camera type and the field of view open, so a row can spoil the
// type while the other fields stay valid.
std::string ShotText(int type = 0, float fov = 60.0f) {
    return R"({"CameraType":)" + std::to_string(type) +
           R"(,"pos":{"x":1,"y":2,"z":3},"rot":{"x":10,"y":20,"z":0},"time":1.5,)"
           R"("moveCurve":{"keys":[{"time":0,"value":0,"inTangent":0,"outTangent":0}]},"isCloseSite":true,"FOV":)" +
           std::to_string(fov) + R"(,"lastPos":{"x":0,"y":0,"z":0},"LastRot":{"x":0,"y":0,"z":0}})";
}
}  // namespace

// Four files give two shots. The name decides first, and "face" matches no scene type; Table has a
// proper name, but its text lacks the position. Neither one stops the others from being indexed.
TEST(ConfigDic, IndexesShotsByTheirNameAndSkipsOthers) {
    ScratchContent content;
    content.Write("Config/Camera/Face.json", ShotText(2, 40.0f));
    content.Write("Config/Camera/UIHall.json", ShotText());
    content.Write("Config/Camera/face.json", ShotText());  // no shot: case-sensitive
    content.Write("Config/Camera/Table.json", R"({"CameraType":0})");
    const auto& shots = CameraConfig::ConfigDic();
    ASSERT_EQ(shots.size(), 2u);
    const CameraConfig& face = *shots.at(ESceneType::Face);
    EXPECT_EQ(face.CameraType, ECameraType::Cut);
    EXPECT_EQ(face.FOV, 40.0f);
    EXPECT_EQ(face.pos, glm::vec3(1, 2, 3));
    EXPECT_TRUE(face.isCloseSite);
    EXPECT_EQ(face.moveCurve.keys.size(), 1u);
    EXPECT_FALSE(shots.count(ESceneType::Table)) << "a malformed shot is left out";
}

// Reading stops at the first bad field. The third row also lacks the rotation and everything after
// it, yet the message names pos.z, with the path leading into the nested object.
TEST(CameraConfig, BadShotNamesTheField) {
    struct Case {
        std::string text;
        const char* field;
    } cases[] = {{R"({"CameraType":0})", "'pos': missing"},
                 {ShotText(5), "'CameraType': 5 is no camera type"},
                 {R"({"CameraType":0,"pos":{"x":1,"y":2}})", "'pos.z': missing"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        CameraConfig shot;
        std::string error;
        EXPECT_FALSE(CameraConfig::FromJsonText(c.text, shot, &error));
        EXPECT_NE(error.find(c.field), std::string::npos) << error;
    }
}
