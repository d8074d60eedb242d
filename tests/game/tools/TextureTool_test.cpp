// Texture utilities on small textures with known answers: the blend, the dominant colour, the
// read-back, the asynchronous blend, and the texture comparison of the registry.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/core/GameIo.h"
#include "game/core/Loom.h"
#include "game/core/Util.h"
#include "game/tools/TextureTool.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

namespace {

using platform::Color32;

// Builds an uncompressed texture without mips, so the texels read back are exactly those given.
// Callers pass width x height entries.
std::shared_ptr<platform::Texture2D> Texture(int width, int height, const std::vector<Color32>& texels) {
    auto texture = std::make_shared<platform::Texture2D>(width, height, platform::TextureFormat::RGBA32, false);
    texture->SetPixels32(texels);
    texture->Apply();
    return texture;
}

void ExpectColor(const glm::vec4& actual, const glm::vec4& expected, float tolerance = 1e-6f) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "channel " << i;
}

// Waits in real time, not engine time, until no Loom worker is running. After 30 s it gives up
// without failing, so a stuck worker shows in the caller's next check and does not hang the run.
void SettleWorkers() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (Loom::numThreads.load() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// K is black with alpha 0, which the texture comparison treats differently from opaque colours.
const Color32 R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255}, K{0, 0, 0, 0};

}  // namespace

TEST(TextureToolTest, ColorBlendMixesByTheBlendAlphaTimesTheFadeAndKeepsTheBaseAlpha) {
    struct Case {
        glm::vec4 base, blend;
        float fade;
        glm::vec4 expected;
    };
    // The weight is w = blend alpha x fade, and each colour channel becomes base x (1 - w) + blend
    // x w. In the first row w = 0.5, so red is 0.2 x 0.5 + 1.0 x 0.5 = 0.6; in the fourth w = 0.5
    // x 0.5 = 0.25, so white over black gives 0.75.
    const Case cases[] = {
        {{0.2f, 0.4f, 0.6f, 0.8f}, {1.0f, 0.0f, 0.0f, 0.5f}, 1.0f, {0.6f, 0.2f, 0.3f, 0.8f}},
        {{0.2f, 0.4f, 0.6f, 0.8f}, {1.0f, 0.0f, 0.0f, 0.5f}, 0.0f, {0.2f, 0.4f, 0.6f, 0.8f}},
        {{0.2f, 0.4f, 0.6f, 0.8f}, {0.0f, 1.0f, 1.0f, 1.0f}, 1.0f, {0.0f, 1.0f, 1.0f, 0.8f}},
        {{1.0f, 1.0f, 1.0f, 0.1f}, {0.0f, 0.0f, 0.0f, 0.5f}, 0.5f, {0.75f, 0.75f, 0.75f, 0.1f}},
        {{0.5f, 0.5f, 0.5f, 1.0f}, {0.9f, 0.1f, 0.3f, 0.0f}, 1.0f, {0.5f, 0.5f, 0.5f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fade);
        ExpectColor(TextureTool::ColorBlend(c.base, c.blend, c.fade), c.expected);
    }
}

// Every fourth texel is looked at; the last colour (in order of first sighting) seen more than
// once wins, with alpha 1; without a repeat, black.
TEST(TextureToolTest, ReadBrushColorFindsTheLastRepeatedColourOfEveryFourthTexel) {
    struct Case {
        const char* name;
        std::vector<Color32> visited;  // texels 0, 4, 8, 12 of a 4x4 texture
        glm::vec4 expected;
    };
    // In the second row red and green both occur twice. Green wins because it was first seen after
    // red, although red is the last texel visited.
    const Case cases[] = {
        {"two repeated", {R, G, R, G}, {0, 1, 0, 1}},
        {"order of first sighting", {R, G, G, R}, {0, 1, 0, 1}},
        {"one repeated", {B, W, R, B}, {0, 0, 1, 1}},
        {"no repeat", {R, G, B, W}, {0, 0, 0, 1}},
        {"alpha ignored in the answer", {Color32(0, 0, 255, 51), G, Color32(0, 0, 255, 51), R}, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Color32> texels(16, W);
        // The filler texels differ from one another, so a walk that starts one texel off finds no
        // repeat and answers black.
        for (size_t i = 0; i < 16; ++i)
            texels[i] = (i % 4 == 0) ? c.visited[i / 4] : Color32(static_cast<uint8_t>(i * 10), 7, 7, 255);
        ExpectColor(TextureTool::ReadBrushColor(Texture(4, 4, texels)), c.expected);
    }
}

TEST(TextureToolTest, RenderTexture2Texture2DMakesAReadableCopyAndRestoresTheActiveTarget) {
    platform::Engine engine;
    const std::vector<Color32> texels = {R, G, B, W, K, R};
    auto unreadable = Texture(3, 2, texels);
    unreadable->SetReadable(false);
    auto target = std::make_shared<platform::RenderTexture>(3, 2);
    std::copy(texels.begin(), texels.end(), target->MutableRawPixels());
    target->MarkChanged();
    // An unrelated 1x1 target is made active so that the test can tell whether the copy puts it
    // back.
    auto active = std::make_shared<platform::RenderTexture>(1, 1);
    platform::RenderTexture::SetActive(active);
    // The casts give both sources the common base type, so one loop covers an unreadable texture
    // and a render target.
    for (const std::shared_ptr<platform::Texture>& source :
         {std::static_pointer_cast<platform::Texture>(unreadable), std::static_pointer_cast<platform::Texture>(target)}) {
        std::shared_ptr<platform::Texture2D> copy = TextureTool::RenderTexture2Texture2D(source);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(copy->isReadable());
        EXPECT_EQ(copy->width(), 3);
        EXPECT_EQ(copy->height(), 2);
        // The comparison is exact and includes K, so alpha 0 must survive the copy as well.
        EXPECT_EQ(copy->GetPixels32(), texels);
        EXPECT_EQ(platform::RenderTexture::active(), active);
    }
    // The active target and the pool are static and would carry over into later tests, so they are
    // cleared while the engine still exists.
    platform::RenderTexture::SetActive(nullptr);
    platform::RenderTexture::ResetPool();
}

TEST(TextureToolTest, BlendTextureAsyncHandsTheBlendBackOnTheMainThread) {
    platform::Engine engine;
    auto base = Texture(2, 1, {Color32(0, 0, 0, 255), Color32(255, 255, 255, 128)});
    auto sub = Texture(2, 1, {Color32(255, 0, 0, 255), Color32(0, 0, 0, 0)});
    std::shared_ptr<platform::Texture2D> result;
    std::thread::id calledOn;
    TextureTool::BlendTextureAsync(base, sub, [&](std::shared_ptr<platform::Texture2D> texture) {
        result = std::move(texture);
        calledOn = std::this_thread::get_id();
    });
    // The workers finish first, then a frame lets the main thread run the callback. Five rounds
    // are the limit, so a lost callback fails the check below and does not loop for good.
    for (int i = 0; i < 5 && !result; ++i) {
        SettleWorkers();
        engine.Step();
    }
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(calledOn, std::this_thread::get_id());
    EXPECT_FALSE(result->mipChain());
    // Texel 0: red laid fully over black; texel 1: the blend has alpha 0 and changes nothing.
    EXPECT_EQ(result->GetPixels32(), (std::vector<Color32>{Color32(255, 0, 0, 255), Color32(255, 255, 255, 128)}));

    bool called = false;
    // 2x1 against 1x2 has the same number of texels but another shape, and that is enough to
    // refuse the blend.
    TextureTool::BlendTextureAsync(base, Texture(1, 2, {R, G}), [&](std::shared_ptr<platform::Texture2D>) { called = true; });
    EXPECT_EQ(Util::LastDialogMessage(), "混合贴图失败：TextureTool.BlendTexture()");
    SettleWorkers();
    // Three frames give a late callback the chance to run before the flag is checked.
    engine.RunFrames(3);
    EXPECT_FALSE(called);
}

TEST(GameIoTest, ContrastTexture2DGivesThePercentOfTheFirstTexturesColouredTexelsThatMatch) {
    struct Case {
        const char* name;
        std::vector<Color32> a, b;
        int expected;
    };
    // The result is matches x 100 / counted texels of a. In "one of three" K is skipped, red
    // matches, green and blue do not: 1 of 3 gives 33. Matching is exact, so 254 against 255 is a
    // miss. With nothing to count the answer is 100, not a division by zero.
    const Case cases[] = {
        {"identical", {R, G, B, W}, {R, G, B, W}, 100},
        {"half", {R, G, B, W}, {R, G, W, B}, 50},
        {"transparent black of a is not counted", {R, G, B, K}, {R, G, B, W}, 100},
        {"one of three", {R, G, K, B}, {R, B, K, G}, 33},
        {"one 8-bit step apart", {R, G, B, W}, {Color32(254, 0, 0, 255), G, B, W}, 75},
        {"a all transparent black", {K, K, K, K}, {R, G, B, W}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary textures live until the end of this full expression, so the raw pointers
        // stay valid during the call.
        EXPECT_EQ(GameIo::ContrastTexture2D(Texture(2, 2, c.a).get(), Texture(2, 2, c.b).get()), c.expected);
    }
    // Both sizes hold four texels, yet the differing shape gives 1, the same answer as a null
    // texture.
    EXPECT_EQ(GameIo::ContrastTexture2D(Texture(2, 2, {R, G, B, W}).get(), Texture(4, 1, {R, G, B, W}).get()), 1);
    EXPECT_EQ(GameIo::ContrastTexture2D(nullptr, Texture(1, 1, {R}).get()), 1);
}
