// The first scene's camera pieces and registry: the rig, the UI camera and its finders, the room,
// the site model and its rule, the step watcher; and the two camera helpers nothing drives.
#include <cmath>

#include "game/character/CameraControl.h"
#include "game/character/CameraManager.h"
#include "game/character/CameraView.h"
#include "game/character/GameRoom0.h"
#include "game/character/GameRoomCamMgr.h"
#include "game/character/GameSceneManager.h"
#include "game/character/UICamera.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/tools/BeautyMaster.h"
#include "platform/camera/Camera.h"
#include "tests/game/character/CustomerScene.h"

using platform::Camera;
using platform::GameObject;

namespace {

using SceneRegistryTest = CustomerScene;

// Checks the first scene's objects against the running engine that the CustomerScene fixture
// provides. The opening tests read what the scene already holds: the camera rig, the room, the
// site model and the UI camera. The later ones build small objects of their own, drive them
// through a direct call or one engine step, and compare the result with values worked out by hand.
// Objects a test adds join those of the loaded scene, so a search by name or type can meet both.
TEST_F(SceneRegistryTest, TheFirstSceneCarriesTheRigTheUICameraTheRoomAndTheStepWatcher) {
    CameraControl* control = CameraControl::Instance();
    // Counted after Instance() has run, so a rig created on demand by that call would show up here
    // as a second one.
    EXPECT_EQ(engine.FindObjectsOfType<CameraControl>().size(), 1u) << "the scene's rig, not a made one";
    ASSERT_NE(control->Camera.Get(), nullptr);
    EXPECT_EQ(control->Camera->transform().parent(), &control->transform());
    EXPECT_EQ(Camera::main(), control->Camera.Get());
    EXPECT_FALSE(control->touchMoveCurve.empty());
    const CameraConfig& hall = *CameraConfig::ConfigDic().at(ESceneType::UIHall);
    // Compared exactly, with no tolerance, because position and field of view should be copied
    // from the UIHall entry rather than reached by a move.
    EXPECT_EQ(control->transform().position(), hall.pos) << "the rig starts at the hall shot";
    EXPECT_EQ(control->Camera->fieldOfView(), hall.FOV);

    GameSceneManager* scene = GameIo::SceneManager();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->gameScene.Get(), nullptr);
    EXPECT_EQ(scene->gameScene->roomName(), "identity");
    EXPECT_NE(dynamic_cast<GameRoom0*>(scene->gameScene.Get()), nullptr);
    ASSERT_NE(scene->master.Get(), nullptr);
    EXPECT_EQ(scene->master.Get(), engine.FindObjectOfType<BeautyMaster>());
    ASSERT_NE(scene->SiteModel.Get(), nullptr);
    EXPECT_EQ(scene->SiteModel->transform().parent(), &scene->gameScene->transform());
    EXPECT_NE(scene->plane.Get(), nullptr);

    Camera* ui = UICamera::main();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->gameObject().name(), "UICamera");
    EXPECT_TRUE(ui->orthographic());
    CameraManager* finder = GameIo::Manager()->GetComponent<CameraManager>();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder->UICamera.Get(), ui);
}

TEST_F(SceneRegistryTest, TheSiteModelShowsExactlyWhenTheMainCameraIsAPerspectiveOne) {
    GameObject* site = GameIo::SceneManager()->SiteModel.Get();
    Camera* main = Camera::main();
    main->SetOrthographic(true);
    // The projection has to change before the event goes out, since the site model is judged by
    // the camera's state at that moment. No frame is stepped before the check, so the switch must
    // happen within PostEvent itself.
    EventManager::PostEvent(EventKey::CameraModeUpdate);
    EXPECT_FALSE(site->activeSelf());
    main->SetOrthographic(false);
    EventManager::PostEvent(EventKey::CameraModeUpdate);
    EXPECT_TRUE(site->activeSelf());
}

TEST_F(SceneRegistryTest, TheCameraManagerKeepsTheLastCameraNamedUICamera) {
    GameObject* holder = GameObject::Create("Finder");
    // The scene already has a camera of this name, so the search meets two matches and the newer
    // must win. The camera on "Other" is newer still, which shows that the name decides and not
    // just the age.
    GameObject* second = GameObject::Create("UICamera");
    Camera* latest = second->AddComponent<Camera>();
    GameObject::Create("Other")->AddComponent<Camera>();
    auto* finder = holder->AddComponent<CameraManager>();
    engine.Step();
    EXPECT_EQ(finder->UICamera.Get(), latest);
    EXPECT_EQ(GameSceneBase().roomName(), "null");
}

TEST_F(SceneRegistryTest, CameraViewGivesTheViewsCornersAndSize) {
    GameObject* lens = GameObject::Create("Lens");
    auto* camera = lens->AddComponent<Camera>();
    camera->SetFieldOfView(60.0f);
    camera->SetAspect(0.5f);
    lens->transform().SetPosition({1, 2, 3});
    auto* view = lens->AddComponent<CameraView>();
    view->theCamera = platform::Ref<Camera>(camera);
    engine.Step();
    // Half the view's height at distance 4 is tan(30°) * 4, about 2.309, and the aspect of 0.5
    // makes half the width about 1.155. The corners are expected in the order upper left, upper
    // right, lower left, lower right.
    const float h = std::tan(glm::radians(30.0f)) * 4.0f, w = 0.5f * h;
    const auto c = view->GetCorners(4.0f);
    const glm::vec3 centre{1, 2, 7};
    const glm::vec3 expected[4] = {centre + glm::vec3(-w, h, 0), centre + glm::vec3(w, h, 0),
                                   centre + glm::vec3(-w, -h, 0), centre + glm::vec3(w, -h, 0)};
    for (int i = 0; i < 4; ++i) EXPECT_LT(glm::distance(c[static_cast<size_t>(i)], expected[i]), 1e-5f) << i;
    float width = 0, height = 0;
    view->GetViewWightHeight(4.0f, width, height);
    EXPECT_NEAR(width, 2 * w, 1e-5f);
    EXPECT_NEAR(height, 2 * h, 1e-5f);
    // This overload takes a world point instead of a distance: z 5 lies 2 in front of the lens at
    // z 3, giving a height of about 2.309.
    view->GetViewWightHeight(glm::vec3(1, 2, 5), width, height);
    EXPECT_NEAR(height, 2 * std::tan(glm::radians(30.0f)) * 2.0f, 1e-5f);
}

TEST_F(SceneRegistryTest, TheRoomCameraManagerTakesItsCameraAndJumpsOnlyWhenToldPromptly) {
    GameObject* holder = GameObject::Create("RoomCam");
    GameObject* lens = GameObject::Create("Lens");
    lens->transform().SetParent(&holder->transform(), false);
    lens->transform().SetPosition({0, 1, -2});
    auto* camera = lens->AddComponent<Camera>();
    camera->SetFieldOfView(35.0f);
    // The lens must already be a placed child with its camera, because the checks below follow
    // without a frame in between: AddComponent alone has to find the camera, set its field of view
    // and record the start position.
    auto* rooms = holder->AddComponent<GameRoomCamMgr>();
    EXPECT_EQ(rooms->Camera.Get(), camera);
    EXPECT_EQ(camera->fieldOfView(), GameRoomCamMgr::camFieldOfView);
    EXPECT_EQ(rooms->initPos, glm::vec3(0, 1, -2));
    EXPECT_EQ(rooms->drawPos, glm::vec3(-1.66f, 1.6f, -1.74f));

    // The last field selects the kind of move. With false the lens stays at (0, 1, -2) and isLerp
    // is raised; with true, as in "jump", it is at (2, 2, 2) as soon as SetParameter returns.
    CameraMoveParameter slow{"slow", {1, 1, 1}, {0, 90, 0}, 1.0f, 1.0f, false};
    rooms->SetParameter(slow);
    EXPECT_EQ(rooms->curParameter, "slow");
    EXPECT_TRUE(rooms->isLerp);
    EXPECT_EQ(lens->transform().position(), glm::vec3(0, 1, -2));
    CameraMoveParameter jump{"jump", {2, 2, 2}, {0, 90, 0}, 1.0f, 1.0f, true};
    rooms->SetParameter(jump);
    EXPECT_LT(glm::distance(lens->transform().position(), glm::vec3(2, 2, 2)), 1e-5f);
    rooms->SetParameter(std::string("slow"));
    EXPECT_EQ(rooms->curParameter, "jump") << "by name: nothing";
}

}  // namespace
