// The paint canvas on a unit quad: target set-up, erase and restore, the four ways to place a
// stamp, the property lookup, and baking on destroy.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/paint/PaintCanvas.h"
#include "platform/physics/RaycastHit.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"

using namespace platform;

namespace {

// Width and height of the mask in texels. A uv is turned into a texel by multiplying with 64, so
// 0.5 is texel 32 and 0.25 is texel 16.
constexpr int kSize = 64;
// Three different colour values and full alpha, so a swapped channel or a touched alpha shows in a
// comparison.
const Color32 kMask(50, 100, 150, 255);

std::shared_ptr<Mesh> UnitQuad() {
    // x and y from 0 to 1 in the object's plane z = 0; uv equals (x, y).
    auto m = std::make_shared<Mesh>();
    // Because uv equals position, expected texels can be read off a point: (0.25, 0.75) is texel
    // (16, 48).
    m->SetVertices({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    m->SetUV({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    m->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3});
    return m;
}

// Sets up one object with the quad, a renderer and a material whose _TattooTex is the mask. No
// canvas is added yet, so a test can change the object or material before the canvas reads them.
class PaintCanvasTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Mask = std::make_shared<Texture2D>(kSize, kSize);
        m_Mask->name = "TattooMask";
        std::vector<Color32> px(kSize * kSize, kMask);
        m_Mask->SetPixels32(px);
        m_Mask->Apply(false, true);  // masks live on the GPU only

        m_Object = GameObject::Create("RightHand");
        m_Object->AddComponent<MeshFilter>()->SetSharedMesh(UnitQuad());
        m_Renderer = m_Object->AddComponent<MeshRenderer>();
        auto material = std::make_shared<Material>();
        material->name = "M_RightHand";
        material->SetTexture("_TattooTex", m_Mask);
        m_Renderer->SetSharedMaterials({material});
    }

    // Configures the canvas right after adding it. Set-up waits for the first Step or the first
    // paint call, so it sees these values.
    PaintCanvas* AddCanvas(bool eraseMode = true) {
        auto* canvas = m_Object->AddComponent<PaintCanvas>();
        canvas->eraseMode = eraseMode;
        // Material 0, the property to paint, and main painting switched on.
        canvas->paintSets = {PaintSet{0, "_TattooTex", true}};
        return canvas;
    }

    // Takes the stamp's diameter in texels and turns it into a fraction of the texture: Round(16)
    // has scale 0.25 and a radius of 8 texels. With no brush texture set, the stamp is round.
    static Brush Round(float texels) {
        Brush b;
        b.scale = texels / kSize;
        return b;
    }

    // Rows follow one another, so texel (x, y) sits at x + y * width. The index is not checked; x
    // and y must lie inside the texture.
    Color32 At(const Texture& t, int x, int y) const { return t.RawPixels()[x + y * t.width()]; }
    // What the renderer's own material holds right now: the mask at first, the canvas's target
    // after set-up, the baked texture after the canvas is destroyed.
    std::shared_ptr<Texture> Bound() { return m_Renderer->materials()[0]->GetTexture("_TattooTex"); }

    Engine m_Engine;
    std::shared_ptr<Texture2D> m_Mask;
    GameObject* m_Object = nullptr;
    MeshRenderer* m_Renderer = nullptr;
};

}  // namespace

TEST_F(PaintCanvasTest, StartReplacesThePropertyWithACopyInATarget) {
    // Taken before the canvas starts, to check at the end that the material shared with other
    // renderers still holds the mask.
    auto shared = m_Renderer->sharedMaterial();
    PaintCanvas* canvas = AddCanvas();
    EXPECT_FALSE(canvas->IsInitialized());
    m_Engine.Step();
    ASSERT_TRUE(canvas->IsInitialized());
    // The cast tells a render target from the plain Texture2D that was bound before.
    auto target = std::dynamic_pointer_cast<RenderTexture>(Bound());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(canvas->GetPaintMainTexture("_TattooTex"), target);
    // Without an index the property name is enough; with one, the material must match too. An
    // unknown index or property gives null.
    EXPECT_EQ(canvas->GetPaintMainTexture("_TattooTex", 0), target);
    EXPECT_EQ(canvas->GetPaintMainTexture("_TattooTex", 1), nullptr);
    EXPECT_EQ(canvas->GetPaintMainTexture("_WrinkleTex"), nullptr);
    EXPECT_EQ(target->width(), kSize);
    EXPECT_EQ(At(*target, 10, 20), kMask);
    // The renderer's own instance is changed, never the shared material.
    EXPECT_EQ(shared->GetTexture("_TattooTex"), m_Mask);
}

TEST_F(PaintCanvasTest, FullyAppliedEraseStampClearsAlphaAndLeavesTheRest) {
    PaintCanvas* canvas = AddCanvas();
    m_Engine.Step();
    // The stamp's centre falls on texel (32, 32).
    ASSERT_TRUE(canvas->PaintUVDirect(Round(16), {0.5f, 0.5f}));
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    // Inside the round stamp (radius 8 texels around texel 32,32) the mask is cleared...
    for (auto [x, y] : {std::pair{32, 32}, {26, 32}, {32, 38}, {29, 29}}) {
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        // Up to 25 of 255, about a tenth, may remain. The points lie at most 6 texels from the
        // centre, inside the radius of 8.
        EXPECT_LE(At(*target, x, y).a, 25);
        EXPECT_EQ(At(*target, x, y).r, kMask.r);  // erase touches alpha only
    }
    // ...and outside it nothing changes.
    for (auto [x, y] : {std::pair{20, 32}, {32, 45}, {0, 0}, {24, 24}}) {
        SCOPED_TRACE(::testing::Message() << x << "," << y);
        // Texel (24, 24) lies in the stamp's 16 by 16 square but about 11 texels from its centre,
        // so it shows that the stamp is round.
        EXPECT_EQ(At(*target, x, y), kMask);
    }
}

TEST_F(PaintCanvasTest, StrengthAndStampTextureWeighTheErase) {
    PaintCanvas* canvas = AddCanvas();
    m_Engine.Step();
    Brush half = Round(16);
    half.strength = 0.5f;
    ASSERT_TRUE(canvas->PaintUVDirect(half, {0.5f, 0.5f}));
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    // Strength 0.5 takes away half of 255, leaving 127.5, which may round either way.
    EXPECT_NEAR(At(*target, 32, 32).a, 128, 1);
    // A square stamp texture whose alpha is 255 everywhere clears its corners too.
    auto square = std::make_shared<Texture2D>(4, 4);
    square->SetPixels32(std::vector<Color32>(16, Color32(255, 255, 255, 255)));
    Brush b = Round(8);
    b.brushTexture = square;
    ASSERT_TRUE(canvas->PaintUVDirect(b, {0.25f, 0.25f}));
    // Round(8) at uv 0.25 is centred on texel 16 and spans 12 to 19. Both corners are farther from
    // the centre than the round stamp's radius of 4, so clearing them proves the texture's alpha
    // sets the shape; 20 is the first texel outside.
    EXPECT_EQ(At(*target, 12, 12).a, 0);
    EXPECT_EQ(At(*target, 19, 19).a, 0);
    EXPECT_EQ(At(*target, 20, 20).a, 255);
}

TEST_F(PaintCanvasTest, RestoreBringsBackTheStartingTexture) {
    PaintCanvas* canvas = AddCanvas();
    m_Engine.Step();
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    ASSERT_TRUE(canvas->PaintUVDirect(Round(32), {0.5f, 0.5f}));
    ASSERT_LE(At(*target, 32, 32).a, 25);
    // Eraser mode is still on, so this flag must win over it: the same call now copies the
    // starting picture back.
    canvas->restore = true;
    // A diameter of 40 covers the whole erased area of 32, soft rim included.
    ASSERT_TRUE(canvas->PaintUVDirect(Round(40), {0.5f, 0.5f}));
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) ASSERT_EQ(At(*target, x, y), kMask) << x << "," << y;
}

TEST_F(PaintCanvasTest, BlendModesOnAPaintCanvas) {
    PaintCanvas* canvas = AddCanvas(false);
    m_Engine.Step();
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    // Expected values follow from the mask (50, 100, 150, 255). Add with 0.5 gives 50 + 127.5,
    // about 178, then 228, and 277 cut to 255. Subtract with 0.1 takes 25.5 from each colour. Both
    // have alpha 0 and leave the mask's alpha alone, while Replace writes its zeros as they are.
    struct Case {
        BrushBlend blend;
        glm::vec4 color;
        Color32 expected;
    } cases[] = {
        {BrushBlend::AlphaBlend, {1, 0, 0, 1}, Color32(255, 0, 0, 255)},
        {BrushBlend::Replace, {0, 0, 0, 0}, Color32(0, 0, 0, 0)},
        {BrushBlend::Add, {0.5f, 0.5f, 0.5f, 0}, Color32(178, 228, 255, 255)},
        {BrushBlend::Subtract, {0.1f, 0.1f, 0.1f, 0}, Color32(24, 74, 124, 255)},
        {BrushBlend::Multiply, {0.5f, 1, 0, 1}, Color32(25, 100, 0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.blend));
        // Each case must start from the mask, so the previous colour is first wiped with a much
        // larger restoring stamp. The flag has to be off again before the real stamp, or that
        // would restore as well.
        canvas->restore = true;
        canvas->PaintUVDirect(Round(60), {0.5f, 0.5f});
        canvas->restore = false;
        Brush b = Round(8);
        b.color = c.color;
        b.colorBlendType = c.blend;
        ASSERT_TRUE(canvas->PaintUVDirect(b, {0.5f, 0.5f}));
        Color32 got = At(*target, 32, 32);
        // One step of tolerance, since halves such as 24.5 may round up or down.
        EXPECT_NEAR(got.r, c.expected.r, 1);
        EXPECT_NEAR(got.g, c.expected.g, 1);
        EXPECT_NEAR(got.b, c.expected.b, 1);
        EXPECT_NEAR(got.a, c.expected.a, 1);
    }
}

TEST_F(PaintCanvasTest, StampAtTheEdgeClipsAndOutsidePaintsNothing) {
    PaintCanvas* canvas = AddCanvas();
    m_Engine.Step();
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    // Centred on the corner, about a quarter of the stamp lies in the texture. That is enough for
    // the call to report success.
    EXPECT_TRUE(canvas->PaintUVDirect(Round(16), {0, 0}));
    EXPECT_LE(At(*target, 0, 0).a, 25);
    EXPECT_EQ(At(*target, kSize - 1, kSize - 1), kMask);  // no wrap to the far corner
    // uv 2 is texel 128, far beyond the stamp's reach of 8, so nothing is painted and the result
    // is false.
    EXPECT_FALSE(canvas->PaintUVDirect(Round(16), {2, 2}));
    // NaN compares false with everything, so a plain range test can let it through; it must end as
    // a refusal.
    EXPECT_FALSE(canvas->PaintUVDirect(Round(16), {NAN, 0.5f}));
    Brush none = Round(0);
    EXPECT_FALSE(canvas->PaintUVDirect(none, {0.5f, 0.5f}));
}

// Each set lacks a target for its own reason: a property the material does not have, a material
// index beyond the single material, and main painting switched off.
TEST_F(PaintCanvasTest, PaintingWithoutATargetFails) {
    auto* canvas = m_Object->AddComponent<PaintCanvas>();
    canvas->paintSets = {PaintSet{0, "_WrinkleTex", true}, PaintSet{3, "_TattooTex", true},
                         PaintSet{0, "_TattooTex", false}};
    m_Engine.Step();
    EXPECT_FALSE(canvas->PaintUVDirect(Round(16), {0.5f, 0.5f}));
    EXPECT_EQ(Bound(), m_Mask);  // a set with main painting off leaves its property alone
}

TEST_F(PaintCanvasTest, PaintCallBeforeTheFirstFrameStartsTheCanvas) {
    PaintCanvas* canvas = AddCanvas();
    // No Step has run, so the paint call has to do the set-up itself before it can stamp.
    EXPECT_TRUE(canvas->PaintUVDirect(Round(16), {0.5f, 0.5f}));
    EXPECT_TRUE(canvas->IsInitialized());
    m_Engine.Step();  // Start does not set up a second target
    // A second set-up would start from a fresh copy of the mask, and the stamp painted before the
    // Step would be gone.
    EXPECT_LE(At(*canvas->GetPaintMainTexture("_TattooTex"), 32, 32).a, 25);
}

TEST_F(PaintCanvasTest, RaycastHitPaintsAtItsTextureCoordinate) {
    PaintCanvas* canvas = AddCanvas();
    m_Engine.Step();
    RaycastHit hit;
    hit.point = {0.9f, 0.9f, 0};  // ignored: the texture coordinate places the stamp
    hit.textureCoord = {0.25f, 0.75f};
    ASSERT_TRUE(canvas->Paint(Round(8), hit));
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    EXPECT_LE(At(*target, 16, 48).a, 25);
    // Texel (57, 57) is where hit.point would have put the stamp, since 0.9 * 64 is 57.6.
    EXPECT_EQ(At(*target, 57, 57), kMask);
}

TEST_F(PaintCanvasTest, WorldPointMustLieOnTheSurface) {
    m_Object->transform().SetPosition({10, 0, 0});
    // With a scale other than 1, leaving the scale out of the conversion to object space would
    // miss the expected texel.
    m_Object->transform().SetLocalScale({2, 2, 2});
    PaintCanvas* canvas = AddCanvas();
    m_Engine.Step();
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    // World (10.5, 1.5, 0) is uv (0.25, 0.75) on the scaled quad.
    ASSERT_TRUE(canvas->PaintWorldPoint(Round(8), {10.5f, 1.5f, 0}));
    EXPECT_LE(At(*target, 16, 48).a, 25);
    // Half a unit in front of the quad is not on it.
    EXPECT_FALSE(canvas->PaintWorldPoint(Round(8), {10.5f, 0.5f, 0.5f}));
    // Straight behind the refused point lies uv (0.25, 0.25), texel (16, 16). It must stay clean
    // of any stamp projected from a distance.
    EXPECT_EQ(At(*target, 16, 16), kMask);
}

TEST_F(PaintCanvasTest, NearestSurfacePointProjectsOntoTheMesh) {
    PaintCanvas* canvas = AddCanvas();
    m_Engine.Step();
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    // PaintWorldPoint would refuse a point 3 units off the surface; this call drops it onto the
    // nearest place, uv (0.75, 0.25).
    ASSERT_TRUE(canvas->PaintNearestTriangleSurface(Round(8), {0.75f, 0.25f, -3}));
    EXPECT_LE(At(*target, 48, 16).a, 25);
    // Beyond the quad's corner, the corner itself is nearest.
    glm::vec3 p;
    glm::vec2 uv;
    // Gives the place and its uv without painting. The point is beyond the quad in x and y, so the
    // result is held at the corner (1, 1, 0).
    ASSERT_TRUE(canvas->NearestSurfacePoint({5, 5, 1}, &p, &uv));
    EXPECT_NEAR(uv.x, 1, 1e-5);
    EXPECT_NEAR(uv.y, 1, 1e-5);
    EXPECT_NEAR(p.x, 1, 1e-5);
}

TEST_F(PaintCanvasTest, TextureScaleAndOffsetPlaceTheStamp) {
    auto material = m_Renderer->materials()[0];
    // Set on the renderer's own material, the one the canvas paints through. The stamp goes to uv
    // * scale + offset.
    material->SetTextureScale("_TattooTex", {0.5f, 1});
    material->SetTextureOffset("_TattooTex", {0.25f, 0});
    PaintCanvas* canvas = AddCanvas();
    m_Engine.Step();
    ASSERT_TRUE(canvas->PaintUVDirect(Round(8), {0.5f, 0.5f}));
    // u 0.5 * 0.5 + 0.25 = 0.5: the same texel; u 1 -> 0.75.
    ASSERT_TRUE(canvas->PaintUVDirect(Round(8), {1.0f, 0.25f}));
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    EXPECT_LE(At(*target, 48, 16).a, 25);
    // Texel 63 is where u 1 would land if scale and offset were ignored.
    EXPECT_EQ(At(*target, 63, 16), kMask);
}

TEST_F(PaintCanvasTest, DestroyBakesTheTargetIntoAnOrdinaryTexture) {
    PaintCanvas* canvas = AddCanvas();
    m_Engine.Step();
    ASSERT_TRUE(canvas->PaintUVDirect(Round(16), {0.5f, 0.5f}));
    // Held by the test so the target can still be examined once the canvas is gone.
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    GameObject::Destroy(canvas);
    // Destruction is carried out at the end of a frame, so the baked texture is in place after
    // this Step.
    m_Engine.Step();
    auto baked = std::dynamic_pointer_cast<Texture2D>(Bound());
    ASSERT_NE(baked, nullptr);
    EXPECT_EQ(baked->name, "TattooMask");
    EXPECT_TRUE(baked->isReadable());
    // Readable pixels come row by row, so 32 + 32 * 64 is the stamp's centre.
    EXPECT_LE(baked->GetPixels32()[32 + 32 * kSize].a, 25);
    EXPECT_EQ(baked->GetPixels32()[0], kMask);
    // Baking also releases the target, even though the test still holds a pointer to it.
    EXPECT_FALSE(target->IsCreated());
    // The original mask is untouched, so the level can be played again.
    m_Mask->SetReadable(true);
    // SetUp gave up the mask's readable copy, so it has to be made readable before its pixels can
    // be compared.
    EXPECT_EQ(m_Mask->GetPixels32()[32 + 32 * kSize], kMask);
}

TEST_F(PaintCanvasTest, DestroyLeavesATextureBoundSinceAlone) {
    PaintCanvas* canvas = AddCanvas();
    m_Engine.Step();
    auto other = std::make_shared<Texture2D>(2, 2);
    // Someone else takes over the property while the canvas lives. Destroying the canvas may
    // replace its own target but not this texture.
    m_Renderer->materials()[0]->SetTexture("_TattooTex", other);
    GameObject::Destroy(canvas);
    m_Engine.Step();
    EXPECT_EQ(Bound(), other);
}

TEST_F(PaintCanvasTest, SkinnedCanvasPaintsOnTheCurrentPose) {
    // The same quad, skinned to one bone that has been moved up by 5.
    GameObject* role = GameObject::Create("Role");
    GameObject* bone = GameObject::Create("Bone");
    bone->transform().SetParent(&role->transform());
    auto mesh = UnitQuad();
    BoneWeight w;
    w.weight0 = 1;
    mesh->SetBoneWeights(std::vector<BoneWeight>(4, w));
    // Must be taken before the bone moves. The bindpose undoes the bone's place at binding; taken
    // after the move it would cancel the move, and the quad would be drawn where it started.
    mesh->SetBindposes({bone->transform().worldToLocalMatrix()});
    auto* skinned = role->AddComponent<SkinnedMeshRenderer>();
    skinned->SetSharedMesh(mesh);
    skinned->SetBones({&bone->transform()});
    auto material = std::make_shared<Material>();
    material->SetTexture("_TattooTex", m_Mask);
    skinned->SetSharedMaterials({material});
    // The bone carries all four vertices at full weight, so the whole quad goes up by 5 and uv
    // (0.25, 0.75) is now at (0.25, 5.75, 0).
    bone->transform().SetLocalPosition({0, 5, 0});

    auto* canvas = role->AddComponent<PaintCanvas>();
    canvas->eraseMode = true;
    canvas->paintSets = {PaintSet{0, "_TattooTex", true}};
    m_Engine.Step();
    ASSERT_TRUE(canvas->PaintWorldPoint(Round(8), {0.25f, 5.75f, 0}));
    EXPECT_FALSE(canvas->PaintWorldPoint(Round(8), {0.25f, 0.75f, 0}));  // the bind place is empty now
    auto target = canvas->GetPaintMainTexture("_TattooTex");
    EXPECT_LE(At(*target, 16, 48).a, 25);
}
