// The scan projector over the customer fixture's hand: arrival, the rail, the beam and its box, the
// reveal on the skin, the end of the scan; and the two box receivers.
#include "ToolTestSupport.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/InjectionModeData.h"
#include "game/tools/GameProjector1.h"
#include "game/tools/ProjectorCanvas.h"
#include "game/tools/ProjectorControl.h"
#include "game/tools/ProjectorModelCanvas.h"
#include "game/tools/UpdateMesh.h"
#include "platform/render/MeshRenderer.h"

namespace {

using namespace tooltest;

const glm::vec3 kPlace{-0.223f, 1.406f, -2.805f};
const glm::vec3 kPlaceRotation{0.0f, -90.0f, 36.0f};
// The rail starts at the device's own place and runs 0.2255 along z, so its middle is at z
// -2.69225.
const glm::vec3 kRailStart{-0.223f, 1.406f, -2.805f};
const glm::vec3 kRailEnd{-0.223f, 1.406f, -2.5795f};

// The order matters: SetUp puts the mode data in place, MakeHand builds the role, Touchable gives
// the hand a collider if the test needs one, and Arrive brings in the device, which looks for
// them. Tests that need no hit on the skin leave Touchable out.
class ProjectorTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        mode = std::make_shared<InjectionModeData>();
        // The scan stores the box's position in this data when it ends, so it has to be there
        // before a device arrives.
        GameStateMgr::Instance()->GameModeData = mode;
    }
    // The hand laid across the beam, `gap` below the lens when the device is mid-rail; a second
    // skin material without the injection layer on a sleeve beside it.
    void MakeHand(float gap = 0.07f) {
        const glm::quat device = platform::EulerToQuat(kPlaceRotation);
        // The beam leaves the device along its own negative y axis.
        const glm::vec3 beam = device * glm::vec3(0, -1, 0);
        const glm::vec3 mid = (kRailStart + kRailEnd) * 0.5f;
        // The lens sits 0.018 along the beam from the device's origin; gap is measured from here,
        // not from the origin.
        const glm::vec3 lens = mid + device * glm::vec3(0, -0.018f, 0);
        platform::Engine::InstantiateScope scope;
        role = platform::GameObject::Create("Role0");
        // The extra quarter turn about x points the role's z axis along the beam, so its flat
        // parts lie squarely across it.
        role->transform().SetRotation(device * platform::EulerToQuat({90.0f, 0.0f, 0.0f}));
        property = role->AddComponent<RoleProperty>();
        hand = MakePart(&role->transform(), "RightHand", lens + beam * gap, 0.25f, SkinMaterial("Role0_RightHand"));
        // The sleeve is 0.6 away along the rail's direction, while the rail is 0.2255 long, so the
        // beam does not meet it.
        sleeve = MakePart(&role->transform(), "TopClothing", lens + beam * gap + glm::vec3(0, 0, 0.6f), 0.05f,
                          SkinMaterial("Role0_TopClothing"));
        property->RightHand = hand.renderer;
        property->TopClothing = sleeve.renderer;
        // This switch is set on the hand alone; the sleeve stays without it to show that the fade
        // passes it by.
        hand.material->SetFloat("Injection", 1.0f);
        GameStateMgr::Instance()->Role = role;
    }
    // As the injection mode does at entry: the hand becomes the touchable part.
    void Touchable() { property->SetUpdateMesh(EPartType::RightHand); }
    void Arrive() {
        device = platform::Resources::Instantiate("Assets/Resources/Model/GameProjector.prefab");
        ASSERT_NE(device, nullptr);
        // The place must be set before the first step, since the arrival starts from it: the
        // device shows up 0.5 to the left and slides in.
        device->transform().SetLocalPosition(kPlace);
        device->transform().SetLocalEulerAngles(kPlaceRotation);
        control = device->GetComponent<::ProjectorControl>();
        projector = device->GetComponent<GameProjector1>();
        ASSERT_NE(control, nullptr);
        ASSERT_NE(projector, nullptr);
        engine.Step();
        EXPECT_NEAR(device->transform().position().x, kPlace.x - 0.5f, 0.01f) << "it comes in from the left";
        RunFor(1.0f);
        ASSERT_TRUE(control->isInit);
    }
    std::shared_ptr<InjectionModeData> mode;
    platform::GameObject* role = nullptr;
    RoleProperty* property = nullptr;
    Part hand, sleeve;
    // The device destroys itself when the scan ends, so these pointers are good just until then;
    // tests that go on longer watch it through a Ref.
    platform::GameObject* device = nullptr;
    ::ProjectorControl* control = nullptr;
    GameProjector1* projector = nullptr;
};

TEST_F(ProjectorTest, AQuickTapEndsTheScanOneSecondLaterAtTheMiddleOfTheRail) {
    MakeHand();
    Touchable();
    // Kept from before the arrival, so that the bake counted below is the device's doing.
    UpdateMesh* touchable = property->upMesh.Get();
    ASSERT_NE(touchable, nullptr);
    Arrive();
    EXPECT_EQ(touchable->BakeCount(), 1) << "the arrival re-bakes the touchable part once";
    const glm::vec3 mid = (control->v1 + control->v2) * 0.5f;
    EXPECT_NEAR(glm::distance(device->transform().position(), mid), 0.0f, 1e-4f);

    int done = 0;
    auto onDone = EventListener::Keyed(this, 1, [&](EventMessageArgs*) { ++done; });
    EventManager::RegisterEvent(EventKey::ProjectorDone, onDone);
    platform::Ref<platform::GameObject> alive(device);
    finger->Press({540.0f, 960.0f}).Release();
    RunFor(0.05f);
    EXPECT_TRUE(projector->IsActive()) << "the beam stays on after the release";
    EXPECT_TRUE(projector->LEDScreen->activeSelf());
    EXPECT_EQ(Count(platform::HapticTypes::MediumImpact), 1);
    // Read while the device still exists, to compare with the position the mode keeps after it is
    // gone.
    const glm::vec3 box = projector->ProjectorArea->position();
    // At 0.95 s since the tap the end is still pending; the next run reaches 1.15 s, past the one
    // second.
    RunFor(0.9f);
    EXPECT_TRUE(alive);
    EXPECT_EQ(done, 0);
    RunFor(0.2f);
    EXPECT_FALSE(alive);
    EXPECT_EQ(done, 1);
    EXPECT_NEAR(glm::distance(mode->bloodPos, box), 0.0f, 1e-5f);
    EventManager::UnregisterEvent(EventKey::ProjectorDone, onDone);
}

TEST_F(ProjectorTest, ANewTouchWithinTheSecondCancelsThePendingEnd) {
    MakeHand();
    Arrive();
    platform::Ref<platform::GameObject> alive(device);
    // The second touch comes at 0.8 s, before the end is due, and lifts at about 1.3 s, which
    // starts a new second.
    finger->Press({540.0f, 960.0f}).Release().Hold(0.8f).Press({540.0f, 960.0f}).Hold(0.5f).Release();
    // At 1.5 s the first end would be over by half a second. The device is still there and waits
    // for the new end, due at about 2.3 s.
    RunFor(1.5f);
    EXPECT_TRUE(alive);
    EXPECT_TRUE(control->waitDetory);
    RunFor(1.0f);
    EXPECT_FALSE(alive);
}

// The vertical drag moves the device along the rail: half the screen height covers it all, and the
// excess past an end must be dragged back.
TEST_F(ProjectorTest, DraggingMovesTheDeviceAlongTheRailAndStoresTheExcess) {
    MakeHand();
    Arrive();
    const float h = 1920.0f;
    // The position is counted in screen heights: 0 at v1, 0.5 at v2, and 0.25 at the middle, where
    // the device rests. Going down by half the height gives 0.25 - 0.5 = -0.25, while the device
    // stops at v1.
    finger->Press({540.0f, 1200.0f}).HoldFrames(1).MoveTo({540.0f, 1200.0f - h / 2}, 4000.0f).HoldFrames(2);
    RunFor(0.4f);
    EXPECT_NEAR(control->lerp, -0.25f, 1e-3f);
    EXPECT_NEAR(glm::distance(device->transform().position(), control->v1), 0.0f, 1e-4f);
    // A quarter of the height back up uses up the stored excess and brings the value to 0, so the
    // device has not moved yet.
    finger->MoveTo({540.0f, 1200.0f - h / 4}, 4000.0f).HoldFrames(2);
    RunFor(0.3f);
    EXPECT_NEAR(control->lerp, 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(device->transform().position(), control->v1), 0.0f, 1e-4f) << "still at the start";
    // From 720 to 1680 is again half the height: the value goes from 0 to 0.5, the far end of the
    // rail.
    finger->MoveTo({540.0f, 1200.0f + h / 4}, 4000.0f).HoldFrames(2);
    RunFor(0.3f);
    EXPECT_NEAR(glm::distance(device->transform().position(), control->v2), 0.0f, 1e-4f);
}

// The box lands where the beam meets the skin, and the reveal fades in once on the materials that
// show the blood layer.
TEST_F(ProjectorTest, TheBeamPlacesTheBoxOnTheSkinAndFadesTheRevealInOnce) {
    MakeHand(0.07f);
    Touchable();
    // Added before the device arrives, so it has started and joined the receivers by the time the
    // beam comes on. It collects the materials of both hand and sleeve.
    auto* canvas = role->AddComponent<ProjectorModelCanvas>();
    Arrive();
    ASSERT_EQ(canvas->ProjectorMat.size(), 2u);
    finger->Press({540.0f, 960.0f}).Hold(2.0f).Release();
    RunFor(0.1f);
    ASSERT_TRUE(projector->curHit.collider);
    // Measured from the device's origin: 0.018 to the lens plus the 0.07 gap.
    EXPECT_NEAR(projector->ProjectorArea->localPosition().y, -0.018f - 0.07f, 1e-3f);
    const glm::vec3 size = projector->AreaSize->localScale();
    EXPECT_EQ(hand.material->GetVector("_AreaSize"), glm::vec4(size, 0.0f));
    // The box matrix maps the box's centre to the origin of its space.
    const glm::mat4 box = hand.material->GetMatrix("AreaMatrix");
    // This holds if the matrix goes from world to box space; its inverse would send the centre
    // elsewhere.
    const glm::vec3 centre = glm::vec3(box * glm::vec4(projector->ProjectorArea->position(), 1.0f));
    EXPECT_NEAR(glm::length(centre), 0.0f, 1e-4f);

    RunFor(0.6f);
    EXPECT_NEAR(hand.material->GetFloat("_InjectionFade"), 0.8f, 1e-4f);
    EXPECT_EQ(sleeve.material->GetFloat("_InjectionFade"), 0.0f) << "its injection layer is off";
    // The beam still hits in each frame here. If each hit started the fade again, a tween would
    // still be running.
    EXPECT_FALSE(platform::Tweens::IsTweening(*canvas)) << "one fade-in while the beam keeps hitting";
    EXPECT_TRUE(projector->curHit.collider);

    // The finger is still down, so the beam stays on and the loss of the hit alone has to bring
    // the fade back to 0.
    hand.object->SetLayer(0);  // the beam loses the skin: the reveal fades out
    RunFor(0.6f);
    EXPECT_FALSE(projector->curHit.collider);
    EXPECT_NEAR(hand.material->GetFloat("_InjectionFade"), 0.0f, 1e-4f);
}

TEST_F(ProjectorTest, TheBoxGrowsWithItsDepthBelowTheDevice) {
    MakeHand();
    Arrive();
    struct Case {
        float height;
        float size;
    };
    // The width grows linearly with depth: each further 0.0525 adds 0.025, so -0.015 gives 0.025
    // and -0.0675 gives 0.05. The box's y size stays 0.1.
    for (const Case c : {Case{-0.015f, 0.025f}, Case{-0.0675f, 0.05f}, Case{-0.12f, 0.075f}, Case{-0.1725f, 0.1f}}) {
        SCOPED_TRACE(c.height);
        glm::vec3 local = projector->ProjectorArea->localPosition();
        local.y = c.height;
        projector->ProjectorArea->SetLocalPosition(local);
        // Called directly, with no engine step in between, so the beam can't move the box away
        // from the height just set.
        projector->UpdateProjector1Area();
        const glm::vec3 s = projector->AreaSize->localScale();
        EXPECT_NEAR(s.x, c.size, 1e-5f);
        EXPECT_NEAR(s.z, c.size, 1e-5f);
        EXPECT_NEAR(s.y, 0.1f, 1e-6f);
    }
}

TEST_F(ProjectorTest, CanvasesJoinWhenTheyStartAndLeaveWhenDestroyed) {
    MakeHand();
    auto* canvas = role->AddComponent<ProjectorModelCanvas>();
    // Adding the component is not enough: it joins the list when it starts, in the next step.
    EXPECT_TRUE(ProjectorModelCanvas::Canvas().empty());
    engine.Step();
    ASSERT_EQ(ProjectorModelCanvas::Canvas().size(), 1u);
    ProjectorModelCanvas::PostData(glm::vec3(0.0f), glm::inverse(rootObject->transform().localToWorldMatrix()));
    EXPECT_EQ(sleeve.material->GetVector("_AreaSize"), glm::vec4(0.0f));
    platform::GameObject::Destroy(canvas);
    engine.Step();
    EXPECT_TRUE(ProjectorModelCanvas::Canvas().empty());
    ProjectorModelCanvas::PostFadeData("Injection", true);  // nobody listens: nothing happens
    // As long as the wait in which a fade finishes above, so a fade started by mistake would show
    // on the hand.
    RunFor(0.6f);
    EXPECT_EQ(hand.material->GetFloat("_InjectionFade"), 0.0f);
}

TEST(ProjectorCanvas, TakesExactlyThreeValuesAndCloseAreaEmptiesTheBox) {
    // This test has no fixture, so it makes the engine that the objects live in.
    platform::Engine engine;
    auto* object = platform::GameObject::Create("Part");
    auto* canvas = object->AddComponent<ProjectorCanvas>();
    canvas->mat = std::make_shared<platform::Material>();
    const glm::mat4 area = glm::mat4(2.0f);
    // The list is position, size, matrix. With the matrix left out the whole call is ignored, so
    // the box size stays zero.
    canvas->SetProjector({glm::vec3(1, 2, 3), glm::vec3(4, 5, 6)});
    EXPECT_EQ(canvas->mat->GetVector("_BoxSize"), glm::vec4(0.0f));
    canvas->SetProjector({glm::vec3(1, 2, 3), glm::vec3(4, 5, 6), area});
    EXPECT_EQ(canvas->mat->GetVector("_PaintUV"), glm::vec4(1, 2, 3, 0));
    EXPECT_EQ(canvas->mat->GetVector("_BoxSize"), glm::vec4(4, 5, 6, 0));
    EXPECT_EQ(canvas->mat->GetMatrix("area"), area);
    canvas->CloseArea();
    EXPECT_EQ(canvas->mat->GetVector("_BoxSize"), glm::vec4(0.0f));
}

}  // namespace
