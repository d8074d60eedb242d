// The renderer draws meshes through cameras with their materials: texels land where the camera
// sees them, blended surfaces sort far to near, the skin shader shows its layers, and faults in
// shaders are reported without a black picture.
#include "GLFixture.h"

#include <fstream>
#include <sstream>

using namespace platform;
using gltest::NearColor;
using gltest::Rgba;

namespace {

// Builds scenes of quads, cameras and materials, draws them with the shipped shaders and compares
// single pixels with colours worked out by hand. Tests that loop over cases call NewEngine first,
// so that objects of one case do not appear in the next. The lastFrame counters show what the
// latest Shoot cost in draw calls and uploads. BeautyTest adds a skin-coloured quad and
// half-marked masks for the layered shader; the liquid and projector shaders follow at the end.
class GLRendererTest : public gltest::GLTest {};

// Row 0 is the bottom row on the fixture's quad: red and green below, blue and yellow above. Point
// filtering and clamping keep each quarter one pure colour, so a probe away from the seams needs
// no blending allowance.
std::shared_ptr<Texture2D> FourColours() {
    auto t = std::make_shared<Texture2D>(2, 2);
    t->SetPixel(0, 0, Rgba(255, 0, 0));
    t->SetPixel(1, 0, Rgba(0, 255, 0));
    t->SetPixel(0, 1, Rgba(0, 0, 255));
    t->SetPixel(1, 1, Rgba(255, 255, 0));
    t->filterMode = FilterMode::Point;
    t->wrapMode = TextureWrapMode::Clamp;
    t->Apply();
    return t;
}

TEST_F(GLRendererTest, TexelsLandWhereTheCameraSeesThem) {
    const glm::vec4 background = Rgba(20, 40, 60);
    struct Case {
        const char* name;
        bool orthographic;
        // For the perspective case the camera stands at distance 1, where 90 degrees give a half
        // height of 1 and, at 108 by 192 pixels, a half width of 0.5625.
        float cameraZ, half;
        struct Probe {
            float x, y;
            // In the perspective case the quad's side lies at 0.5 / 0.5625 = 0.89 of the half
            // width. The probe at x 0.03 is at about -0.94, just past it, and must show the
            // background.
            glm::vec4 color;
        } probes[4];
    };
    const glm::vec4 red = Rgba(255, 0, 0), green = Rgba(0, 255, 0), blue = Rgba(0, 0, 255), yellow = Rgba(255, 255, 0);
    const Case cases[] = {
        // Half height 1 in view: the quad fills the picture, one texel per quarter.
        {"orthographic", true, -5.0f, 1.0f, {{0.25f, 0.25f, red}, {0.75f, 0.25f, green}, {0.25f, 0.75f, blue}, {0.75f, 0.75f, yellow}}},
        // 90 degrees at distance 1: a quad of half size 0.5 covers the middle half of the height
        // and 0.5 / 0.5625 of the half width.
        {"perspective", false, -1.0f, 0.5f, {{0.3f, 0.3f, red}, {0.7f, 0.7f, yellow}, {0.5f, 0.2f, background}, {0.03f, 0.5f, background}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewEngine();
        Camera* camera = MakeCamera(c.orthographic, background);
        // Replaces the z of -5 that MakeCamera sets.
        camera->transform().SetPosition({0, 0, c.cameraZ});
        camera->SetFieldOfView(90.0f);
        auto material = MakeMaterial("Game/Standard");
        material->SetMainTexture(FourColours());
        MakeQuad(material, {0, 0, 0}, c.half);
        Shoot();
        for (const auto& p : c.probes) EXPECT_THAT(At(p.x, p.y), NearColor(p.color)) << p.x << ", " << p.y;
        EXPECT_EQ(renderer->lastFrame().cameras, 1);
        // One quad seen by one camera must cost a single draw.
        EXPECT_EQ(renderer->lastFrame().drawCalls, 1);
    }
}

TEST_F(GLRendererTest, EveryShippedShaderCompiles) {
    std::string error;
    // Covers the shaders that SetUp registered; the error text is printed if one of them fails.
    EXPECT_TRUE(renderer->CompileShaders(&error)) << error;
}

TEST_F(GLRendererTest, TextureScaleAndColourApply) {
    MakeCamera(true);
    auto material = MakeMaterial("Game/Standard");
    material->SetMainTexture(FourColours());
    // The right half of the texture stretched over the quad, tinted half grey.
    material->SetMainTextureScale({0.5f, 1.0f});
    // Texture u becomes u * 0.5 + 0.5, which stays within 0.5..1. Both probes are on the left of
    // the picture yet must hit the right column: green below, yellow above, each halved by the
    // tint.
    material->SetTextureOffset("_MainTex", {0.5f, 0.0f});
    material->SetColor(glm::vec4(0.5f, 0.5f, 0.5f, 1.0f));
    MakeQuad(material);
    Shoot();
    EXPECT_THAT(At(0.25f, 0.25f), NearColor(Rgba(0, 128, 0)));
    EXPECT_THAT(At(0.25f, 0.75f), NearColor(Rgba(128, 128, 0)));
}

TEST_F(GLRendererTest, BlendedSurfacesSortFarToNearOverOpaqueOnes) {
    // Whatever the creation order, the near half-faded red covers the far half-faded blue, and both
    // cover the opaque green behind them.
    for (bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near made first" : "far made first");
        NewEngine();
        MakeCamera(true);
        auto faded = [&](glm::vec4 color) {
            auto m = MakeMaterial("Game/Standard");
            m->SetColor(color);
            m->SetFloat("_Fade", 0.5f);
            return m;
        };
        if (nearFirst) MakeQuad(faded(Rgba(255, 0, 0)), {0, 0, 0});
        // The camera looks along +Z from z -5, so z 1 lies behind the red quad at 0, and the
        // opaque quad at 2 is the farthest although it is made last.
        MakeQuad(faded(Rgba(0, 0, 255)), {0, 0, 1});
        if (!nearFirst) MakeQuad(faded(Rgba(255, 0, 0)), {0, 0, 0});
        auto opaque = MakeMaterial("Game/Standard");
        opaque->SetColor(Rgba(0, 255, 0));
        MakeQuad(opaque, {0, 0, 2});
        Shoot();
        // Green under half blue gives (0, 0.5, 0.5), and half red over that gives (0.5, 0.25,
        // 0.25). In the wrong order, blue over red, it would be (0.25, 0.25, 0.5).
        EXPECT_THAT(At(0.5f, 0.5f), NearColor(glm::vec4(0.5f, 0.25f, 0.25f, 1.0f)));
    }
    // A surface faded out completely is not drawn at all.
    NewEngine();
    MakeCamera(true, Rgba(10, 10, 10));
    auto gone = MakeMaterial("Game/Standard");
    gone->SetFloat("_Fade", 0.0f);
    MakeQuad(gone);
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(10, 10, 10)));
    // The pixel alone could not tell a skipped surface from one blended with zero weight; the draw
    // count can.
    EXPECT_EQ(renderer->lastFrame().drawCalls, 0);
}

TEST_F(GLRendererTest, CamerasAndLayers) {
    // The second camera (higher depth) keeps the first one's picture and draws only its layers.
    Camera* room = MakeCamera(true, Rgba(0, 0, 80));
    // Bit 5 is cleared here and is the one bit set in the other camera's mask, so the two cameras
    // share no layer.
    room->SetCullingMask(~(1 << 5));
    GameObject* uiObject = GameObject::Create("UICamera");
    uiObject->transform().SetPosition({0, 0, -5});
    auto* ui = uiObject->AddComponent<Camera>();
    ui->SetOrthographic(true);
    ui->SetOrthographicSize(1.0f);
    ui->SetDepth(1);
    ui->SetCullingMask(1 << 5);
    // White would replace the whole picture if the second camera cleared the colour; the probe
    // near the top checks that the first background is still there.
    ui->SetBackgroundColor(Rgba(255, 255, 255));
    auto red = MakeMaterial("Game/Standard");
    red->SetColor(Rgba(255, 0, 0));
    MakeQuad(red, {-0.5f, 0, 0}, 0.25f);
    auto green = MakeMaterial("Game/Standard");
    green->SetColor(Rgba(0, 255, 0));
    MakeQuad(green, {0.3f, 0, 0}, 0.2f)->gameObject().SetLayer(5);
    Shoot();
    EXPECT_EQ(renderer->lastFrame().cameras, 2);
    EXPECT_THAT(At(0.5f, 0.95f), NearColor(Rgba(0, 0, 80)));  // the first camera's background
    // The view is 2 units high and 1.125 wide, so world x -0.5 falls at 0.5 - 0.5 / 1.125 = 0.056
    // of the width.
    EXPECT_THAT(At(0.5f - 0.5f / 1.125f, 0.5f), NearColor(Rgba(255, 0, 0)));
    EXPECT_THAT(At(0.5f + 0.3f / 1.125f, 0.5f), NearColor(Rgba(0, 255, 0)));
    EXPECT_EQ(renderer->lastFrame().drawCalls, 2);  // each quad by one camera only
}

TEST_F(GLRendererTest, SkinnedMeshDrawsItsCurrentPose) {
    MakeCamera(true);
    GameObject* body = GameObject::Create("Body");
    GameObject* bone = GameObject::Create("Bone");
    bone->transform().SetParent(&body->transform(), false);
    auto mesh = gltest::Quad(0.25f);
    // The four vertices follow bone 0 with full weight, and the identity bind pose lets the bone's
    // transform act on them directly.
    mesh->SetBoneWeights(std::vector<BoneWeight>(4, BoneWeight{0, 0, 0, 0, 1, 0, 0, 0}));
    mesh->SetBindposes({glm::mat4(1.0f)});
    auto* skinned = body->AddComponent<SkinnedMeshRenderer>();
    skinned->SetSharedMesh(mesh);
    skinned->SetBones({&bone->transform()});
    auto material = MakeMaterial("Game/Standard");
    material->SetColor(Rgba(255, 0, 255));
    skinned->SetSharedMaterial(material);
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(255, 0, 255)));
    // The quad now spans y 0.35 to 0.85. The centre must be empty, and the probe at 0.8 of the
    // height is y 0.6, the quad's middle.
    bone->transform().SetLocalPosition({0, 0.6f, 0});
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(0, 0, 0)));
    EXPECT_THAT(At(0.5f, 0.8f), NearColor(Rgba(255, 0, 255)));
    // Counts the second shot alone: the changed pose is sent to the GPU once.
    EXPECT_EQ(renderer->lastFrame().meshUploads, 1);
}

// Single-sided surfaces lose their back faces only: mirroring (a negative scale on the renderer or
// on a bone) keeps the surface's front where it was, and double-sided ones show from behind too.
TEST_F(GLRendererTest, SingleSidedSurfacesShowTheirFrontOnly) {
    const glm::quat turned = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    // A negative x scale reverses the winding seen on screen. Culling that ignored it would hide
    // the mirrored front and show the mirrored back.
    const glm::vec3 mirror{-1, 1, 1};
    const struct {
        const char* name;
        bool doubleSided, skinned, turnedAway;
        glm::vec3 scale;  // the renderer's, or the bone's when skinned
        bool shows;
    } cases[] = {
        {"double-sided from behind", true, false, true, {1, 1, 1}, true},
        {"front", false, false, false, {1, 1, 1}, true},
        {"back", false, false, true, {1, 1, 1}, false},
        {"mirrored front", false, false, false, mirror, true},
        {"mirrored back", false, false, true, mirror, false},
        {"skinned front", false, true, false, {1, 1, 1}, true},
        {"skinned back", false, true, true, {1, 1, 1}, false},
        {"skinned, mirrored bone, front", false, true, false, mirror, true},
        {"skinned, mirrored bone, back", false, true, true, mirror, false},
    };
    const glm::vec4 colour = Rgba(255, 0, 255), background = Rgba(0, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewEngine();
        MakeCamera(false, background)->SetFieldOfView(90.0f);
        auto material = MakeMaterial("Game/Standard");
        material->SetColor(colour);
        material->doubleSided = c.doubleSided;
        if (c.skinned) {
            GameObject* body = GameObject::Create("Body");
            GameObject* bone = GameObject::Create("Bone");
            bone->transform().SetParent(&body->transform(), false);
            // The mirror and the turn sit on the bone while the body's own transform stays plain,
            // so the renderer cannot learn of the flip from the object's scale.
            bone->transform().SetLocalScale(c.scale);
            if (c.turnedAway) bone->transform().SetLocalRotation(turned);
            auto mesh = gltest::Quad(1.0f);
            mesh->SetBoneWeights(std::vector<BoneWeight>(4, BoneWeight{0, 0, 0, 0, 1, 0, 0, 0}));
            mesh->SetBindposes({glm::mat4(1.0f)});
            auto* skinned = body->AddComponent<SkinnedMeshRenderer>();
            skinned->SetSharedMesh(mesh);
            skinned->SetBones({&bone->transform()});
            skinned->SetSharedMaterial(material);
        } else {
            MeshRenderer* quad = MakeQuad(material);
            quad->transform().SetLocalScale(c.scale);
            if (c.turnedAway) quad->transform().SetRotation(turned);
        }
        Shoot();
        EXPECT_THAT(At(0.5f, 0.5f), NearColor(c.shows ? colour : background));
    }
}

// Fixture for the layered skin shader. Skin() sets up the scene, a test then changes the returned
// material, and the next Shoot shows the change on the quad.
class BeautyTest : public gltest::GLTest {
protected:
    const glm::vec4 skin = Rgba(230, 180, 150);
    const glm::vec4 ink = Rgba(40, 52, 120);

    // 4x4, the left half marked in `color`, the right half empty (erased).
    static std::shared_ptr<Texture2D> HalfMask(glm::vec4 color) {
        auto t = std::make_shared<Texture2D>(4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) t->SetPixel(x, y, x < 2 ? color : glm::vec4(0.0f));
        t->filterMode = FilterMode::Point;
        t->wrapMode = TextureWrapMode::Clamp;
        t->Apply();
        return t;
    }
    // Makes a camera as well as the quad, so call it once per engine; a second call would add
    // another of both. The quad shares the returned material, so later settings on it reach the
    // picture.
    std::shared_ptr<Material> Skin() {
        MakeCamera(true);
        auto m = MakeMaterial("Game/Beauty");
        m->SetMainTexture(gltest::SolidTexture(skin));
        MakeQuad(m);
        return m;
    }
};

TEST_F(BeautyTest, EachMaskLayerShowsItsColourWhereTheMaskIsAndTheSkinWhereItIsErased) {
    const struct {
        // The float property that switches the layer on; the mask itself goes into the property
        // named by texture.
        const char* layer;
        const char* texture;
    } layers[] = {{"Tattoo", "_TattooTex"}, {"Wrinkle", "_WrinkleTex"}, {"EyeBag", "_EyeBagTex"}};
    for (const auto& l : layers) {
        SCOPED_TRACE(l.layer);
        NewEngine();
        auto m = Skin();
        m->SetTexture(l.texture, HalfMask(ink));
        Shoot();
        EXPECT_THAT(At(0.25f, 0.5f), NearColor(skin)) << "the layer is off until switched on";
        m->SetFloat(l.layer, 1.0f);
        Shoot();
        EXPECT_THAT(At(0.25f, 0.5f), NearColor(ink));
        // The layer is on here, but the mask's right half is erased, so the skin must come through
        // unchanged.
        EXPECT_THAT(At(0.75f, 0.5f), NearColor(skin));
    }
}

TEST_F(BeautyTest, AnErasedMaskTexelShowsTheSkinInTheSameFrame) {
    auto m = Skin();
    auto mask = HalfMask(ink);
    m->SetTexture("_TattooTex", mask);
    m->SetFloat("Tattoo", 1.0f);
    Shoot();
    ASSERT_THAT(At(0.25f, 0.5f), NearColor(ink));
    Shoot();
    EXPECT_EQ(renderer->lastFrame().textureUploads, 0) << "nothing changed, nothing uploaded";
    // Erase the lower two texels of the visible marked column (u 0.25..0.5).
    mask->SetPixel(1, 0, glm::vec4(0.0f));
    mask->SetPixel(1, 1, glm::vec4(0.0f));
    mask->Apply();
    Shoot();
    // The erased mask alone is sent again; the skin texture has not changed and must not be
    // uploaded with it.
    EXPECT_EQ(renderer->lastFrame().textureUploads, 1);
    EXPECT_THAT(At(0.3f, 0.25f), NearColor(skin));
    EXPECT_THAT(At(0.3f, 0.75f), NearColor(ink));
}

TEST_F(BeautyTest, ClothMaskCutsTheSurfaceAway) {
    auto m = Skin();
    m->SetTexture("_Mask", HalfMask(Rgba(255, 255, 255)));  // cloth on the left, a hole on the right
    Shoot();
    EXPECT_THAT(At(0.25f, 0.5f), NearColor(skin));
    // Black is the camera's background: the hole removes the surface instead of painting it.
    EXPECT_THAT(At(0.75f, 0.5f), NearColor(Rgba(0, 0, 0)));
    m->SetTexture("_Mask", nullptr);  // no mask: nothing cut
    Shoot();
    EXPECT_THAT(At(0.75f, 0.5f), NearColor(skin));
}

TEST_F(BeautyTest, TheScanBoxRevealsTheBloodInsideIt) {
    const glm::vec4 blood = Rgba(200, 0, 0);
    auto m = Skin();
    m->SetFloat("Injection", 1.0f);
    m->SetTexture("_BloodTex", gltest::SolidTexture(blood));
    // With 35 parts of blood to 65 of skin this is about (220, 117, 98), clearly apart from both.
    const glm::vec4 faint = glm::mix(skin, blood, 0.35f);
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(faint)) << "no box yet: the mark shows faintly";
    // A box of one unit around the origin, in world space, with its light fully on.
    m->SetMatrix("AreaMatrix", glm::mat4(1.0f));
    m->SetVector("_AreaSize", {1.0f, 1.0f, 1.0f, 0.0f});
    m->SetFloat("_InjectionFade", 0.8f);
    Shoot();
    // Inside the box the blood shows in full, with a quarter of the light's pale blue over it:
    // about (191, 57, 64).
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(glm::mix(blood, glm::vec4(0.65f, 0.9f, 1.0f, 1.0f), 0.25f)));
    // 0.1 of the height is world y -0.8, beyond the reach of the box around the origin.
    EXPECT_THAT(At(0.5f, 0.1f), NearColor(faint)) << "outside the box";
    // A box moved away by its matrix leaves the centre alone.
    m->SetMatrix("AreaMatrix", glm::translate(glm::mat4(1.0f), glm::vec3(0, -5, 0)));
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(faint));
}

TEST_F(BeautyTest, ShaderFaultsAreReportedAndTheSurfaceStillShows) {
    auto m = Skin();
    m->SetFloat("_Glossiness", 0.5f);
    Shoot();
    // Logged searches the messages gathered by the hook that SetUp installed, so the line may come
    // from setting the property or from drawing.
    EXPECT_TRUE(Logged("shader Game/Beauty has no property \"_Glossiness\"")) << "a property the shader lacks is named";
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(skin));

    auto broken = std::make_shared<Shader>("Test/Broken", std::vector<ShaderProperty>{{"_MainTex", ShaderPropertyType::Texture, {}}});
    // A working vertex stage puts the fault in the fragment source, so the error has to name the
    // fragment file.
    broken->vertexSource = Shader::Find("Game/Standard")->vertexSource;
    broken->fragmentSource = "#version 300 es\nvoid main() { this is not glsl; }\n";
    broken->vertexFile = "/content/Shaders/Surface.vert";
    broken->fragmentFile = "/content/Shaders/Broken.frag";
    // Registering makes CompileShaders pick it up. TearDown clears the registry, so the broken
    // shader does not reach later tests.
    Shader::Register(broken);
    std::string error;
    EXPECT_FALSE(renderer->CompileShaders(&error));
    EXPECT_NE(error.find("Test/Broken"), std::string::npos) << error;
    EXPECT_NE(error.find("/content/Shaders/Broken.frag"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << "one line: " << error;
    // The skin texture set on the material must survive the change of shader, as the fallback
    // draws with it.
    m->SetShader(broken);
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(skin)) << "drawn plain with its texture, not black";
}

TEST_F(GLRendererTest, LiquidFillsTheBarrelUpToItsHeight) {
    // The quad's own y runs -1..1: the liquid shows from the bottom up to "_Height".
    struct Case {
        // Measured in the object's own y: 1 fills the quad, 0 fills its lower half and -1 leaves
        // it empty.
        float height;
        bool low, high;  // liquid at object y -0.8 and at 0.8
    } cases[] = {{1.0f, true, true}, {0.0f, true, false}, {-1.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        NewEngine();
        MakeCamera(true, Rgba(0, 0, 0));
        auto liquid = MakeMaterial("Game/Liquid");
        liquid->SetColor(Rgba(0, 255, 255, 255));
        liquid->SetFloat("_Height", c.height);
        MakeQuad(liquid);
        Shoot();
        // The view's half height is 1, so 0.1 of the picture is y 0.1 * 2 - 1 = -0.8, and 0.9 is
        // 0.8.
        EXPECT_THAT(At(0.5f, 0.1f), NearColor(c.low ? Rgba(0, 255, 255) : Rgba(0, 0, 0)));
        EXPECT_THAT(At(0.5f, 0.9f), NearColor(c.high ? Rgba(0, 255, 255) : Rgba(0, 0, 0)));
    }
}

TEST_F(GLRendererTest, ProjectorTargetShowsItsSubTextureInsideTheArea) {
    MakeCamera(true);
    auto m = MakeMaterial("Game/GameProjector");
    m->SetMainTexture(gltest::SolidTexture(Rgba(200, 200, 200)));
    m->SetTexture("_SubTex", gltest::SolidTexture(Rgba(200, 0, 0)));
    // The centre of the area in texture coordinates, here the middle of the quad.
    m->SetVector("_PaintUV", {0.5f, 0.5f, 0, 0});
    MakeQuad(m);
    Shoot();
    // The sizes have not been set yet, so even the area's exact centre must show the main texture.
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(200, 200, 200))) << "sizes 0: hidden";
    m->SetFloat("_AreaWight", 0.15f);
    // A height of 0.2 around v 0.5 reaches 0.1 to either side.
    m->SetFloat("_AreaHeight", 0.2f);
    Shoot();
    EXPECT_THAT(At(0.5f, 0.5f), NearColor(Rgba(200, 0, 0)));
    EXPECT_THAT(At(0.5f, 0.75f), NearColor(Rgba(200, 200, 200))) << "v 0.75 is outside 0.4..0.6";
}

}  // namespace
