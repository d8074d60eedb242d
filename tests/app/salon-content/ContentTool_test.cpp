// `salon-content pixels` on a scratch copy of the content: recompute, check, and bad input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/salon-content/PixelSync.h"
#include "game/config/Gamelevel.h"
#include "platform/render/PngCodec.h"
#include "platform/render/Texture2D.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own copy of the levels and textures, so tests may damage files freely
// without touching the source content. Run calls the command in this process and leaves its
// messages in out and err for the test to search.
class ContentToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* fromEnvironment = std::getenv("SALON_TEST_CONTENT");
        const fs::path shipped = fromEnvironment && *fromEnvironment ? fromEnvironment : SALON_SOURCE_CONTENT;
        root = fs::temp_directory_path() / ("salon-content-tool-test-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // The recursive copy creates its target folder but not that folder's parents, so Config
        // has to exist first.
        fs::create_directories(root / "Config");
        fs::copy(shipped / "Config" / "Level", root / "Config" / "Level", fs::copy_options::recursive);
        fs::copy(shipped / "Texture", root / "Texture", fs::copy_options::recursive);
    }
    void TearDown() override { fs::remove_all(root); }

    std::string Read(const std::string& relative) const {
        std::ifstream in(root / relative, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before the tool reads it. Existing text is replaced, and the folder must already be
    // there.
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(root / relative, std::ios::binary) << text;
    }
    // Both streams are emptied first, so after several runs in one test they hold only the
    // messages of the last one.
    int Run(bool check) {
        out.str("");
        err.str("");
        return RunPixelsCommand(root.string(), check, out, err);
    }
    // Level0's first step is a tattoo on the right hand.
    void AddInkToLevel0Mask() {
        const std::string file = (root / "Texture/Mask/Tattoo_RightHand_Rose.png").string();
        auto mask = platform::LoadPng(file);
        ASSERT_TRUE(mask);
        // An alpha of 1 out of 255 is the faintest ink there is. The test that uses this relies on
        // it being enough to enter the pixel list.
        mask->SetPixel32(0, 0, {0, 0, 0, 1});
        // A failed ASSERT returns from this helper only. The calling test carries on and then
        // fails on its own expectations too.
        ASSERT_TRUE(platform::SavePng(*mask, file));
    }

    fs::path root;
    std::ostringstream out, err;
};

}  // namespace

TEST_F(ContentToolTest, CheckPassesOnTheShippedLevels) {
    EXPECT_EQ(Run(true), 0) << err.str();
    EXPECT_NE(out.str().find("0 differing"), std::string::npos) << out.str();
}

TEST_F(ContentToolTest, ChangedMaskIsNamedThenWrittenBack) {
    // Kept to prove two things later: the check leaves the file alone, and the recompute really
    // changes it.
    const std::string before = Read("Config/Level/Level0.json");
    AddInkToLevel0Mask();
    EXPECT_EQ(Run(true), 1);
    EXPECT_NE(err.str().find("Level0.json: Config[0].tattooConfig.Pixel"), std::string::npos) << err.str();
    EXPECT_EQ(Read("Config/Level/Level0.json"), before) << "--check changes nothing";

    // Order matters from here on: the recompute has to run before the second check, which passes
    // only because the list on disk now agrees with the inked mask.
    EXPECT_EQ(Run(false), 0) << err.str();
    EXPECT_NE(Read("Config/Level/Level0.json"), before);
    EXPECT_EQ(Run(true), 0) << err.str();

    Gamelevel level;
    std::string error;
    // Reading the result through the game's own parser shows that the rewritten file is still a
    // valid level, not merely a different text.
    ASSERT_TRUE(Gamelevel::FromJsonText(Read("Config/Level/Level0.json"), level, &error)) << error;
    const PixelList& pixels = level.Config[0].tattooConfig.Pixel;
    ASSERT_FALSE(pixels.list.empty());
    EXPECT_EQ(pixels.list.front(), glm::ivec2(0, 0)) << "column 0 comes first";
    // The stored count and the list length are separate values in the JSON, so a rewrite has to
    // update both together.
    EXPECT_EQ(pixels.count, static_cast<int32_t>(pixels.list.size()));
    EXPECT_EQ(level.Config[1].injectionConfig.blood.path, "Texture/Blood/Blood_RightHand_A.png")
        << "the other steps are kept";
}

TEST_F(ContentToolTest, BadInputNamesTheFileAndTheField) {
    struct Case {
        const char* what;
        std::string level;
        // Looked for as a substring of the error output. The case with the broken PNG therefore
        // stops at "mask texture" and leaves the rest of the wording open.
        std::string message;
    } cases[] = {
        {"missing field", R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"Config":[]})", "Level9.json: field 'unlockPro': missing"},
        {"unknown procedure",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":"美甲"}]})",
         "Level9.json: field 'Config[0].GameModeString': unknown procedure"},
        {"mask that is not there",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":"眼袋",)"
         R"("eyeBagConfig":{"partType":6,"EyeBag":{"path":"Texture/Mask/Nope.png"},"meetCondition":75,"Pixel":{"count":0,"list":[]}}}]})",
         "Level9.json: field 'Config[0].eyeBagConfig.EyeBag.path': mask texture \"Texture/Mask/Nope.png\" cannot be read"},
        {"mask that is no PNG",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":"皱纹",)"
         R"("wrinkleConfig":{"partType":6,"Wrinkle":{"path":"Texture/Mask/Broken.png"},"meetCondition":75,"Pixel":{"count":0,"list":[]}}}]})",
         "Level9.json: field 'Config[0].wrinkleConfig.Wrinkle.path': mask texture"},
        {"paint step without a mask",
         R"({"modelKind":0,"doneEvent":false,"unlockKind":0,"unlockPro":0,"Config":[{"GameModeString":"纹身",)"
         R"("tattooConfig":{"partType":8,"Tattoo":{"path":""},"meetCondition":75,"Pixel":{"count":0,"list":[]}}}]})",
         "Level9.json: field 'Config[0].tattooConfig.Tattoo.path': the paint step names no mask texture"},
    };
    // This file exists but cannot be decoded, which sets its case apart from Nope.png, where there
    // is no file at all.
    Write("Texture/Mask/Broken.png", "not a png at all");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same extra level beside the valid ones, so only one bad level
        // is present at a time and one is enough to fail the whole run.
        Write("Config/Level/Level9.json", c.level);
        EXPECT_EQ(Run(true), 1);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << err.str();
        EXPECT_EQ(Run(false), 1) << "bad input fails the recompute too";
        EXPECT_EQ(Read("Config/Level/Level9.json"), c.level) << "a bad file is never rewritten";
    }
}

TEST_F(ContentToolTest, MissingLevelFolderIsReported) {
    // The rest of the scratch content stays, so the failure can come only from the absent level
    // folder.
    fs::remove_all(root / "Config" / "Level");
    EXPECT_EQ(Run(true), 1);
    EXPECT_NE(err.str().find("no level folder"), std::string::npos) << err.str();
}
