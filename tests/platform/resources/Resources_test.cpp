// Templates by path, configuration text assets of a folder, the asset loader's handles.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Engine.h"
#include "platform/resources/AssetLoader.h"
#include "platform/resources/Resources.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The registry and content root are static, so they are reset on both sides of a test:
        // here against leftovers, in TearDown to leave none.
        Resources::Reset();
        // The process id keeps test processes running at the same time out of each other's folder.
        root = fs::temp_directory_path() / ("salon-res-" + std::to_string(::getpid()));
        fs::create_directories(root / "Config/Level");
        // Each stream is a temporary that closes at the end of its statement, so the files are
        // complete before any load. Level1 is written before Level0, so sorted results cannot come
        // from creation order.
        std::ofstream(root / "Config/Level/Level1.json") << "{\"a\":1}";
        std::ofstream(root / "Config/Level/Level0.json") << "{\"a\":0}";
        std::ofstream(root / "Config/Level/notes.txt") << "ignored";
        Resources::SetContentRoot(root.string());
        // Registered with the full prefix and extension, while the tests also look it up by the
        // short form. The factory builds a new parent and child on each call.
        Resources::RegisterTemplate("Assets/Resources/UI/UIHall.prefab", [] {
            GameObject* hall = GameObject::Create("UIHall");
            GameObject::Create("Start")->transform().SetParent(&hall->transform());
            return hall;
        });
    }
    void TearDown() override {
        fs::remove_all(root);
        Resources::Reset();
    }
    // As a fixture member the engine exists before SetUp creates anything and is destroyed only
    // after TearDown.
    Engine engine;
    fs::path root;
};

TEST_F(ResourcesTest, TemplatesMatchWithOrWithoutPrefixAndExtension) {
    EXPECT_TRUE(Resources::HasTemplate("UI/UIHall"));
    GameObject* a = Resources::Instantiate("Assets/Resources/UI/UIHall.prefab");
    GameObject* b = Resources::Instantiate("UI/UIHall");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);  // a fresh tree each time
    EXPECT_NE(a->transform().Find("Start"), nullptr);
    EXPECT_EQ(Resources::Instantiate("UI/Missing"), nullptr);
}

TEST_F(ResourcesTest, AllJsonAssetsOfAFolderSortedByName) {
    auto assets = Resources::LoadAllText("Config/Level");
    // Only the two .json files count; notes.txt in the same folder is skipped.
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0]->name, "Level0");
    EXPECT_EQ(assets[1]->name, "Level1");
    EXPECT_EQ(assets[1]->text, "{\"a\":1}");
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(Resources::LoadAllText("Config/Nothing").empty());
}

TEST_F(ResourcesTest, AsyncLoadsCompleteOnALaterFrameAndReleaseWithTheirObject) {
    AssetLoader loader("salon");
    auto sync = loader.Load("UI/UIHall");
    EXPECT_TRUE(sync->isDone());
    EXPECT_NE(sync->As<Template>(), nullptr);
    // A failed load still returns a handle that can be dereferenced; failure shows as a null
    // asset.
    EXPECT_EQ(loader.Load("UI/None")->asset(), nullptr);

    int completions = 0;
    auto async = loader.LoadAsync("UI/UIHall");
    // Only a completion with an asset adds one, so a total of 1 means the callback ran with the
    // loaded template and did not repeat.
    async->OnCompleted([&](AssetHandle& h) { completions += h.asset() != nullptr; });
    EXPECT_FALSE(async->isDone());
    engine.Step();
    EXPECT_EQ(completions, 1);

    GameObject* owner = async->As<Template>()->Instantiate();
    // Counted while both the handle and its owner are alive, so the final check sees only what the
    // owner's destruction changes.
    const size_t live = loader.LiveHandles();
    loader.ReleaseWith(async, owner);
    GameObject::Destroy(owner);
    // The release is checked after a frame has run. The count must fall by exactly one, so the
    // other handles are left alone.
    engine.Step();
    EXPECT_TRUE(async->released());
    EXPECT_EQ(loader.LiveHandles(), live - 1);
}

}  // namespace
