// The eyes (look events, closed eyes, blinks) and the face volumes' events, through real trigger
// contacts of a probe moved onto each volume.
#include <vector>

#include "game/character/AnimatorIK.h"
#include "game/character/FaceCollider.h"
#include "game/character/FaceUpdate.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "tests/game/character/CustomerScene.h"

namespace {

// Checks the customer's eyes and the trigger volumes on the face that steer them. The first
// fixture seats a customer and reads the face's own Animator, its eye materials and its flags
// after events or direct calls. The second builds on it with a small probe: moving the probe onto
// a volume makes real contacts, the volume posts events, and listeners record them in order. The
// physics needs some frames to notice a move, so the probe helpers step the engine before they
// return what was posted.
class FaceUpdateTest : public CustomerScene {
protected:
    void SetUp() override {
        CustomerScene::SetUp();
        player = SpawnSeated();
        ASSERT_NE(player, nullptr);
        face = player->FaceUpdate.Get();
        animator = face->Animator.Get();
        ASSERT_NE(animator, nullptr);
    }
    bool Playing(const char* state) const { return animator->GetCurrentAnimatorStateInfo(0).IsName(state); }
    // Reads the scale back from the material itself, so a test sees what is drawn and not just the
    // value the face keeps.
    glm::vec2 EyeScale() const { return player->FaceUpdate->eyeMats.at(0)->GetTextureScale("_MainTex"); }

    PlayerBehaviour* player = nullptr;
    FaceUpdate* face = nullptr;
    platform::Animator* animator = nullptr;
};

TEST_F(FaceUpdateTest, LookEventsShiftThePupilsThroughTheEyeMaterialsScale) {
    ASSERT_FALSE(face->eyeMats.empty());
    EXPECT_EQ(face->eyeMats, face->eyeRnderer->materials()) << "the renderer's own instances";
    struct Case {
        const char* event;
        glm::vec2 tiling;
    } cases[] = {{EventKey::GameRoleEyeLookLeft, {0.83f, 1}},
                 {EventKey::GameRoleEyeLookRight, {1.29f, 1}},
                 {EventKey::GameRoleEyeLookIder, {1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Each case starts where the one before ended: the look to the right travels from 0.83 to
        // 1.29.
        const glm::vec2 from = face->tiling;
        EventManager::PostEvent(c.event);
        StepFor(0.1f);
        EXPECT_GT(glm::distance(face->tiling, from), 0.0f);
        // Less than the whole distance after 0.1 s proves a gradual shift; 0.1 + 0.11 = 0.21 s is
        // then enough to arrive.
        EXPECT_LT(glm::distance(face->tiling, from), glm::distance(c.tiling, from));
        StepFor(0.11f);
        EXPECT_EQ(face->tiling, c.tiling);
        EXPECT_EQ(EyeScale(), c.tiling);
    }
}

TEST_F(FaceUpdateTest, EyesCloseAndOpenByEventAndOneAtATimeOnlyWhenAllowed) {
    EventManager::PostEvent(EventKey::GameRoleCloseAllEyes);
    EXPECT_TRUE(face->isCloseEye);
    // No frame has been stepped, so the event is handled, and the state entered, within PostEvent.
    EXPECT_TRUE(Playing("biyanj"));
    EventManager::PostEvent(EventKey::GameRoleOpenAllEyes);
    EXPECT_FALSE(face->isCloseEye);
    EXPECT_TRUE(Playing("Standby"));

    face->isCanCloseEye = false;
    face->LeftEye_Close();
    // With the permission off both calls must change nothing, neither the flag nor the state.
    face->RightEye_Close();
    EXPECT_FALSE(face->isCloseEye);
    EXPECT_TRUE(Playing("Standby"));
    face->isCanCloseEye = true;
    face->LeftEye_Close();
    EXPECT_TRUE(face->isCloseEye);
    EXPECT_TRUE(Playing("CloseLeftEye"));
    face->RightEye_Close();
    EXPECT_TRUE(Playing("CloseRightEye"));

    // Moves the pupils off centre first, so that the reset has both a closed eye and a shifted
    // look to undo.
    face->OnLookRight();
    StepFor(0.25f);
    EventManager::PostEvent(EventKey::GameRoleResetFace);
    EXPECT_FALSE(face->isCloseEye);
    EXPECT_TRUE(Playing("Standby"));
    StepFor(0.25f);
    EXPECT_EQ(face->tiling, FaceUpdate::kLookCentre);
}

TEST_F(FaceUpdateTest, BlinksComeOneToTenSecondsApartAndNeverWhileTheEyesAreHeldClosed) {
    ASSERT_TRUE(face->IsCanEyeStandby) << "switched on when the face starts";
    std::vector<float> gaps;
    // Holds the time set for the next blink. It changes when a blink plays and the following one
    // is planned, which is how the loop notices a blink.
    float last = face->nictationTime;
    // 12000 frames are two minutes at 100 frames a second. Even with the longest gap of 10 s that
    // leaves room for more than the ten blinks asked for below.
    for (int frame = 0; frame < 100 * 120; ++frame) {
        engine.Step();
        if (face->nictationTime != last) {
            EXPECT_TRUE(Playing("xiuxiang"));
            gaps.push_back(face->nictationTime - platform::Time::time());
            last = face->nictationTime;
        }
    }
    ASSERT_GE(gaps.size(), 10u);
    for (float gap : gaps) {
        EXPECT_GE(gap, 1.0f);
        EXPECT_LE(gap, 10.0f);
    }

    face->OnCloseAllEyes();
    last = face->nictationTime;
    // 12 s is longer than the longest gap, so a blink would have come due if closed eyes did not
    // hold it back.
    StepFor(12.0f);
    EXPECT_EQ(face->nictationTime, last);
    EXPECT_TRUE(Playing("biyanj"));
    face->OnOpenAllEyes();
    face->IsCanEyeStandby = false;
    StepFor(12.0f);
    EXPECT_EQ(face->nictationTime, last);
}

// A probe with a kinematic body, moved onto the face volumes: what each contact posts, in order.
class FaceColliderTest : public FaceUpdateTest {
protected:
    void SetUp() override {
        FaceUpdateTest::SetUp();
        probe = platform::GameObject::Create("Probe");
        probe->AddComponent<platform::SphereCollider>()->radius = 0.003f;
        // A kinematic body stays where the test puts it instead of being moved by forces.
        probe->AddComponent<platform::Rigidbody>()->isKinematic = true;
        // Comes before the listeners are registered, so that contacts made while the probe is
        // being set up are not recorded.
        Away();
        for (const char* key : kKeys)
            EventManager::RegisterEvent(key, EventListener::Keyed(this, 0, [this, key](EventMessageArgs*) {
                                            posted.push_back(key);
                                        }));
    }
    void TearDown() override {
        // The listener is found again by its owner and number, so the function can be null here.
        // This has to happen before the fixture goes away, because the registered functions write
        // to its posted list.
        for (const char* key : kKeys) EventManager::UnregisterEvent(key, EventListener::Keyed(this, 0, nullptr));
        FaceUpdateTest::TearDown();
    }
    platform::Transform& Volume(const char* tag) {
        return *player->transform().FindDeep(std::string("FaceVolume_") + tag);
    }
    // Onto the volume, for a few physics steps; returns what was posted.
    std::vector<std::string> Touch(const char* tag) {
        posted.clear();
        // The position is looked up at each touch, since the volume is part of the customer and
        // can move with it.
        probe->transform().SetPosition(Volume(tag).position());
        engine.RunFrames(4);
        return posted;
    }
    std::vector<std::string> Away() {
        posted.clear();
        probe->transform().SetPosition({5, 5, 5});
        engine.RunFrames(4);
        return posted;
    }

    // Used both to register and to unregister, so the two stay in step. An event that is not in
    // this list would go unnoticed by the tests.
    static constexpr const char* kKeys[] = {EventKey::GameRoleEyeLookLeft,  EventKey::GameRoleEyeLookRight,
                                            EventKey::GameRoleEyeLookIder,  EventKey::GameRoleCloseAllEyes,
                                            EventKey::GameRoleOpenAllEyes,  EventKey::GameRoleRotHeadLeft,
                                            EventKey::GameRoleRotHeadRight, EventKey::GameRoleRotHeadCenter};
    platform::GameObject* probe = nullptr;
    std::vector<std::string> posted;
};

using Posts = std::vector<std::string>;

TEST_F(FaceColliderTest, EachVolumePostsItsEventsOnEntry) {
    // The order within each list matters, as whole vectors are compared. Of the eight volumes, the
    // two eyes alone post something when the probe leaves.
    struct Case {
        const char* tag;
        Posts onEntry, onExit;
    } cases[] = {
        {"center", {"GameRoleEyeLookIder", "GameRoleOpenAllEyes"}, {}},
        {"leftFace", {"GameRoleEyeLookLeft", "GameRoleOpenAllEyes"}, {}},
        {"rightFace", {"GameRoleEyeLookRight", "GameRoleOpenAllEyes"}, {}},
        {"rotLeft", {"GameRoleRotHeadLeft", "GameRoleOpenAllEyes"}, {}},
        {"rotRight", {"GameRoleRotHeadRight", "GameRoleOpenAllEyes"}, {}},
        {"rotCenter", {"GameRoleOpenAllEyes"}, {}},
        {"leftEye", {"GameRoleCloseAllEyes"}, {"GameRoleOpenAllEyes"}},
        {"rightEye", {"GameRoleCloseAllEyes"}, {"GameRoleOpenAllEyes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The component's tag is compared with the one parsed from the text, which ties the
        // volume's name to the events it posts.
        EXPECT_EQ(Volume(c.tag).gameObject().GetComponent<FaceCollider>()->tag,
                  [&] {
                      FaceColliderTag t{};
                      ParseFaceColliderTag(c.tag, t);
                      return t;
                  }());
        EXPECT_EQ(Touch(c.tag), c.onEntry);
        EXPECT_EQ(Away(), c.onExit);
        StepFor(1.1f);  // past the head turns' quiet second
    }
}

TEST_F(FaceColliderTest, AnEyeVolumeHoldsTheEyesClosedUntilItIsLeft) {
    Touch("leftEye");
    // Resting on the volume for half a second must not reopen the eyes; leaving it does.
    StepFor(0.5f);
    EXPECT_TRUE(face->isCloseEye);
    EXPECT_TRUE(Playing("biyanj"));
    Away();
    EXPECT_FALSE(face->isCloseEye);
}

TEST_F(FaceColliderTest, ASecondHeadTurnWithinASecondPostsNothingAtAll) {
    EXPECT_EQ(Touch("rotLeft"), (Posts{"GameRoleRotHeadLeft", "GameRoleOpenAllEyes"}));
    Away();
    // With the few frames of Touch and Away this comes to well under a second since the first
    // turn, so the next touch is still in the quiet time.
    StepFor(0.5f);
    EXPECT_EQ(Touch("rotLeft"), Posts{}) << "not even the eyes opening";
    Away();
    EXPECT_EQ(Touch("rotRight"), (Posts{"GameRoleRotHeadRight", "GameRoleOpenAllEyes"})) << "each side keeps its own";
    Away();
    StepFor(0.5f);
    // More than a second after the first left turn, but less than one after the ignored touch.
    // That it posts again shows that an ignored touch does not restart the quiet time.
    EXPECT_EQ(Touch("rotLeft"), (Posts{"GameRoleRotHeadLeft", "GameRoleOpenAllEyes"}));
    EXPECT_FALSE(player->AnimatorIK->isHeadLookCam);
}

}  // namespace
