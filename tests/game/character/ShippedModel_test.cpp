// The shipped customer in the shipped room: the template's contract on the real model, the camera
// shots framing what each procedure works on, a tool's ray through a mask texel on screen reaching
// the right hand at that texel, and the touchable part's re-baked collider lying where the part is
// drawn in each procedure's pose and shot.
#include <algorithm>
#include <vector>

#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CameraControl.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/FaceUpdate.h"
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

// The touchable part's collider against the part as it is drawn. Each case puts the customer in a
// procedure's pose and the camera in its shot with the finger down (the touch zoom in), makes the
// part touchable afresh (its collider then holds the bind pose), re-bakes it the way the procedure
// does, lets the frame be drawn, and casts the tools' ray through points of the drawn skin.
class UpdateMeshShippedTest : public CameraControlShotsTest {
protected:
    enum class Posture { SeatedIdle, HandHeldOut, Shaving };
    enum class Bake { Once, ForAWhile, EveryStep };

    void Take(Posture posture) {
        if (posture == Posture::SeatedIdle) {
            Pose(ECharacterAnimId::ZuoDaiJi);
        } else if (posture == Posture::HandHeldOut) {
            Pose(ECharacterAnimId::ShenShou, 3.0f);
        } else {
            // The shaving mode's: turned, the right hand raised by its IK goal, the animation frozen.
            Pose(ECharacterAnimId::ZuoDaiJi);
            player->TrunBody(100.0f, 1.0f);
            ik()->SetIKData(platform::AvatarIKGoal::RightHand, &player->AvatarNode->Lift_Hand_R->transform())
                ->followType = EIKFollowType::Hard;
            StepFor(1.5f);
            logic->PauseAnim();
        }
    }

    // The first crossing of `ray` with `mesh` drawn in `space`, either face, at distance 0 or more.
    static std::optional<float> FirstCrossing(const Transform& space, const platform::Mesh& mesh,
                                              const platform::Ray& ray) {
        const auto& tris = mesh.triangles();
        const auto& v = mesh.vertices();
        std::optional<float> best;
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            const glm::vec3 a = space.TransformPoint(v[tris[t]]);
            const glm::vec3 e1 = space.TransformPoint(v[tris[t + 1]]) - a,
                            e2 = space.TransformPoint(v[tris[t + 2]]) - a;
            const glm::vec3 p = glm::cross(ray.direction, e2);
            const float det = glm::dot(e1, p);
            if (std::abs(det) < 1e-20f) continue;
            const glm::vec3 o = ray.origin - a;
            const float u = glm::dot(o, p) / det;
            const glm::vec3 q = glm::cross(o, e1);
            const float w = glm::dot(ray.direction, q) / det;
            const float d = glm::dot(e2, q) / det;
            if (u < 0 || w < 0 || u + w > 1 || d < 0) continue;
            if (!best || d < *best) best = d;
        }
        return best;
    }
};

TEST_F(UpdateMeshShippedTest, ARayThroughTheDrawnSkinMeetsTheRebakedColliderWhereItIsDrawn) {
    struct Case {
        const char* what;
        Posture posture;
        EPartType part;
        ESceneType shot;
        float zoom;        // the procedure's touch zoom
        bool overTheSpot;  // the insertion's move: the rig over the blood spot, the field of view 27
        Bake bake;         // as the procedure re-bakes
    } cases[] = {
        {"a tattoo on the resting hand", Posture::SeatedIdle, EPartType::RightHand,
         ESceneType::Tattoo_RightHand, 0.3f, false, Bake::ForAWhile},
        {"wrinkles, the head looking at the camera", Posture::SeatedIdle, EPartType::Face, ESceneType::Face,
         0.3f, false, Bake::EveryStep},
        {"the scan over the held-out hand", Posture::HandHeldOut, EPartType::RightHand,
         ESceneType::InjectionScan_RightHand, 0.05f, false, Bake::Once},
        {"the syringe dragged over the held-out hand", Posture::HandHeldOut, EPartType::RightHand,
         ESceneType::Injection_RightHand, 0.05f, false, Bake::Once},
        {"the dose pushed over the spot", Posture::HandHeldOut, EPartType::RightHand,
         ESceneType::Injection_RightHand, 0.05f, true, Bake::Once},
        {"the shaving pose, the arm raised", Posture::Shaving, EPartType::TopClothing,
         ESceneType::ShaveArmpits_Right, 0.5f, false, Bake::EveryStep},
        {"the shaving pose, the hand raised", Posture::Shaving, EPartType::RightHand,
         ESceneType::ShaveArmpits_Right, 0.5f, false, Bake::EveryStep},
    };
    RoleProperty* materials = player->roleProperty.Get();
    ASSERT_NE(materials, nullptr);
    // A blink moves the lids between a bake and the drawing of the frame; the poses here hold still.
    player->FaceUpdate->IsCanEyeStandby = false;
    Posture posed = Posture::SeatedIdle;
    Take(posed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.posture != posed) Take(posed = c.posture);
        Frame(c.shot);
        camera->transform().SetLocalPosition({0.0f, 0.0f, c.zoom});
        if (c.overTheSpot) {
            const auto blood = StepOf(0, EGameLevelMode::Injection).injectionConfig.blood.Get();
            ASSERT_TRUE(blood);
            glm::vec3 spot(0.0f);
            const std::vector<glm::vec3> points = MaskOnPart("RightHand", *blood);
            for (const glm::vec3& p : points) spot += p / static_cast<float>(points.size());
            Transform& rig = CameraControl::Instance()->transform();
            rig.SetPosition({spot.x, rig.position().y, spot.z});
            camera->SetFieldOfView(27.0f);
        }
        StepFor(1.0f);  // the head settles on the camera

        // Touchable, its collider back on the bind pose as a part made touchable starts.
        materials->SetUpdateMesh(c.part);
        engine.Step();
        UpdateMesh* updater = materials->upMesh.Get();
        ASSERT_NE(updater, nullptr);
        platform::MeshCollider* collider = updater->meshCollider.Get();
        platform::SkinnedMeshRenderer* renderer = updater->meshRenderer.Get();
        ASSERT_TRUE(collider && renderer);
        collider->SetSharedMesh(renderer->sharedMesh());
        const int before = updater->BakeCount();
        if (c.bake == Bake::Once) {
            updater->OnUpdateMesh();  // now, as the syringe and the projector do in their frame step
            engine.Step();
        } else {
            if (c.bake == Bake::ForAWhile)
                updater->OnUpdateMesh(0.5f);
            else
                updater->isEverUpdate = true;
            // Up to the frame whose physics step baked, drawn after it.
            ASSERT_TRUE(StepUntil([&] { return updater->BakeCount() > before; }, 10));
        }
        ASSERT_GT(updater->BakeCount(), before);

        std::shared_ptr<const platform::Mesh> drawn = renderer->CurrentMesh();
        ASSERT_TRUE(drawn);
        const Transform& space = renderer->transform();
        const auto& tris = drawn->triangles();
        const auto& v = drawn->vertices();
        const auto& uvs = drawn->uv();
        const glm::vec3 eye = camera->transform().position();
        // Per point seen: cut away by the near plane, missed by the ray, or met away from it.
        int seen = 0, clipped = 0, missed = 0, off = 0;
        float worstGap = 0.0f, worstUV = 0.0f;
        glm::vec2 worstAt(0.0f);
        for (size_t t = 0; t + 2 < tris.size(); t += 3 * 3) {
            const glm::vec3 a = space.TransformPoint(v[tris[t]]), b = space.TransformPoint(v[tris[t + 1]]),
                            d = space.TransformPoint(v[tris[t + 2]]);
            // A collapsed triangle's middle lies on its neighbours, which carry other coordinates.
            if (glm::length(glm::cross(b - a, d - a)) < 2e-7f) continue;
            const glm::vec3 point = (a + b + d) / 3.0f;
            const glm::vec2 uv = (uvs[tris[t]] + uvs[tris[t + 1]] + uvs[tris[t + 2]]) / 3.0f;
            const glm::vec3 screen = camera->WorldToScreenPoint(point);
            if (screen.x < 1 || screen.y < 1 || screen.x > platform::Screen::width() - 1 ||
                screen.y > platform::Screen::height() - 1 || screen.z <= 0)
                continue;
            // Only the skin the camera faces: the first of the part's surfaces on the line from the eye.
            const float reach = glm::distance(eye, point);
            const std::optional<float> first = FirstCrossing(space, *drawn, {eye, (point - eye) / reach});
            if (!first || *first < reach - 1e-4f) continue;
            ++seen;
            // Cut away by the near plane, the skin is not drawn there and the ray starts behind it.
            if (screen.z <= camera->nearClipPlane()) {
                ++clipped;
                continue;
            }
            // The part's own collider: other parts, and their colliders, may stand in front of it.
            const std::optional<platform::RaycastHit> hit =
                collider->Raycast(camera->ScreenPointToRay(glm::vec2(screen)), 5.0f);
            if (!hit) {
                ++missed;
                continue;
            }
            const float gap = glm::distance(hit->point, point), uvGap = glm::distance(hit->textureCoord, uv);
            if (gap > 0.002f || uvGap > 0.005f) ++off;
            if (gap > worstGap) worstAt = uv;
            worstGap = std::max(worstGap, gap);
            worstUV = std::max(worstUV, uvGap);
        }
        const std::string figures =
            std::to_string(seen) + " points seen, " + std::to_string(clipped) + " cut by the near plane, " +
            std::to_string(missed) + " missed, " + std::to_string(off) + " met away; worst " +
            std::to_string(worstGap * 1000.0f) + " mm (at uv " + std::to_string(worstAt.x) + ", " +
            std::to_string(worstAt.y) + "), uv " + std::to_string(worstUV);
        RecordProperty(c.what, figures);
        EXPECT_GE(seen, 20) << figures;
        EXPECT_EQ(clipped, 0) << figures;
        EXPECT_EQ(missed, 0) << figures;
        EXPECT_EQ(off, 0) << figures;
        updater->isEverUpdate = false;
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
