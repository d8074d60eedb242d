// The shipped customer in the shipped room: the template's contract on the real model, the camera
// shots framing what each procedure works on, and a tool's ray through a mask texel on screen
// reaching the right hand at that texel.
#include <algorithm>
#include <vector>

#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CameraControl.h"
#include "game/character/CharacterAniLogic.h"
#include "game/config/LevelConfig.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Util.h"
#include "game/tools/RoleProperty.h"
#include "game/tools/UpdateMesh.h"
#include "platform/camera/Camera.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/Texture2D.h"
#include "tests/game/character/CustomerScene.h"

using platform::Transform;

namespace {

// Where a texture coordinate lies on a posed mesh drawn in `space` (null when no triangle covers it).
std::optional<glm::vec3> TexelOnPart(const Transform& space, const platform::Mesh& posed, glm::vec2 uv) {
    const auto& tris = posed.triangles();
    const auto& uvs = posed.uv();
    const auto& v = posed.vertices();
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const glm::vec2 a = uvs[tris[t]], b = uvs[tris[t + 1]], c = uvs[tris[t + 2]];
        const float d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (std::abs(d) < 1e-12f) continue;
        const float l0 = ((b.y - c.y) * (uv.x - c.x) + (c.x - b.x) * (uv.y - c.y)) / d;
        const float l1 = ((c.y - a.y) * (uv.x - c.x) + (a.x - c.x) * (uv.y - c.y)) / d;
        const float l2 = 1.0f - l0 - l1;
        if (l0 < 0 || l1 < 0 || l2 < 0) continue;
        return space.TransformPoint(l0 * v[tris[t]] + l1 * v[tris[t + 1]] + l2 * v[tris[t + 2]]);
    }
    return std::nullopt;
}

// The opaque texels of a mask, every `step`-th one.
std::vector<glm::ivec2> Texels(const platform::Texture2D& mask, int step) {
    std::vector<glm::ivec2> out;
    int n = 0;
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
            if (mask.GetPixel(x, y).a > 0.0f && n++ % step == 0) out.push_back({x, y});
    return out;
}

glm::vec2 TexelCentre(const platform::Texture2D& mask, glm::ivec2 texel) {
    return {(static_cast<float>(texel.x) + 0.5f) / static_cast<float>(mask.width()),
            (static_cast<float>(texel.y) + 0.5f) / static_cast<float>(mask.height())};
}

class CameraControlShotsTest : public CustomerScene {
protected:
    CameraControlShotsTest() { fixtureModel = false; }
    void SetUp() override {
        CustomerScene::SetUp();
        player = SpawnSeated();
        ASSERT_NE(player, nullptr) << Util::LastDialogMessage();
        logic = player->CharacterAniLogic.Get();
        camera = CameraControl::Instance()->Camera.Get();
    }
    // A part's renderer (a bone may share its object's name).
    platform::SkinnedMeshRenderer& Part(const char* name) {
        for (auto* r : player->gameObject().GetComponentsInChildren<platform::SkinnedMeshRenderer>(true))
            if (r->gameObject().name() == name) return *r;
        throw std::runtime_error(std::string("no part ") + name);
    }
    // Plays an action and lets it settle.
    void Pose(ECharacterAnimId action, float seconds = 2.0f) {
        logic->PlayAnimation(action);
        StepFor(seconds);
    }
    // The rig at the end of a shot.
    void Frame(ESceneType type) {
        const CameraConfig& shot = *CameraConfig::ConfigDic().at(type);
        Transform& rig = CameraControl::Instance()->transform();
        rig.SetPosition(shot.pos);
        rig.SetEulerAngles(shot.rot);
        camera->transform().SetLocalPosition(glm::vec3(0.0f));
        camera->SetFieldOfView(shot.FOV);
    }
    // The mask's texels on the part, as world points; every texel must lie on the part.
    std::vector<glm::vec3> MaskOnPart(const char* part, const platform::Texture2D& mask) {
        platform::SkinnedMeshRenderer& renderer = Part(part);
        platform::Mesh posed;
        renderer.BakeMesh(posed);
        std::vector<glm::vec3> points;
        for (glm::ivec2 texel : Texels(mask, 7)) {
            std::optional<glm::vec3> at = TexelOnPart(renderer.transform(), posed, TexelCentre(mask, texel));
            EXPECT_TRUE(at) << mask.name << " texel " << texel.x << "," << texel.y << " is on no triangle of " << part;
            if (at) points.push_back(*at);
        }
        EXPECT_FALSE(points.empty());
        return points;
    }
    // Every point in view, inside `margin` of the screen's edges.
    void ExpectInView(const std::vector<glm::vec3>& points, float margin, const char* what) {
        for (const glm::vec3& p : points) {
            const glm::vec3 v = camera->WorldToViewportPoint(p);
            EXPECT_GT(v.z, camera->nearClipPlane()) << what;
            EXPECT_TRUE(v.x > margin && v.x < 1 - margin && v.y > margin && v.y < 1 - margin)
                << what << " at viewport " << v.x << ", " << v.y;
        }
    }
    // The points' middle near the screen's middle.
    void ExpectCentred(const std::vector<glm::vec3>& points, float within, const char* what) {
        glm::vec3 sum(0.0f);
        for (const glm::vec3& p : points) sum += camera->WorldToViewportPoint(p);
        const glm::vec3 mid = sum / static_cast<float>(points.size());
        EXPECT_LT(std::abs(mid.x - 0.5f), within) << what << " centred at " << mid.x << ", " << mid.y;
        EXPECT_LT(std::abs(mid.y - 0.5f), within) << what << " centred at " << mid.x << ", " << mid.y;
    }
    const LevelConfig& StepOf(int level, EGameLevelMode mode) {
        for (const LevelConfig& step : Gamelevel::LevelDic().at(level)->Config)
            if (step.GameMode() == mode) return step;
        throw std::runtime_error("no such step");
    }

    AnimatorIK* ik() const { return player->AnimatorIK.Get(); }

    PlayerBehaviour* player = nullptr;
    CharacterAniLogic* logic = nullptr;
    platform::Camera* camera = nullptr;
};

TEST_F(CameraControlShotsTest, TheTattooShotFramesTheHandsMaskAndTheLaser) {
    Pose(ECharacterAnimId::ZuoDaiJi);
    Frame(ESceneType::Tattoo_RightHand);
    for (int level : {0, 4}) {
        const auto mask = StepOf(level, EGameLevelMode::Tattoo).tattooConfig.Tattoo.Get();
        ASSERT_TRUE(mask);
        const std::vector<glm::vec3> points = MaskOnPart("RightHand", *mask);
        ExpectInView(points, 0.15f, mask->name.c_str());
        ExpectCentred(points, 0.15f, mask->name.c_str());
    }
    ExpectInView({{-0.22f, 1.37f, -3.148f}}, 0.05f, "the laser's rest");
}

TEST_F(CameraControlShotsTest, TheFaceShotFramesTheFacesMasksTheBrushAreaAndTheSmoothingTools) {
    Pose(ECharacterAnimId::ZuoDaiJi);
    Frame(ESceneType::Face);
    std::vector<glm::vec3> all;
    for (auto [level, mode] : {std::pair{1, EGameLevelMode::Wrinkle}, {1, EGameLevelMode::EyeBag}, {4, EGameLevelMode::Wrinkle},
                               {4, EGameLevelMode::EyeBag}, {2, EGameLevelMode::Tattoo}}) {
        const LevelConfig& step = StepOf(level, mode);
        const auto mask = mode == EGameLevelMode::Wrinkle  ? step.wrinkleConfig.Wrinkle.Get()
                          : mode == EGameLevelMode::EyeBag ? step.eyeBagConfig.EyeBag.Get()
                                                           : step.tattooConfig.Tattoo.Get();
        ASSERT_TRUE(mask);
        const std::vector<glm::vec3> points = MaskOnPart("Face", *mask);
        ExpectInView(points, 0.1f, mask->name.c_str());
        all.insert(all.end(), points.begin(), points.end());
    }
    ExpectCentred(all, 0.15f, "the face's masks");
    // The rectangle in which the brush turns the head, and the tools' rest.
    const Transform& area = player->FaceAnimArea.eyeArea->transform();
    const glm::vec3 c = area.position(), half = area.localScale() * 0.5f;
    ExpectInView({{-half.x, c.y - half.y, c.z}, {half.x, c.y + half.y, c.z}}, 0.02f, "the brush area");
    ExpectInView({{0.077f, 1.626f, -2.902f}}, 0.05f, "the smoothing tools' rest");
}

TEST_F(CameraControlShotsTest, TheInjectionShotsFrameTheHeldOutHandsBloodTheProjectorAndTheSyringe) {
    Pose(ECharacterAnimId::ShenShou, 3.0f);
    for (ESceneType shot : {ESceneType::InjectionScan_RightHand, ESceneType::Injection_RightHand}) {
        SCOPED_TRACE(std::string(EnumName(shot)));
        Frame(shot);
        for (int level : {0, 3}) {
            const auto blood = StepOf(level, EGameLevelMode::Injection).injectionConfig.blood.Get();
            ASSERT_TRUE(blood);
            const std::vector<glm::vec3> points = MaskOnPart("RightHand", *blood);
            ExpectInView(points, 0.15f, blood->name.c_str());
            ExpectCentred(points, 0.2f, blood->name.c_str());
        }
        if (shot == ESceneType::InjectionScan_RightHand) ExpectInView({{-0.223f, 1.406f, -2.805f}}, 0.05f, "the projector");
    }
}

TEST_F(CameraControlShotsTest, TheShavingShotFramesTheRaisedArmsArmpitAndTheShaver) {
    Pose(ECharacterAnimId::ZuoDaiJi);
    player->TrunBody(100.0f, 1.0f);
    ik()->SetIKData(platform::AvatarIKGoal::RightHand, &player->AvatarNode->Lift_Hand_R->transform())->followType =
        EIKFollowType::Hard;
    StepFor(2.5f);
    Frame(ESceneType::ShaveArmpits_Right);
    const ShaveArmpitsConfig& shave = StepOf(2, EGameLevelMode::ShaveArmpits).shaveArmpitsConfig;
    const glm::vec3 hair = player->AvatarNode->spine2->transform().TransformPoint(shave.bonePos);
    ExpectInView({hair}, 0.2f, "the armpit hair");
    ExpectCentred({hair}, 0.2f, "the armpit hair");
    ExpectInView({{-0.089f, 1.473f, -3.019f}}, 0.05f, "the shaver's rest");
}

TEST_F(CameraControlShotsTest, TheWholeCustomerIsInTheWalkTheThanksAndTheEndShots) {
    auto head = [&] { return ik()->GetBone(platform::HumanBodyBones::Head)->position() + glm::vec3(0, 0.12f, 0); };
    auto feet = [&] {
        return (ik()->GetBone(platform::HumanBodyBones::LeftFoot)->position() +
                ik()->GetBone(platform::HumanBodyBones::RightFoot)->position()) * 0.5f;
    };
    Frame(ESceneType::Table);
    Pose(ECharacterAnimId::ZuoDaiJi);
    ExpectInView({head(), feet()}, 0.03f, "seated, in the table shot");
    for (ESceneType shot : {ESceneType::ExitGame, ESceneType::GameOverLookRole}) {
        Frame(shot);
        ExpectInView({head(), feet()}, 0.03f, EnumName(shot).data());
    }
    Frame(ESceneType::UIHall);
    ExpectInView({{0.0f, 1.2f, -2.3f}, {0.0f, 0.4f, -2.6f}}, 0.1f, "the chair, in the hall's shot");
    // Standing at the door and at the chair, during the walk's shot.
    Pose(ECharacterAnimId::Idle);
    Frame(ESceneType::Table);
    for (const char* place : {"InitPos", "Chair"}) {
        player->transform().SetPosition(Place(place).pos);
        engine.Step();
        ExpectInView({head(), feet()}, 0.03f, place);
    }
}

}  // namespace

namespace {

// Level 0 played from "Start" to its first step, the rose on the back of the right hand.
class RoleTemplateShippedTest : public CustomerScene {
protected:
    RoleTemplateShippedTest() { fixtureModel = false; }
};

TEST_F(RoleTemplateShippedTest, ARayThroughAMaskTexelOnTheScreenHitsTheRightHandAtThatTexel) {
    GameStateMgr* flow = GameStateMgr::Instance();
    flow->StartGame();
    CameraControl* control = CameraControl::Instance();
    ASSERT_TRUE(StepUntil(
        [&] {
            return flow->GameMode == EGameLevelMode::Tattoo && control->lastType == ESceneType::Tattoo_RightHand &&
                   !control->moveTween.IsActive();
        },
        3000));
    StepFor(0.6f);  // the laser is in and the hand's collider baked on the seated pose
    const LevelConfig* step = flow->CurConfig();
    ASSERT_NE(step, nullptr);
    const auto mask = step->tattooConfig.Tattoo.Get();
    ASSERT_TRUE(mask);
    RoleProperty* materials = flow->Player->roleProperty.Get();
    ASSERT_NE(materials->upMesh.Get(), nullptr);
    platform::MeshCollider* collider = materials->upMesh->meshCollider.Get();
    ASSERT_NE(collider, nullptr);
    ASSERT_NE(collider->sharedMesh(), nullptr);
    EXPECT_EQ(&collider->gameObject(), &materials->RightHand->gameObject());
    platform::Camera* camera = platform::Camera::main();

    const std::vector<glm::ivec2>& listed = step->tattooConfig.Pixel.list;
    ASSERT_FALSE(listed.empty());
    const platform::Mesh& posed = *collider->sharedMesh();  // the pose the collider was baked in
    int cast = 0;
    for (size_t i = 0; i < listed.size(); i += listed.size() / 40 + 1) {
        const glm::ivec2 texel = listed[i];
        SCOPED_TRACE(std::to_string(texel.x) + "," + std::to_string(texel.y));
        std::optional<glm::vec3> onHand = TexelOnPart(collider->transform(), posed, TexelCentre(*mask, texel));
        ASSERT_TRUE(onHand);
        const glm::vec3 screen = camera->WorldToScreenPoint(*onHand);
        ASSERT_GT(screen.z, 0.0f);
        ASSERT_TRUE(screen.x > 0 && screen.x < platform::Screen::width() && screen.y > 0 &&
                    screen.y < platform::Screen::height());
        const std::optional<platform::RaycastHit> hit =
            platform::Physics::Raycast(camera->ScreenPointToRay(glm::vec2(screen)), 5.0f, 1 << GameLayerDefine::Player);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->collider.Get(), collider);
        const glm::vec2 at = hit->textureCoord * glm::vec2(mask->width(), mask->height());
        EXPECT_LE(std::abs(std::floor(at.x) - static_cast<float>(texel.x)), 1.0f) << at.x;
        EXPECT_LE(std::abs(std::floor(at.y) - static_cast<float>(texel.y)), 1.0f) << at.y;
        ++cast;
    }
    EXPECT_GE(cast, 30);
}

}  // namespace
