// The procedural content: every texture is drawn from simple shapes, every record written from the
// tables below. Re-running it reproduces the shipped files byte for byte.
//
// Sections: texture drawing, the textures, the game configuration, the camera shots, the levels.
#include "app/salon-content/ContentGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <vector>

#include "app/salon-content/AtomicFile.h"
#include "app/salon-content/HumanoidBuilder.h"
#include "app/salon-content/ModelFiles.h"
#include "app/salon-content/PixelSync.h"
#include "app/salon-content/SkinTextures.h"
#include "app/salon-content/UiArt.h"
#include "game/config/CameraConfig.h"
#include "game/config/GameConfig.h"
#include "game/config/Gamelevel.h"
#include "platform/files/Paths.h"
#include "platform/render/PngCodec.h"
#include "platform/render/Texture2D.h"

namespace fs = std::filesystem;
using platform::Color32;

namespace {

// ---- texture drawing ------------------------------------------------------------------------

constexpr int kIconSize = 128;

// Pixel (x, y) in texture coordinates (row 0 at the bottom), centre of the texel in 0..1.
using Shader = std::function<Color32(float u, float v)>;

std::shared_ptr<platform::Texture2D> Draw(const std::string& name, int size, const Shader& shader) {
    auto texture = std::make_shared<platform::Texture2D>(size, size);
    texture->name = name;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            texture->SetPixel32(x, y, shader((static_cast<float>(x) + 0.5f) / static_cast<float>(size),
                                             (static_cast<float>(y) + 0.5f) / static_cast<float>(size)));
    texture->Apply();
    return texture;
}

float Dist(float u, float v, float cu, float cv) { return std::hypot(u - cu, v - cv); }

float Disc(float u, float v, float cu, float cv, float r) { return r - Dist(u, v, cu, cv); }
// Inside a band around y = f(x) of half height w, for x in [x0, x1].
float Band(float u, float v, float x0, float x1, float w, const std::function<float(float)>& f) {
    if (u < x0 || u > x1) return -1.0f;
    return w - std::fabs(v - f(u));
}
// A five-pointed star of outer radius r.
float Star(float u, float v, float cu, float cv, float r) {
    const float du = u - cu, dv = v - cv;
    const float angle = std::atan2(dv, du);
    const float k = 0.5f + 0.5f * std::cos(5.0f * angle);
    const float edge = r * (0.45f + 0.55f * k);
    return edge - std::hypot(du, dv);
}

struct TextureFile {
    std::string path;  // resource path below the content root
    std::shared_ptr<platform::Texture2D> texture;
};

// ---- the textures ---------------------------------------------------------------------------

std::vector<TextureFile> Textures() {
    std::vector<TextureFile> t;
    auto add = [&](std::string path, int size, const Shader& shader) {
        const std::string name = fs::path(path).stem().string();
        t.push_back({std::move(path), Draw(name, size, shader)});
    };
    // Step icons, indexed by procedure: a syringe, a star, waves, a crescent, a razor.
    const Color32 icon{250, 250, 250, 255};
    // Shapes are signed distances in texture units; edges are smoothed over one texel.
    auto onDisc = [](float u, float v, float inside, Color32 fg) {
        constexpr float texel = 1.0f / static_cast<float>(kIconSize);
        auto cover = [](float d) { return std::clamp(d / texel + 0.5f, 0.0f, 1.0f); };
        const float glyph = cover(inside), disc = cover(Disc(u, v, 0.5f, 0.5f, 0.48f));
        const Color32 back{70, 140, 200, 255};
        auto mix = [&](uint8_t a, uint8_t b) { return static_cast<uint8_t>(std::lround(a + (b - a) * glyph)); };
        const float alpha = std::max(disc, glyph);
        return Color32{mix(back.r, fg.r), mix(back.g, fg.g), mix(back.b, fg.b), static_cast<uint8_t>(std::lround(255.0f * alpha))};
    };
    add("Texture/Icon/Injection.png", kIconSize, [=](float u, float v) {
        const float barrel = (v > 0.3f && v < 0.75f) ? 0.07f - std::fabs(u - 0.5f) : -1.0f;
        const float needle = (v > 0.12f && v <= 0.3f) ? 0.02f - std::fabs(u - 0.5f) : -1.0f;
        const float grip = (u > 0.35f && u < 0.65f) ? 0.03f - std::fabs(v - 0.78f) : -1.0f;
        return onDisc(u, v, std::max({barrel, needle, grip}), icon);
    });
    add("Texture/Icon/Tattoo.png", kIconSize, [=](float u, float v) { return onDisc(u, v, Star(u, v, 0.5f, 0.5f, 0.34f), icon); });
    add("Texture/Icon/Wrinkle.png", kIconSize, [=](float u, float v) {
        float best = -1.0f;
        for (float base : {0.36f, 0.5f, 0.64f})
            best = std::max(best, Band(u, v, 0.2f, 0.8f, 0.035f, [base](float x) { return base + 0.04f * std::sin(x * 16.0f); }));
        return onDisc(u, v, best, icon);
    });
    add("Texture/Icon/EyeBag.png", kIconSize, [=](float u, float v) {
        return onDisc(u, v, std::min(Disc(u, v, 0.5f, 0.48f, 0.26f), -Disc(u, v, 0.5f, 0.6f, 0.26f)), icon);
    });
    add("Texture/Icon/ShaveArmpits.png", kIconSize, [=](float u, float v) {
        const float head = (u > 0.25f && u < 0.75f) ? 0.08f - std::fabs(v - 0.66f) : -1.0f;
        const float handle = (v > 0.18f && v < 0.6f) ? 0.05f - std::fabs(u - 0.5f) : -1.0f;
        return onDisc(u, v, std::max(head, handle), icon);
    });
    return t;
}

TextureRef Ref(const std::string& path) {
    TextureRef ref;
    ref.path = path;
    return ref;
}

// ---- the game configuration ---------------------------------------------------------------

GameConfig MakeGameConfig() {
    GameConfig c;
    c.test = false;
    c.levelIndex = 0;
    c.BloodColor = kBloodSpotColor.ToColor();
    for (const char* icon : {"Injection", "Tattoo", "Wrinkle", "EyeBag", "ShaveArmpits"})
        c.ModeIcon.push_back(Ref(std::string("Texture/Icon/") + icon + ".png"));
    c.Face_Wrinkle = Ref("Texture/Hint/Face_Wrinkle.png");
    c.Face_EyeBag = Ref("Texture/Hint/Face_EyeBag.png");
    c.RightHand_Injection = Ref("Texture/Hint/RightHand_Injection.png");
    c.RightHand_Tattoo = Ref("Texture/Hint/RightHand_Tattoo.png");
    c.roleOutline = true;
    c.outlineColor = Color32{255, 214, 90, 255}.ToColor();
    // The customer comes in from the door on the right and sits facing the room (toward -z); the
    // tools' rest positions (around z = -2.9 to -3.15) lie between the chair and the camera.
    c.PlayerList = {
        {"InitPos", {1.6f, 0.0f, -4.2f}, {0.0f, -90.0f, 0.0f}},
        {"Chair", {0.0f, 0.0f, -2.62f}, {0.0f, 180.0f, 0.0f}},
    };
    // One record per procedure, in EGameLevelMode order.
    FaceAnimData injection;  // the hand is treated: the face stays calm and watches the camera
    injection.IsLookCam = true;
    injection.IsTrunHead = true;
    injection.LR_HeadAngle = {10.0f, -10.0f};
    injection.UD_HeadAngle = {6.0f, -6.0f};
    FaceAnimData tattoo = injection;
    tattoo.IsCanEyeStandby = true;
    tattoo.LR_HeadAngle = {14.0f, -14.0f};
    FaceAnimData wrinkle;  // the brush is on the face: eyes may close, head turns from the brush
    wrinkle.IsLookCam = false;
    wrinkle.IsCanCloseEye = true;
    wrinkle.IsCanEyeStandby = true;
    wrinkle.LR_Wight = 0.03f;
    wrinkle.UD_Wight = 0.03f;
    wrinkle.LR_HeadAngle = {18.0f, -18.0f};
    wrinkle.UD_HeadAngle = {10.0f, -8.0f};
    FaceAnimData eyeBag = wrinkle;
    eyeBag.LR_Wight = 0.02f;
    eyeBag.UD_HeadAngle = {6.0f, -12.0f};
    FaceAnimData shave;
    shave.IsLookCam = false;
    shave.IsTrunHead = false;
    shave.IsCanEyeStandby = true;
    c.FaceAnimList = {injection, tattoo, wrinkle, eyeBag, shave};
    return c;
}

// ---- the camera shots -----------------------------------------------------------------------

struct Shot {
    ESceneType type;
    ECameraType kind;
    glm::vec3 pos, rot;
    float time, fov;
    bool closeSite;
};

std::vector<Shot> Shots() {
    using S = ESceneType;
    using C = ECameraType;
    // The customer, seated (root at (0, 0, -2.22) facing -z): face centre (0, 1.63, -2.40), back of the
    // right hand (-0.22, 1.13, -2.78), held out (-0.23, 1.30, -2.72); turned for shaving, the right
    // armpit at (0, 1.35, -2.38). It walks in from (1.6, 0, -4.2). Portrait screen: the vertical field
    // of view is the one given; the touch zoom dollies the camera forward (0.05 to 0.5 m by procedure).
    return {
        {S::UIHall, C::ZoomIn, {0.0f, 1.65f, -5.4f}, {10.0f, 0.0f, 0.0f}, 1.2f, 50.0f, false},
        {S::UIHall_2, C::ZoomIn, {-1.2f, 1.7f, -5.2f}, {8.0f, 20.0f, 0.0f}, 1.2f, 60.0f, false},
        {S::UIHall_3, C::Cut, {1.2f, 1.7f, -5.2f}, {8.0f, -20.0f, 0.0f}, 1.0f, 60.0f, false},
        // From the room's far corner along the walk, the door and the chair both in view.
        {S::Table, C::ZoomIn, {2.8f, 1.2f, -6.3f}, {7.0f, -33.5f, 0.0f}, 1.5f, 46.0f, false},
        {S::GameOverThank, C::ZoomIn, {0.0f, 1.1f, -4.6f}, {5.0f, 0.0f, 0.0f}, 1.0f, 50.0f, false},
        {S::GameOverLookRole, C::ZoomIn, {0.0f, 1.0f, -4.9f}, {4.0f, 0.0f, 0.0f}, 1.2f, 48.0f, false},
        {S::LeftLookRole, C::ZoomIn, {-1.0f, 1.6f, -4.0f}, {8.0f, 30.0f, 0.0f}, 1.0f, 55.0f, false},
        {S::LeftLookRoleExit, C::ZoomIn, {-1.0f, 1.6f, -4.6f}, {8.0f, 20.0f, 0.0f}, 1.0f, 60.0f, false},
        // Over the held-out hand and the projector above it, then close on the found spot.
        {S::InjectionScan_RightHand, C::ZoomIn, {-0.226f, 1.754f, -3.174f}, {45.0f, 0.0f, 0.0f}, 1.0f, 35.0f, false},
        // Straight above the spot, looking down: the insertion then moves the rig over the syringe
        // (keeping its height), and the needle and the spot stay in the middle of the screen while
        // the dose is pushed. With the touch zoom in, the back of the hand is under 0.3 m away (the
        // room camera's near plane is at 5 cm).
        {S::Injection_RightHand, C::ZoomIn, {-0.228f, 1.64f, -2.76f}, {88.0f, 0.0f, 0.0f}, 0.8f, 35.0f, false},
        // Straight at the face at x = 0, where the sway returns to; the smoothing tool's rest in view.
        // Far enough back that the touch zoom (0.3) stops in front of the laser's rest (z -3.148)
        // for a tattoo on the face.
        {S::Face, C::ZoomIn, {0.0f, 1.64f, -3.60f}, {1.0f, 0.0f, 0.0f}, 1.0f, 40.0f, false},
        {S::FaceExit, C::ZoomIn, {0.0f, 1.64f, -3.8f}, {1.0f, 0.0f, 0.0f}, 1.0f, 50.0f, false},
        // Down onto the back of the resting hand, the laser's rest low in the picture.
        {S::Tattoo_RightHand, C::ZoomIn, {-0.224f, 1.647f, -3.392f}, {40.0f, 0.0f, 0.0f}, 1.0f, 30.0f, false},
        {S::Tattoo_RightHandExit, C::ZoomIn, {-0.224f, 1.75f, -3.65f}, {35.0f, 0.0f, 0.0f}, 1.0f, 45.0f, false},
        {S::ExitMode, C::ZoomIn, {0.0f, 1.6f, -4.2f}, {8.0f, 0.0f, 0.0f}, 1.0f, 55.0f, false},
        // The whole customer, seated for the thanks and standing up.
        {S::ExitGame, C::ZoomInFade, {0.0f, 1.05f, -5.0f}, {5.0f, 0.0f, 0.0f}, 1.2f, 48.0f, false},
        // Level with the raised right arm, the shaver's rest at the left of the picture. Far enough
        // back that the touch zoom (0.5) stops well in front of the shaver (z -3.019), with room on
        // the screen at the shaver's depth to bring its cutter over the armpit.
        {S::ShaveArmpits_Right, C::ZoomIn, {-0.04f, 1.40f, -3.92f}, {3.0f, 0.0f, 0.0f}, 1.0f, 42.0f, false},
    };
}

CameraConfig MakeShot(const Shot& s) {
    CameraConfig c;
    c.CameraType = s.kind;
    c.pos = s.pos;
    c.rot = s.rot;
    c.time = s.time;
    c.moveCurve.keys = {{0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f, 0.0f}};  // ease in and out
    c.isCloseSite = s.closeSite;
    c.FOV = s.fov;
    // A cut starts a little behind the shot, already facing its way.
    c.lastPos = s.pos + glm::vec3(0.0f, 0.0f, -0.4f);
    c.LastRot = s.rot;
    return c;
}

// ---- the levels -----------------------------------------------------------------------------

LevelConfig Injection(const char* blood, float initDose = 2.0f, float expectDose = 1.0f) {
    LevelConfig s;
    s.GameModeString = EGameLevelModeString::打针;
    s.injectionConfig.partType = EPartType::RightHand;
    s.injectionConfig.initDose = initDose;
    s.injectionConfig.expectDose = expectDose;
    s.injectionConfig.errorDose = 0.3f;
    s.injectionConfig.blood = Ref(std::string("Texture/Blood/") + blood + ".png");
    return s;
}
LevelConfig Tattoo(EPartType part, const char* mask, int meet = 75) {
    LevelConfig s;
    s.GameModeString = EGameLevelModeString::纹身;
    s.tattooConfig.partType = part;
    s.tattooConfig.Tattoo = Ref(std::string("Texture/Mask/") + mask + ".png");
    s.tattooConfig.meetCondition = meet;
    return s;
}
LevelConfig Wrinkle(const char* mask, int meet = 75) {
    LevelConfig s;
    s.GameModeString = EGameLevelModeString::皱纹;
    s.wrinkleConfig.partType = EPartType::Face;
    s.wrinkleConfig.Wrinkle = Ref(std::string("Texture/Mask/") + mask + ".png");
    s.wrinkleConfig.meetCondition = meet;
    return s;
}
LevelConfig EyeBag(const char* mask, int meet = 75) {
    LevelConfig s;
    s.GameModeString = EGameLevelModeString::眼袋;
    s.eyeBagConfig.partType = EPartType::Face;
    s.eyeBagConfig.EyeBag = Ref(std::string("Texture/Mask/") + mask + ".png");
    s.eyeBagConfig.meetCondition = meet;
    return s;
}
LevelConfig Shave() {
    LevelConfig s;
    s.GameModeString = EGameLevelModeString::刮腋毛;
    s.shaveArmpitsConfig.path = "Model/Porp/ArmpitHair";
    s.shaveArmpitsConfig.bonePos = ArmpitHairBonePos();
    s.shaveArmpitsConfig.boneRot = ArmpitHairBoneRot();
    s.shaveArmpitsConfig.leftOrRight = 1;
    s.shaveArmpitsConfig.partType = EPartType::TopClothing;
    s.shaveArmpitsConfig.clothMaskTex = Ref("Texture/Cloth/ClothMask_RightArmpit.png");
    return s;
}

Gamelevel Level(int unlockKind, int unlockPro, bool doneEvent, std::vector<LevelConfig> steps) {
    Gamelevel l;
    l.modelKind = 0;
    l.doneEvent = doneEvent;
    l.unlockKind = unlockKind;
    l.unlockPro = unlockPro;
    l.Config = std::move(steps);
    return l;
}

std::vector<Gamelevel> Levels() {
    const EPartType hand = EPartType::RightHand, face = EPartType::Face;
    return {
        // 0: the first game: one hand tattoo, then a filler injection into the same hand.
        Level(0, 30, true, {Tattoo(hand, "Tattoo_RightHand_Rose"), Injection("Blood_RightHand_A")}),
        // 1: the face: wrinkles, then eye bags.
        Level(0, 60, true, {Wrinkle("Wrinkle_Face_Forehead"), EyeBag("EyeBag_Face_Soft")}),
        // 2: shaving first, then a tattoo on the face.
        Level(0, 100, true, {Shave(), Tattoo(face, "Tattoo_Face_Star", 70)}),
        // 3: a single injection (skipped while the game-active flag is off), a full syringe.
        Level(1, 50, false, {Injection("Blood_RightHand_B", 3.0f, 1.5f)}),
        // 4: the long one, every brush and the razor.
        Level(1, 100, true,
              {EyeBag("EyeBag_Face_Deep", 80), Shave(), Tattoo(hand, "Tattoo_RightHand_Anchor"),
               Wrinkle("Wrinkle_Face_Smile", 70)}),
        // 5: injection first, then the face.
        Level(2, 40, true, {Injection("Blood_RightHand_A", 2.0f, 0.8f), Wrinkle("Wrinkle_Face_Smile"),
                            Tattoo(face, "Tattoo_Face_Star")}),
    };
}

bool Write(const fs::path& file, const std::string& text, std::ostream& err) {
    std::string error;
    if (!content_tool::AtomicFile::Write(file.string(), text, &error)) {
        err << "salon-content: " << file.string() << ": cannot be written: " << error << "\n";
        return false;
    }
    return true;
}

// Each level is written once, with its pixel lists already taken from the masks drawn above.
void FillPixelLists(std::vector<Gamelevel>& levels, const std::vector<TextureFile>& textures) {
    for (Gamelevel& level : levels)
        for (LevelConfig& step : level.Config) {
            const TextureRef* mask = step.GetMaskTexture(step.GameMode());
            PixelList* pixel = step.MutablePixel(step.GameMode());
            if (!mask || !pixel) continue;
            for (const TextureFile& t : textures)
                if (t.path == mask->path) *pixel = PixelList(t.texture.get());
        }
}

}  // namespace

int RunGenerateCommand(const std::string& contentRoot, std::ostream& out, std::ostream& err) {
    const fs::path root(contentRoot);
    content_tool::AtomicFile::CleanTemporaries(contentRoot);
    int files = 0;
    bool ok = true;
    std::vector<TextureFile> textures = Textures();
    for (SkinTextureFile& t : MakeTreatmentTextures()) textures.push_back({std::move(t.path), std::move(t.texture)});
    for (const TextureFile& t : textures) {
        const fs::path file = root / t.path;
        std::vector<uint8_t> png;
        std::string error;
        if (!platform::EncodePng(*t.texture, png, &error) || !content_tool::AtomicFile::Write(file.string(), png, &error)) {
            err << "salon-content: " << file.string() << ": cannot be written: " << error << "\n";
            ok = false;
            continue;
        }
        ++files;
    }
    std::vector<GeneratedFile> models;
    std::string modelError;
    if (!MakeModelFiles(models, &modelError)) {
        err << "salon-content: " << modelError << "\n";
        ok = false;
    }
    for (const GeneratedFile& m : models) {
        ok = Write(root / m.path, m.bytes, err) && ok;
        ++files;
    }
    files += WriteUiArt(contentRoot, err, ok);
    ok = Write(root / "Config" / "GameConfig.json", GameConfig::ToJsonText(MakeGameConfig()) + "\n", err) && ok;
    ++files;
    for (const Shot& s : Shots()) {
        const std::string name(EnumName(s.type));
        ok = Write(root / "Config" / "Camera" / (name + ".json"), CameraConfig::ToJsonText(MakeShot(s)) + "\n", err) && ok;
        ++files;
    }
    std::vector<Gamelevel> levels = Levels();
    FillPixelLists(levels, textures);
    for (size_t i = 0; i < levels.size(); ++i) {
        ok = Write(root / "Config" / "Level" / ("Level" + std::to_string(i) + ".json"),
                   Gamelevel::ToJsonText(levels[i]) + "\n", err) &&
             ok;
        ++files;
    }
    out << "salon-content generate: " << files << " files under " << contentRoot << "\n";
    if (!ok) return 1;
    return RunPixelsCommand(contentRoot, false, out, err);
}
