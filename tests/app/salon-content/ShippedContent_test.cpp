// The shipped content: pixel lists in step with their masks, and everything the game reads present.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "app/salon-content/ContentGenerator.h"
#include "app/salon-content/PixelSync.h"
#include "game/config/CameraConfig.h"
#include "game/config/GameConfig.h"
#include "game/config/Gamelevel.h"
#include "platform/model/GltfReader.h"
#include "platform/render/Mesh.h"
#include "platform/render/PngCodec.h"
#include "platform/render/Texture2D.h"
#include "platform/resources/Resources.h"

namespace {
// An empty variable is treated like a missing one, and the compiled-in source folder is used.
std::string ShippedContent() {
    const char* dir = std::getenv("SALON_TEST_CONTENT");
    return dir && *dir ? dir : SALON_SOURCE_CONTENT;
}

// Prepares the process-wide state the game's loaders work on. The content root, the cache and the
// level and camera tables are reached through static calls and outlive a single test, so each test
// resets them in order not to see what an earlier one loaded.
class ShippedContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = ShippedContent();
        ASSERT_FALSE(root.empty()) << "SALON_TEST_CONTENT is not set";
        platform::Resources::SetContentRoot(root);
        platform::Resources::ClearCache();
        // Textures in these tests are fetched through the resource system, which needs the PNG
        // loader registered before the first one is requested.
        platform::RegisterPngLoader();
        Gamelevel::ResetLevelDic();
        CameraConfig::ResetConfigDic();
    }
    std::string root;
};
}  // namespace

TEST_F(ShippedContentTest, PixelListsMatchTheirMasks) {
    // Runs on the real content folder, so check mode is essential: it only reports, and the last
    // expectation confirms that no level was written.
    const PixelSyncResult result = SyncPixelLists(root, /*check=*/true);
    for (const std::string& e : result.errors) ADD_FAILURE() << e;
    for (const std::string& d : result.differences) ADD_FAILURE() << d << " (run: salon-content pixels)";
    // Lower bounds on levels and paint steps keep the test from passing on a folder where nothing
    // was compared.
    EXPECT_GE(result.levels, 5);
    EXPECT_GT(result.paintSteps, 0);
    EXPECT_EQ(result.written, 0);
}

TEST_F(ShippedContentTest, LevelsCoverEveryProcedureOnItsParts) {
    const auto& levels = Gamelevel::LevelDic();
    ASSERT_GE(levels.size(), 5u);
    int expected = 0;
    // Each key must equal a running counter, so a gap, a start at 1 or an unsorted walk fails:
    // keys 0, 1, 3 stop matching at the third, where 2 is expected.
    for (const auto& [number, level] : levels) EXPECT_EQ(number, expected++) << "levels are numbered 0 to n-1";

    // Collected over all levels together: a required pair may turn up in any one of them, and no
    // single level has to contain them all.
    std::set<std::pair<EGameLevelMode, EPartType>> seen;
    std::set<std::vector<EGameLevelMode>> orders;
    for (const auto& [number, level] : levels) {
        SCOPED_TRACE(level->name);
        ASSERT_FALSE(level->Config.empty());
        std::vector<EGameLevelMode> order;
        for (const LevelConfig& step : level->Config) {
            const EGameLevelMode mode = step.GameMode();
            order.push_back(mode);
            // Each procedure keeps its part in its own configuration block, so the mode decides
            // which block is read. A mode not handled here lands in the default branch and fails.
            switch (mode) {
                case EGameLevelMode::Injection:
                    seen.insert({mode, step.injectionConfig.partType});
                    EXPECT_TRUE(step.injectionConfig.blood.Get()) << step.injectionConfig.blood.path;
                    break;
                case EGameLevelMode::Tattoo: seen.insert({mode, step.tattooConfig.partType}); break;
                case EGameLevelMode::Wrinkle: seen.insert({mode, step.wrinkleConfig.partType}); break;
                case EGameLevelMode::EyeBag: seen.insert({mode, step.eyeBagConfig.partType}); break;
                case EGameLevelMode::ShaveArmpits:
                    seen.insert({mode, step.shaveArmpitsConfig.partType});
                    EXPECT_EQ(step.shaveArmpitsConfig.leftOrRight, 1) << "the right armpit";
                    EXPECT_TRUE(step.shaveArmpitsConfig.clothMaskTex.Get());
                    break;
                default: ADD_FAILURE() << "a step without a procedure";
            }
            // Null means that the step has no pixel list to fill, and then the threshold and mask
            // checks do not apply.
            if (const PixelList* pixels = step.GetCheckCount(mode)) {
                EXPECT_GT(pixels->count, 0) << "an empty list can never complete";
                EXPECT_LT(step.GetMeetConditionCount(mode), 100) << "a threshold of 100 can never be exceeded";
                EXPECT_TRUE(step.GetMaskTexture(mode)->Get());
            }
        }
        orders.insert(order);
    }
    const std::set<std::pair<EGameLevelMode, EPartType>> required = {
        {EGameLevelMode::Tattoo, EPartType::RightHand}, {EGameLevelMode::Tattoo, EPartType::Face},
        {EGameLevelMode::Wrinkle, EPartType::Face},     {EGameLevelMode::EyeBag, EPartType::Face},
        {EGameLevelMode::Injection, EPartType::RightHand}, {EGameLevelMode::ShaveArmpits, EPartType::TopClothing}};
    // Tests for a subset: pairs beyond the required ones are allowed.
    for (const auto& r : required) EXPECT_TRUE(seen.count(r)) << static_cast<int>(r.first) << "/" << static_cast<int>(r.second);
    // The set drops repeated orders, so five levels of which two share an order would give 4
    // against 5.
    EXPECT_EQ(orders.size(), levels.size()) << "every level plays its procedures in an order of its own";
}

TEST_F(ShippedContentTest, AllSeventeenShots) {
    const auto& shots = CameraConfig::ConfigDic();
    // Equal size together with the lookup of every value below proves that the table has each shot
    // and nothing else.
    EXPECT_EQ(shots.size(), static_cast<size_t>(kSceneTypeCount));
    for (int i = 0; i < kSceneTypeCount; ++i) {
        SCOPED_TRACE(std::string(EnumName(static_cast<ESceneType>(i))));
        auto it = shots.find(static_cast<ESceneType>(i));
        // Has to be an ASSERT, since the lines after it dereference the iterator.
        ASSERT_NE(it, shots.end());
        EXPECT_GT(it->second->FOV, 0.0f);
        EXPECT_GT(it->second->time, 0.0f);
    }
}

TEST_F(ShippedContentTest, GameConfigurationIsComplete) {
    std::string error;
    auto config = GameConfig::Load(GameConfig::kAssetPath, &error);
    ASSERT_TRUE(config) << error;
    // The shipped configuration must have its test flag off.
    EXPECT_FALSE(config->test);
    const auto& places = config->PlayerDic();
    EXPECT_TRUE(places.count("InitPos"));
    EXPECT_TRUE(places.count("Chair"));
    EXPECT_EQ(config->FaceAnimList.size(), 5u) << "one face record per procedure";
    ASSERT_EQ(config->ModeIcon.size(), 5u) << "one step icon per procedure";
    for (const TextureRef& icon : config->ModeIcon) EXPECT_TRUE(icon.Get()) << icon.path;
    // Pointers are listed so that the loop looks at the configuration's own references without
    // copying them.
    for (const TextureRef* hint : {&config->Face_Wrinkle, &config->Face_EyeBag, &config->RightHand_Injection,
                                   &config->RightHand_Tattoo})
        EXPECT_TRUE(hint->Get()) << hint->path;
    EXPECT_TRUE(config->roleOutline);
}

TEST_F(ShippedContentTest, BloodSpotsAreExactlyTheBloodColour) {
    auto config = GameConfig::Load();
    ASSERT_TRUE(config);
    // Ties the colour in the configuration to the constant the generator header declares. The
    // pixels below are then compared with the configuration's value, so all three have to agree.
    EXPECT_EQ(config->BloodColor, kBloodSpotColor.ToColor());
    const auto& levels = Gamelevel::LevelDic();
    int masks = 0;
    for (const auto& [number, level] : levels) {
        for (const LevelConfig& step : level->Config) {
            if (step.GameMode() != EGameLevelMode::Injection) continue;
            auto blood = step.injectionConfig.blood.Get();
            ASSERT_TRUE(blood) << step.injectionConfig.blood.path;
            ++masks;
            int spots = 0;
            for (int y = 0; y < blood->height(); ++y) {
                for (int x = 0; x < blood->width(); ++x) {
                    const glm::vec4 pixel = blood->GetPixel(x, y);
                    // Fully transparent pixels are background, and their colour does not matter.
                    if (pixel.a == 0.0f) continue;
                    ++spots;
                    // Compares alpha along with the colour, so a softened edge with another alpha
                    // fails as well. ASSERT stops at the first wrong pixel; otherwise a bad
                    // texture could report one failure for each of its pixels.
                    ASSERT_EQ(pixel, config->BloodColor) << blood->name << " at " << x << "," << y;
                }
            }
            // A texture that is transparent throughout would pass the loop above without a single
            // comparison.
            EXPECT_GT(spots, 0) << blood->name;
        }
    }
    EXPECT_GT(masks, 0);
}

// A single-sided surface is drawn from the side its triangles face: a triangle wound against its
// vertex normals would vanish from the screen. Both models are read as the game reads them.
TEST_F(ShippedContentTest, SingleSidedSurfacesAreWoundTowardTheirNormals) {
    int singleSided = 0;
    for (const char* file : {"Role/Role0.glb", "Room/Room0.glb"}) {
        SCOPED_TRACE(file);
        std::string error;
        const auto model = platform::LoadGltfModel(root + "/" + file, &error);
        ASSERT_TRUE(model) << error;
        for (const platform::ModelMesh& entry : model->meshes) {
            const platform::Mesh& mesh = *entry.mesh;
            // Normals are looked up with vertex indices below, so there has to be exactly one for
            // each vertex.
            ASSERT_EQ(mesh.normals().size(), mesh.vertices().size()) << mesh.name;
            for (size_t s = 0; s < entry.materials.size(); ++s) {
                const int m = entry.materials[s];
                // Skips slots without a material and double-sided ones, which are drawn from both
                // sides and so may be wound either way.
                if (m < 0 || model->materials[static_cast<size_t>(m)].doubleSided) continue;
                ++singleSided;
                // Material slot s belongs to submesh s, so this fetches just the triangles drawn
                // with that material.
                const std::vector<int> triangles = mesh.GetTriangles(static_cast<int>(s));
                size_t agreeing = 0, counted = 0;
                // Writing the bound as t + 2 keeps an empty list out of the loop; size() - 2 would
                // wrap around, as the type is unsigned.
                for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
                    const auto at = [&](size_t k) { return static_cast<size_t>(triangles[t + k]); };
                    const glm::vec3 a = mesh.vertices()[at(0)], b = mesh.vertices()[at(1)], c = mesh.vertices()[at(2)];
                    // The cross product points to the side from which a, b, c run
                    // counter-clockwise: (0,0,0), (1,0,0), (1,1,0) gives (0,0,1), and swapping the
                    // last two gives (0,0,-1). Its length is twice the area, hence the test for
                    // near zero that follows.
                    const glm::vec3 face = glm::cross(b - a, c - a);
                    if (glm::length(face) < 1e-12f) continue;  // degenerate: no side to face
                    ++counted;
                    // The sum need not be divided or normalized, because only the sign of the dot
                    // product is used.
                    const glm::vec3 normal = mesh.normals()[at(0)] + mesh.normals()[at(1)] + mesh.normals()[at(2)];
                    if (glm::dot(face, normal) > 0.0f) ++agreeing;
                }
                // With nothing counted, the comparison below would read 0 >= 0 and pass.
                ASSERT_GT(counted, 0u) << mesh.name;
                // Leaves room for one triangle in a hundred, as smoothed normals can tip over at
                // sharp folds: of 200 triangles 2 may disagree, 3 fail.
                EXPECT_GE(static_cast<double>(agreeing), 0.99 * static_cast<double>(counted))
                    << mesh.name << " (" << model->materials[static_cast<size_t>(m)].name << "): " << counted - agreeing << " of "
                    << counted << " triangles face away from their normals";
            }
        }
    }
    // Guards against the whole test going idle: if the materials all came back double-sided, every
    // slot would be skipped and nothing measured.
    EXPECT_GE(singleSided, 10) << "the closed surfaces are single-sided";
}
