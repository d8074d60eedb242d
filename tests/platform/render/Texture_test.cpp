// Textures, render targets, copies and read-back, including the readable-copy sequence that the
// coverage check runs once a second.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

using namespace platform;

namespace {

// A texture whose every texel is distinct, so a misplaced row or column shows.
std::shared_ptr<Texture2D> Gradient(int w, int h) {
    auto t = std::make_shared<Texture2D>(w, h);
    // Red holds x, green holds y, blue is always 7 and alpha is x + y, so a test can work out any
    // texel by hand: (7, 2) is (7, 2, 7, 9). The casts keep only the low byte, so texels stay
    // distinct only while both sides are at most 256.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel32(x, y, Color32(static_cast<uint8_t>(x), static_cast<uint8_t>(y), 7, static_cast<uint8_t>(x + y)));
    t->Apply();
    return t;
}

// The readable copy of any texture: temporary target, copy, read back with the active target
// swapped and restored.
std::shared_ptr<Texture2D> ReadableCopy(const Texture& source) {
    // The target has the source's own size, so each texel maps onto one texel. The exact byte
    // comparisons further down depend on that.
    auto temp = RenderTexture::GetTemporary(source.width(), source.height(), 0, RenderTextureFormat::Default,
                                            RenderTextureReadWrite::Linear);
    Graphics::Blit(source, temp.get());
    // ReadPixels takes its source from the active target and not from an argument, hence the swap.
    // The old target has to be fetched before SetActive replaces it.
    auto previous = RenderTexture::active();
    RenderTexture::SetActive(temp);
    auto copy = std::make_shared<Texture2D>(source.width(), source.height(), TextureFormat::RGBA32, false);
    copy->ReadPixels({0, 0, source.width(), source.height()}, 0, 0);
    copy->Apply();
    // The old target is put back before the release, so the temporary is no longer the active one
    // when it returns to the pool.
    RenderTexture::SetActive(previous);
    RenderTexture::ReleaseTemporary(temp);
    return copy;
}

class TextureTest : public ::testing::Test {
protected:
    // The pool is static and outlives a test, so it is emptied here; otherwise a target left by
    // one test could be handed out in the next.
    void TearDown() override { RenderTexture::ResetPool(); }
};

}  // namespace

TEST_F(TextureTest, ColoursRoundTripThroughBytes) {
    Texture2D t(2, 1);
    t.SetPixel(0, 0, {1, 0.5f, 0, 0.1f});
    t.SetPixel(1, 0, {2, -1, 0.25f, 1});  // out of range clamps
    // Channels are scaled by 255 and rounded to the nearest byte: 0.5 gives 127.5 and becomes 128,
    // 0.1 gives 25.5 and becomes 26.
    EXPECT_EQ(t.GetPixels32()[0], Color32(255, 128, 0, 26));
    // 2 clamps to 1 and -1 clamps to 0 before scaling; 0.25 gives 63.75 and becomes 64.
    EXPECT_EQ(t.GetPixels32()[1], Color32(255, 0, 64, 255));
    // The colour comes back from the stored byte, so alpha is 26/255, about 0.102, and not the 0.1
    // that was set.
    glm::vec4 c = t.GetPixel(0, 0);
    EXPECT_NEAR(c.a, 26 / 255.0f, 1e-6);
    // Index = x + y * width, bottom row first.
    auto g = Gradient(3, 2);
    auto px = g->GetPixels();
    ASSERT_EQ(px.size(), 6u);
    // 2 + 1 * 3 is 5, the last of the six texels: column 2 of row 1, hence red 2 and green 1.
    EXPECT_NEAR(px[2 + 1 * 3].r, 2 / 255.0f, 1e-6);
    EXPECT_NEAR(px[2 + 1 * 3].g, 1 / 255.0f, 1e-6);
}

TEST_F(TextureTest, WrapModesPlaceOutOfRangeCoordinates) {
    auto g = Gradient(4, 4);
    // Red holds the column, so the red read back names the column chosen. With width 4, Repeat
    // takes 5 to 1 and -1 to 3; Mirror reflects with the edge texel doubled, so 4 lands on 3 and
    // -1 on 0.
    struct Case {
        TextureWrapMode mode;
        int x;
        int expected;
    } cases[] = {
        {TextureWrapMode::Repeat, 5, 1}, {TextureWrapMode::Repeat, -1, 3}, {TextureWrapMode::Clamp, 9, 3},
        {TextureWrapMode::Clamp, -3, 0}, {TextureWrapMode::Mirror, 4, 3}, {TextureWrapMode::Mirror, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << static_cast<int>(c.mode) << " x " << c.x);
        g->wrapMode = c.mode;
        EXPECT_NEAR(g->GetPixel(c.x, 0).r * 255.0f, c.expected, 1e-3);
    }
}

TEST_F(TextureTest, UnreadableTextureGivesNothingButCanBeCopied) {
    auto g = Gradient(8, 8);
    // The second argument gives up the pixels for reading, as the next assertion confirms.
    g->Apply(false, true);
    ASSERT_FALSE(g->isReadable());
    // Reads of an unreadable texture fail quietly: an empty list here and a zero colour below, so
    // callers have to check isReadable to tell this from real black.
    EXPECT_TRUE(g->GetPixels().empty());
    EXPECT_EQ(g->GetPixel(3, 3), glm::vec4(0));
    auto copy = ReadableCopy(*g);
    ASSERT_TRUE(copy->isReadable());
    // Green holds the row, so texel (3, 5) must give 5. A copy with its rows flipped would give 2.
    EXPECT_NEAR(copy->GetPixel(3, 5).g * 255.0f, 5, 1e-3);
}

TEST_F(TextureTest, ListSettersRefuseWrongLength) {
    Texture2D t(2, 2);
    std::vector<glm::vec4> three(3, glm::vec4(1));
    // Three colours for four texels: the whole list is refused, so even texel 0, which the list
    // does cover, keeps its default.
    t.SetPixels(three);
    EXPECT_EQ(t.GetPixels32()[0], Color32());
    // A 2 x 2 texture of four bytes per texel needs exactly 16 bytes; 15 is one short and 16 is
    // accepted below.
    std::vector<uint8_t> bytes(15);
    EXPECT_FALSE(t.LoadRawTextureData(bytes));
    bytes.assign(16, 9);
    EXPECT_TRUE(t.LoadRawTextureData(bytes));
    EXPECT_EQ(t.GetPixels32()[3], Color32(9, 9, 9, 9));
}

TEST_F(TextureTest, ReadableCopyMatchesSourceAndRestoresActiveTarget) {
    // Unequal, odd sides expose a swapped width and height or a wrong row length. The largest
    // alpha is 36 + 18 = 54, well inside a byte.
    auto g = Gradient(37, 19);
    // A target unrelated to the copy, so finding it active afterwards proves that the helper
    // restored it.
    auto before = std::make_shared<RenderTexture>(4, 4);
    RenderTexture::SetActive(before);
    auto copy = ReadableCopy(*g);
    EXPECT_EQ(RenderTexture::active(), before);
    EXPECT_EQ(copy->GetPixels32(), g->GetPixels32());
    // Of a render target too.
    auto target = std::make_shared<RenderTexture>(37, 19);
    Graphics::Blit(*g, target.get());
    EXPECT_EQ(ReadableCopy(*target)->GetPixels32(), g->GetPixels32());
}

TEST_F(TextureTest, ReadPixelsClipsToBothImages) {
    auto g = Gradient(8, 8);
    auto target = std::make_shared<RenderTexture>(8, 8);
    Graphics::Blit(*g, target.get());
    RenderTexture::SetActive(target);
    Texture2D dest(4, 4);
    // Source runs off the target's right edge and the destination's top.
    dest.ReadPixels({6, 1, 4, 4}, 1, 2);
    EXPECT_EQ(dest.GetPixels32()[1 + 2 * 4], Color32(6, 1, 7, 7));
    EXPECT_EQ(dest.GetPixels32()[2 + 3 * 4], Color32(7, 2, 7, 9));
    EXPECT_EQ(dest.GetPixels32()[3 + 2 * 4], Color32());  // beyond the target's width
    EXPECT_EQ(dest.GetPixels32()[0], Color32());           // left of the destination offset
    // Nothing is read without an active target.
    RenderTexture::SetActive(nullptr);
    Texture2D untouched(2, 2);
    untouched.ReadPixels({0, 0, 2, 2}, 0, 0);
    EXPECT_EQ(untouched.GetPixels32()[0], Color32());
}

TEST_F(TextureTest, TemporaryPoolReusesOnlyFreeTargets) {
    auto a = RenderTexture::GetTemporary(16, 16);
    // ReleaseTemporary clears the caller's pointer, so the address has to be noted beforehand for
    // comparison.
    RenderTexture* raw = a.get();
    RenderTexture::ReleaseTemporary(a);
    EXPECT_EQ(a, nullptr);
    auto b = RenderTexture::GetTemporary(16, 16);
    EXPECT_EQ(b.get(), raw);
    // Another size is a fresh target.
    auto c = RenderTexture::GetTemporary(8, 16);
    EXPECT_NE(c.get(), raw);
    // A target somebody still holds is never handed out again.
    auto keeper = b;
    // The comparison below uses keeper because b is cleared here. keeper also holds the object
    // alive, so a new target cannot end up at the same address by chance.
    RenderTexture::ReleaseTemporary(b);
    auto d = RenderTexture::GetTemporary(16, 16);
    EXPECT_NE(d.get(), keeper.get());
}

TEST_F(TextureTest, BlitResamplesToTargetSize) {
    Texture2D small(2, 2);
    small.SetPixel32(0, 0, Color32(10, 0, 0, 255));
    small.SetPixel32(1, 0, Color32(20, 0, 0, 255));
    small.SetPixel32(0, 1, Color32(30, 0, 0, 255));
    small.SetPixel32(1, 1, Color32(40, 0, 0, 255));
    // Point filtering turns each source texel into a flat 2 x 2 block, so the four corners of the
    // target hold the four source values exactly, with no blending.
    small.filterMode = FilterMode::Point;
    RenderTexture big(4, 4);
    Graphics::Blit(small, &big);
    const Color32* px = big.RawPixels();
    EXPECT_EQ(px[0].r, 10);
    EXPECT_EQ(px[3].r, 20);
    EXPECT_EQ(px[3 * 4].r, 30);
    EXPECT_EQ(px[15].r, 40);
    // The count must rise even though the second copy writes the same pixels: it marks writes, not
    // differences.
    uint64_t before = big.updateCount();
    Graphics::Blit(small, &big);
    EXPECT_GT(big.updateCount(), before);
    Texture2D other(3, 3);
    // Unlike Blit, CopyTexture does not resample: 2 x 2 into 3 x 3 is refused with false.
    EXPECT_FALSE(Graphics::CopyTexture(small, other));
}

TEST_F(TextureTest, ReleasedTargetReadsEmptyUntilCreated) {
    RenderTexture t(2, 2);
    // Filling with ones first gives Release something to wipe.
    t.Clear({1, 1, 1, 1});
    t.Release();
    EXPECT_FALSE(t.IsCreated());
    // RawPixels may still be indexed after Release; it shows default texels.
    EXPECT_EQ(t.RawPixels()[0], Color32());
    EXPECT_TRUE(t.Create());
    EXPECT_TRUE(t.IsCreated());
}

TEST_F(TextureTest, BilinearSamplingBetweenTexelCentres) {
    Texture2D t(2, 1);
    // Clamp matters for the read at 0.0: half a texel outside the first centre, Repeat would blend
    // in the opposite edge and give 100 instead of 0.
    t.wrapMode = TextureWrapMode::Clamp;
    t.SetPixel32(0, 0, Color32(0, 0, 0, 255));
    t.SetPixel32(1, 0, Color32(200, 0, 0, 255));
    t.filterMode = FilterMode::Point;  // GetPixelBilinear filters whatever the mode
    // With two texels the centres lie at 0.25 and 0.75, so 0.5 is midway: (0 + 200) / 2 = 100.
    EXPECT_NEAR(t.GetPixelBilinear(0.5f, 0.5f).r * 255.0f, 100, 0.5);
    EXPECT_NEAR(t.GetPixelBilinear(0.25f, 0.5f).r * 255.0f, 0, 0.5);   // a texel centre
    EXPECT_NEAR(t.GetPixelBilinear(0.0f, 0.5f).r * 255.0f, 0, 0.5);    // clamped beyond it
    // 0.6 * 2 = 1.2 falls in texel 1, hence 200. Bilinear filtering would give 140 here, so the
    // value tells the two apart.
    EXPECT_NEAR(t.Sample(0.6f, 0.5f).r * 255.0f, 200, 0.5);             // point sampling
    // NaN has no texel, and converting it to an integer index is undefined in C++, so the result
    // is pinned to a zero colour.
    EXPECT_EQ(t.Sample(NAN, 0.5f), glm::vec4(0));
}

TEST_F(TextureTest, BlitWithScaleAndOffsetPicksTheSourceRegion) {
    auto g = Gradient(4, 4);
    g->filterMode = FilterMode::Point;
    RenderTexture half(2, 2);
    // The right half of the source, squeezed into the target.
    Graphics::Blit(*g, &half, {0.5f, 1}, {0.5f, 0});
    EXPECT_EQ(half.RawPixels()[0].r, 2);
    EXPECT_EQ(half.RawPixels()[1].r, 3);
    EXPECT_EQ(half.RawPixels()[2].g, 3);
}

TEST_F(TextureTest, ReinitializeChangesSizeAndClears) {
    auto g = Gradient(4, 4);
    uint64_t before = g->updateCount();
    // A zero side is refused, and the texture remains usable for the valid call that follows.
    EXPECT_FALSE(g->Reinitialize(0, 4));
    ASSERT_TRUE(g->Reinitialize(3, 2));
    EXPECT_EQ(g->width(), 3);
    // Six default colours are 3 * 2 texels: the old contents are dropped, not cropped to the new
    // size.
    EXPECT_EQ(g->GetPixels32(), std::vector<Color32>(6));
    EXPECT_GT(g->updateCount(), before);
}
