// Camera shots (every shipped shot reached in its time; cuts, fade cuts, repeats, missing shots),
// the touch zoom, the sway and the field of view.
#include <filesystem>
#include <fstream>

#include "framework/ui/UIFade.h"
#include "framework/ui/UIMgr.h"
#include "game/character/CameraControl.h"
#include "game/character/GameSceneManager.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Util.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/ui/Image.h"
#include "tests/game/character/CustomerScene.h"

namespace {

// Drives the camera's shots, touch zoom, sway and field of view in the loaded first scene. A test
// makes a request on the control, steps the engine for a share of the expected time, then reads
// back the rig's pose, the camera's field of view or the set's visibility. The fixture looks these
// objects up once the base scene is loaded, and the scene keeps owning them. Tests that need exact
// numbers write shots of their own before their first request, which moves the content root and
// resets the shot dictionary. Teardown resets the dictionary again and deletes that folder.
bool SameRotation(const glm::quat& a, const glm::quat& b, float tolerance = 1e-5f) {
    // A quaternion and its negative are the same turn, so the sign of the dot product is dropped:
    // a dot of -1 gives |1 - 1| = 0 and passes. The default tolerance of 1e-5 lets about half a
    // degree through.
    return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < tolerance;
}

class CameraControlTest : public CustomerScene {
protected:
    void SetUp() override {
        CustomerScene::SetUp();
        control = CameraControl::Instance();
        ASSERT_NE(control->Camera.Get(), nullptr) << "the scene's rig carries its camera";
        rig = &control->transform();
        camera = control->Camera.Get();
        site = GameIo::SceneManager()->SiteModel.Get();
        ASSERT_NE(site, nullptr);
    }
    // Replaces the shots by these, in a folder of their own.
    void UseShots(const std::vector<std::pair<std::string, std::string>>& shots) {
        // The process id keeps test processes that run side by side out of each other's folder,
        // and clearing it first drops whatever an earlier process with the same id left behind.
        scratch = std::filesystem::temp_directory_path() / ("salon-shots-" + std::to_string(::getpid()));
        std::filesystem::remove_all(scratch);
        std::filesystem::create_directories(scratch / "Config" / "Camera");
        // The unnamed stream is closed at the end of each pass, so every file is written out
        // before a shot is looked up.
        for (const auto& [name, json] : shots) std::ofstream(scratch / "Config" / "Camera" / (name + ".json")) << json;
        platform::Resources::SetContentRoot(scratch.string());
        // The reset has to go with the new root, or shots already loaded from the earlier one
        // could still be served.
        CameraConfig::ResetConfigDic();
    }
    // The content root is not put back here, because the base SetUp sets it again for the next
    // test.
    void TearDown() override {
        CameraConfig::ResetConfigDic();
        if (!scratch.empty()) std::filesystem::remove_all(scratch);
        CustomerScene::TearDown();
    }
    // Builds the JSON of one shot by hand. The tests use type 0 for a plain move, 1 for a fade cut
    // and 2 for a cut that begins at lastPos and lastRot. The keys must be spelled exactly so,
    // with a capital in LastRot but not in lastPos.
    static std::string Shot(int type, glm::vec3 pos, glm::vec3 rot, float time, float fov, bool closeSite,
                            glm::vec3 lastPos = {}, glm::vec3 lastRot = {}) {
        auto v = [](glm::vec3 p) {
            return "{\"x\":" + std::to_string(p.x) + ",\"y\":" + std::to_string(p.y) + ",\"z\":" + std::to_string(p.z) +
                   "}";
        };
        return "{\"CameraType\":" + std::to_string(type) + ",\"pos\":" + v(pos) + ",\"rot\":" + v(rot) +
               ",\"time\":" + std::to_string(time) + ",\"moveCurve\":{\"keys\":[]},\"isCloseSite\":" +
               (closeSite ? "true" : "false") + ",\"FOV\":" + std::to_string(fov) + ",\"lastPos\":" + v(lastPos) +
               ",\"LastRot\":" + v(lastRot) + "}";
    }

    CameraControl* control = nullptr;
    platform::Transform* rig = nullptr;
    platform::Camera* camera = nullptr;
    platform::GameObject* site = nullptr;
    // Stays empty unless UseShots ran, which is how TearDown knows whether there is a folder to
    // delete.
    std::filesystem::path scratch;
};

TEST_F(CameraControlTest, EveryShippedShotIsReachedInItsTime) {
    const CameraConfig::Dictionary& shots = CameraConfig::ConfigDic();
    ASSERT_EQ(shots.size(), static_cast<size_t>(kSceneTypeCount));
    // Every shot once, the hall last: it was the current shot at start.
    for (int i = 1; i <= kSceneTypeCount; ++i) {
        // The modulo turns the last i into 0, so the loop visits 1, 2 and so on up to the count
        // less one, then 0. Starting with 0 would request the shot that is already current, and
        // that request would be ignored.
        const auto type = static_cast<ESceneType>(i % kSceneTypeCount);
        const CameraConfig& shot = *shots.at(type);
        SCOPED_TRACE(shot.name);
        control->DoCameraConfig(type);
        EXPECT_EQ(control->lastType, type);
        // Compares addresses: the control must hold the dictionary's own entry, not an equal copy.
        EXPECT_EQ(control->config.get(), &shot);
        if (shot.CameraType == ECameraType::Cut) {
            // Checked before any frame is stepped, so the jump has to happen inside the request
            // itself.
            EXPECT_EQ(rig->position(), shot.lastPos);
        }
        StepFor(shot.time * 0.5f);
        // A shot that is already at its goal halfway, for example one that barely moves, has no
        // running move to check.
        if (glm::distance(rig->position(), shot.pos) > 1e-3f) {
            EXPECT_TRUE(control->moveTween.IsActive()) << "still on its way halfway";
        }
        // The extra 0.011 s carries the clock just past the end of the move, so the final pose is
        // written before it is read.
        StepFor(shot.time * 0.5f + 0.011f);
        EXPECT_LT(glm::distance(rig->position(), shot.pos), 1e-4f);
        EXPECT_TRUE(SameRotation(rig->rotation(), platform::EulerToQuat(shot.rot)));
        EXPECT_NEAR(camera->fieldOfView(), shot.FOV, 1e-3f);
        StepFor(0.6f);  // a fade cut's curtain is open again
        EXPECT_EQ(site->activeSelf(), !shot.isCloseSite);
    }
}

TEST_F(CameraControlTest, TheFirstHallRequestLeavesTheStartingPoseAndARepeatIsIgnored) {
    const glm::vec3 start{0.3f, 1.2f, -6.0f};
    rig->SetPosition(start);
    control->DoCameraConfig(ESceneType::UIHall);
    StepFor(2.0f);
    // The hall already counts as the current shot, so asking for it starts no move, and the rig
    // keeps the pose set by hand.
    EXPECT_EQ(rig->position(), start);

    control->DoCameraConfig(ESceneType::Face);
    StepFor(0.2f);
    control->moveTween.Kill();  // interrupted on the way
    const glm::vec3 stopped = rig->position();
    // The repeat is judged by the last requested shot, not by whether the rig arrived. The
    // broken-off move is therefore not resumed.
    control->DoCameraConfig(ESceneType::Face);
    StepFor(2.0f);
    EXPECT_EQ(rig->position(), stopped);
}

TEST_F(CameraControlTest, AMissingShotIsReportedAndChangesNothing) {
    UseShots({{"Table", Shot(0, {0, 1.5f, -4.5f}, {10, 0, 0}, 1.0f, 55.0f, false)}});
    const glm::vec3 before = rig->position();
    control->DoCameraConfig(ESceneType::Face);
    EXPECT_EQ(Util::LastDialogMessage(), "找不到此镜头配置：Face");
    // The failed request must not be recorded as the current shot, so the hall still stands here.
    EXPECT_EQ(control->lastType, ESceneType::UIHall);
    StepFor(0.5f);
    EXPECT_EQ(rig->position(), before);
}

TEST_F(CameraControlTest, ACutJumpsToItsStartAndWithAnEqualFieldOfViewStartsNoFovTween) {
    UseShots({{"Face", Shot(0, {0, 1.6f, -3.3f}, {0, 0, 0}, 0.5f, 40.0f, false)},
              {"Table", Shot(2, {0, 1.5f, -4.5f}, {10, 0, 0}, 1.0f, 55.0f, false, {0, 2.0f, -5.0f}, {20, 0, 0})},
              {"ExitGame", Shot(2, {0, 1.5f, -4.0f}, {0, 0, 0}, 1.0f, 70.0f, false, {1, 2, -5}, {0, 0, 0})}});
    control->DoCameraConfig(ESceneType::Face);
    StepFor(0.6f);
    // Set after the 0.5 s Face move is over, so that its own change to 40 cannot overwrite the
    // value. It now equals the 55 of the Table shot.
    camera->SetFieldOfView(55.0f);
    control->DoCameraConfig(ESceneType::Table);
    EXPECT_EQ(rig->position(), glm::vec3(0, 2.0f, -5.0f));
    EXPECT_TRUE(SameRotation(rig->rotation(), platform::EulerToQuat({20, 0, 0})));
    EXPECT_FALSE(control->fovTween.IsActive());
    StepFor(0.5f);
    EXPECT_EQ(camera->fieldOfView(), 55.0f);
    // Halfway through the 1 s move the height is still on its way from 2.0 down to 1.5.
    EXPECT_GT(rig->position().y, 1.5f);

    StepFor(0.6f);
    control->DoCameraConfig(ESceneType::ExitGame);
    // Here the values differ, 55 against 70, and the cut still starts no tween: it writes the new
    // value before any frame passes.
    EXPECT_EQ(camera->fieldOfView(), 70.0f) << "the cut sets the field of view at once";
    EXPECT_FALSE(control->fovTween.IsActive());
}

TEST_F(CameraControlTest, AFadeCutUnderThreeTenthsOfASecondCoversAtOnceAndHidesTheSet) {
    UseShots({{"ExitGame", Shot(1, {0, 1.6f, -4.4f}, {6, 0, 0}, 0.2f, 55.0f, true)},
              {"Table", Shot(1, {0, 1.5f, -4.5f}, {10, 0, 0}, 1.3f, 55.0f, false)}});
    TavoBasic::UI::UIFade* fade = TavoBasic::UI::UIFade::main.Get();
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(site->activeSelf());
    control->DoCameraConfig(ESceneType::ExitGame);
    engine.Step();
    EXPECT_EQ(fade->image->color().a, 1.0f) << "fade-in time 0.2 - 0.3 counts as none";
    EXPECT_FALSE(site->activeSelf());

    // Lets the first fade open again, so the next cut starts from a clear screen.
    StepFor(1.0f);
    control->DoCameraConfig(ESceneType::Table);
    StepFor(0.5f);
    EXPECT_FALSE(site->activeSelf()) << "the set comes back at full cover, 1.3 - 0.3 s in";
    EXPECT_LT(fade->image->color().a, 1.0f);
    // 0.5 + 0.55 = 1.05 s, just past the moment of full cover at 1.0 s.
    StepFor(0.55f);
    EXPECT_TRUE(site->activeSelf());
}

TEST_F(CameraControlTest, TheMoveOverCallbackRunsOnceWhenTheMoveEnds) {
    int calls = 0;
    control->OnCameraMoveOver = [&] { ++calls; };
    control->DoCameraConfig(ESceneType::Face);
    // Read after the request, because config refers to the new shot only from then on.
    const float time = control->config->time;
    StepFor(time * 0.5f);
    EXPECT_EQ(calls, 0);
    StepFor(time * 0.5f + 0.02f);
    EXPECT_EQ(calls, 1);
    // The callback is dropped once it has run, so the Table move below leaves the count at 1.
    // Whoever wants another call has to set it again.
    EXPECT_FALSE(control->OnCameraMoveOver);
    control->DoCameraConfig(ESceneType::Table);
    StepFor(control->config->time + 0.02f);
    EXPECT_EQ(calls, 1);
}

TEST_F(CameraControlTest, TouchZoomDolliesInWhileHeldAndOutFromWhereverItReached) {
    GameIo::UIMgr()->CloseAll(true);  // nothing on the screen to press
    StepFor(0.1f);
    GameStateMgr::Instance()->GameMode = EGameLevelMode::Tattoo;
    auto finger = std::make_shared<platform::ScriptedPointer>();
    finger->Press({540, 300}).Hold(0.3f).Release();
    platform::Input::AddSource(finger);
    // The zoom is measured on the camera's local position, apart from the rig that the shots move.
    platform::Transform& lens = camera->transform();
    // The finger lifts after 0.3 s of a zoom that takes 1 s, so the distance reached here lies
    // between 0 and the 0.3 of this mode.
    ASSERT_TRUE(StepUntil([] { return platform::Input::GetPointerUp(); }, 100));
    const float reached = lens.localPosition().z;
    EXPECT_GT(reached, 0.0f);
    EXPECT_LT(reached, control->GetTouchDis()) << "released before the zoom-in's second was over";
    EXPECT_EQ(lens.localPosition().x, 0.0f);
    engine.Step();
    EXPECT_LE(lens.localPosition().z, reached);
    EXPECT_GT(lens.localPosition().z, 0.0f);
    StepFor(1.0f);
    EXPECT_GT(lens.localPosition().z, 0.0f) << "the zoom-out lasts 1.5 s";
    StepFor(0.5f);
    EXPECT_NEAR(lens.localPosition().z, 0.0f, 1e-6f);
    platform::Input::RemoveSource(finger);

    // Called directly, without a finger, so no release cuts the zoom short.
    control->ZoomIn(true);
    StepFor(1.05f);
    EXPECT_NEAR(lens.localPosition().z, 0.3f, 1e-5f) << "held a full second: the mode's whole distance";
    EventManager::PostEvent(EventKey::EnterGameMode);  // a new step zooms back out
    StepFor(1.55f);
    EXPECT_NEAR(lens.localPosition().z, 0.0f, 1e-6f);
}

TEST_F(CameraControlTest, TheTouchDistanceDependsOnTheProcedure) {
    struct Case {
        EGameLevelMode mode;
        float distance;
    } cases[] = {{EGameLevelMode::Injection, 0.05f}, {EGameLevelMode::Tattoo, 0.3f},
                 {EGameLevelMode::Wrinkle, 0.3f},    {EGameLevelMode::EyeBag, 0.3f},
                 {EGameLevelMode::ShaveArmpits, 0.5f}, {EGameLevelMode::None, 0.5f}};
    for (const Case& c : cases) {
        GameStateMgr::Instance()->GameMode = c.mode;
        // Exact comparison works because the expected distances are plain constants, not results
        // of a calculation.
        EXPECT_EQ(control->GetTouchDis(), c.distance) << EnumName(c.mode);
    }
}

TEST_F(CameraControlTest, TheSwayAndTheFieldOfViewTweenAndReplaceTheirPredecessors) {
    control->HorAnim(0.04f);
    StepFor(0.75f);
    EXPECT_GT(rig->position().x, 0.0f);
    // Replaces the first sway halfway. Had that one lived on, it would still be pulling x towards
    // 0.04 while this one heads for -0.04.
    control->HorAnim(-0.04f);
    StepFor(1.5f);
    EXPECT_NEAR(rig->position().x, -0.04f, 1e-5f);

    control->DoCameraFOV(30.0f, 0.5f);
    StepFor(0.25f);
    control->DoCameraFOV(80.0f, 0.5f);
    StepFor(0.51f);
    EXPECT_NEAR(camera->fieldOfView(), 80.0f, 1e-4f);
}

}  // namespace
