// The syringe on the customer fixture: its flight in, the blood-colour test at release, the
// insertion, the pending end, the dose display; and the injection canvas's area.
#include <algorithm>

#include "ToolTestSupport.h"
#include "game/character/ScreenDrag.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/tools/Injection.h"
#include "game/tools/InjectionCanvas.h"
#include "game/tools/Injector.h"
#include "game/tools/UpdateMesh.h"
#include "platform/anim/Animator.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"

namespace {

using namespace tooltest;

// The side of the blood mask in pixels. A spot made by Prepare fills columns and rows 0 to 15 of
// the 64, so it covers u and v below 0.25.
constexpr int kBlood = 64;

// The helpers build on one another: Prepare gives the hand a collider and a mask, Load puts a
// syringe over it and waits for the drag state, and Tap makes the release that tests the colour.
// Load and IntoTheTake return void because ASSERT_ macros need it; a failed one leaves just the
// helper, and the test that called it goes on.
class InjectorTest : public ToolTest {
protected:
    // The hand at z = 1 with a blood mask of one colour, or of `spot` in its lower-left quarter only.
    void Prepare(const glm::vec4& colour, bool quarterOnly = false) {
        customer = MakeCustomer({{EPartType::RightHand, {0, 0, 1}}});
        hand = customer.parts.front();
        // Around a spot the mask is white, the same colour GetRayColor gives when it finds no skin
        // material.
        auto blood = Solid(kBlood, kBlood, quarterOnly ? glm::vec4(1, 1, 1, 1) : colour, "Blood");
        if (quarterOnly)
            for (int y = 0; y < kBlood / 4; ++y)
                for (int x = 0; x < kBlood / 4; ++x) blood->SetPixel(x, y, colour);
        blood->Apply();
        hand.material->SetTexture("_BloodTex", blood);
        // This gives the hand its collider, which stays in the bind pose until the bake on the
        // next line. Without it the ray cast at the release would have nothing to hit.
        customer.role->SetUpdateMesh(EPartType::RightHand);
        customer.role->upMesh->OnUpdateMesh();
    }
    // Loads the syringe on the skin at `at` and waits for it to arrive.
    void Load(glm::vec3 at = {0.0f, 0.0f, 1.0f}) {
        // The target lies 0.003 higher in y than the point asked for. On a hand 0.5 across that
        // moves the texture coordinate by just 0.006.
        syringeObject = Injector::LoadInjector(at + glm::vec3(0, 0.003f, 0), glm::vec3(0.0f));
        ASSERT_NE(syringeObject, nullptr);
        syringe = syringeObject->GetComponent<Injector>();
        ASSERT_NE(syringe, nullptr);
        EXPECT_EQ(syringe->State(), EInjectorState::pickupAnim);
        // The flight has to be over within this time, since a tap is meant to find the syringe
        // already in the drag state.
        RunFor(1.05f);
        ASSERT_EQ(syringe->State(), EInjectorState::drag);
    }
    // Plays one touch and runs 0.05 s past its end, so the release has been handled when this
    // returns. The finger's place does not choose the pixel: the colour is read under the syringe,
    // which is why the tests move the syringe and tap the same point.
    void Tap(float hold = 0.05f) {
        finger->Press({540.0f, 960.0f}).Hold(hold).Release();
        RunFor(hold + 0.05f);
    }
    // Into the take: a tap over the exact blood colour, then the 1.5 s insertion.
    void IntoTheTake() {
        // The whole mask has the exact colour, so the tap starts the insertion wherever on the
        // hand the syringe stands.
        Prepare(Config().BloodColor);
        Load();
        Tap();
        ASSERT_EQ(syringe->State(), EInjectorState::insertAnim);
        // Tap has already run about 0.05 s since the release, so the 1.5 s are surely over after
        // this.
        RunFor(1.5f);
        ASSERT_EQ(syringe->State(), EInjectorState::injection);
    }

    Customer customer;
    Part hand;
    // Raw pointers into the scene: once the object is destroyed neither may be used until Load
    // sets them again.
    platform::GameObject* syringeObject = nullptr;
    Injector* syringe = nullptr;
};

// Shifts one channel by a number of 8-bit steps: -1 on 1.0 gives 254/255. Because of the clamp, +1
// on a channel already at 1.0 returns the same colour, so a case needs a channel with room in its
// direction.
glm::vec4 Step(glm::vec4 c, int channel, int bytes) {
    c[channel] = std::clamp(c[channel] + static_cast<float>(bytes) / 255.0f, 0.0f, 1.0f);
    return c;
}

// Follows the arrival without Load, to look at the syringe before its first step. It is created
// 0.1 to the right of its target, becomes the live syringe in the first step, and gets its drag
// enabled on arrival.
TEST_F(InjectorTest, FliesInFromTheRightThenTakesTheDragOnly) {
    Prepare(Config().BloodColor);
    syringeObject = Injector::LoadInjector({0.0f, 0.003f, 1.0f}, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(syringeObject, nullptr);
    syringe = syringeObject->GetComponent<Injector>();
    EXPECT_NEAR(syringeObject->transform().position().x, 0.1f, 1e-5f);
    EXPECT_EQ(Injector::GameInjector(), nullptr) << "it becomes the live syringe when it starts";
    engine.Step();
    EXPECT_EQ(Injector::GameInjector(), syringe);
    ASSERT_NE(syringe->ScreenDrag.Get(), nullptr);
    EXPECT_FALSE(syringe->ScreenDrag->enabled());
    RunFor(1.05f);
    EXPECT_NEAR(syringeObject->transform().position().x, 0.0f, 1e-5f);
    EXPECT_EQ(syringe->State(), EInjectorState::drag);
    EXPECT_TRUE(syringe->ScreenDrag->enabled());
    // The comparison is exact: the stored target must be the very position at which the syringe
    // came to rest.
    EXPECT_EQ(syringe->targetPos, syringeObject->transform().position());
}

// Released over the blood mask, only the configured colour itself starts the insertion; one 8-bit
// step off in any channel leaves the syringe dragging.
TEST_F(InjectorTest, OnlyTheExactBloodColourUnderTheSyringeStartsTheInsertion) {
    struct Case {
        const char* name;
        int channel;
        // The shift in 8-bit steps; 0 leaves the configured colour as it is.
        int bytes;
        bool inserts;
    };
    for (const Case c : {Case{"exact", 0, 0, true}, Case{"red +1", 0, 1, false}, Case{"green +1", 1, 1, false},
                         Case{"blue -1", 2, -1, false}, Case{"alpha -1", 3, -1, false}}) {
        SCOPED_TRACE(c.name);
        // The shifted colour fills the whole mask, so a refusal can come from the colour alone and
        // not from where the ray lands.
        Prepare(Step(Config().BloodColor, c.channel, c.bytes));
        Load();
        // Drops the pulses of earlier cases and of the loading, so the counts below belong to this
        // tap.
        pulses.clear();
        Tap();
        EXPECT_EQ(syringe->State(), c.inserts ? EInjectorState::insertAnim : EInjectorState::drag);
        EXPECT_EQ(Count(platform::HapticTypes::Success), c.inserts ? 1 : 0);
        // The Selection pulse comes once whatever the colour; the Success pulse is what tells a
        // hit from a miss.
        EXPECT_EQ(Count(platform::HapticTypes::Selection), 1);
        // Dragging stops with the insertion, so the player can't pull the needle away, and stays
        // possible after a refusal.
        EXPECT_EQ(syringe->ScreenDrag->enabled(), !c.inserts);
        platform::GameObject::Destroy(syringeObject);
        platform::GameObject::Destroy(customer.root);
        // Lets the destruction go through before the next case builds its own customer and
        // syringe.
        engine.Step();
    }
}

TEST_F(InjectorTest, AReleaseOffTheSpotOrOverNothingLeavesTheSyringeDragging) {
    // The syringe stands at the middle of the hand, near u and v 0.5, well outside the spot that
    // ends at 0.25.
    Prepare(Config().BloodColor, /*quarterOnly=*/true);
    Load();
    Tap();
    EXPECT_EQ(syringe->State(), EInjectorState::drag) << "white under the syringe";
    EXPECT_EQ(syringe->color, glm::vec4(1.0f));
    EXPECT_TRUE(syringe->ScreenDrag->enabled()) << "the player can drag again";

    syringeObject->transform().SetPosition({0.6f, 0.0f, 1.0f});  // beside the hand: the ray meets nothing
    Tap();
    EXPECT_EQ(syringe->State(), EInjectorState::drag);
    // The tap before this one did meet the hand, so a miss must clear the stored hit and not keep
    // the old one.
    EXPECT_FALSE(syringe->hitInfo.collider);

    // The hand reaches from -0.25 to 0.25, so x -0.2 gives u = 0.05 / 0.5 = 0.1, and v is the
    // same: inside the spot.
    syringeObject->transform().SetPosition({-0.2f, -0.2f, 1.0f});  // over the spot
    Tap();
    EXPECT_EQ(syringe->State(), EInjectorState::insertAnim);
}

TEST_F(InjectorTest, TheInsertionPlaysItsAnimationAndTheTakeFollowsOneAndAHalfSecondsLater) {
    Prepare(Config().BloodColor);
    Load();
    Tap();
    ASSERT_EQ(syringe->State(), EInjectorState::insertAnim);
    ASSERT_NE(syringe->Animator.Get(), nullptr);
    EXPECT_TRUE(syringe->Animator->GetCurrentAnimatorStateInfo(0).IsName("Injector"));
    // If this call ran again there would be a second Success pulse, which the count on the next
    // line would show.
    syringe->StartTake();  // a second call while inserting is ignored
    EXPECT_EQ(Count(platform::HapticTypes::Success), 1);
    // About 1.45 s after the release, just short of the 1.5 s; the next run takes it to about 1.6
    // s, just past them.
    RunFor(1.4f);
    EXPECT_EQ(syringe->State(), EInjectorState::insertAnim);
    RunFor(0.15f);
    EXPECT_EQ(syringe->State(), EInjectorState::injection);
}

// Lifting the finger during the take ends it only after more than a second without a new touch.
TEST_F(InjectorTest, APendingEndWaitsOneSecondAndANewTouchCancelsIt) {
    struct Case {
        // Seconds between lifting the finger and touching again; the two cases lie on either side
        // of the one-second limit.
        float up;
        EInjectorState after;
    };
    for (const Case c : {Case{0.9f, EInjectorState::injection}, Case{1.1f, EInjectorState::none}}) {
        SCOPED_TRACE(c.up);
        IntoTheTake();
        pulses.clear();
        // One script for both cases: push 0.3 s, lift for the time of the case, then touch again
        // for 0.3 s.
        finger->Press({540.0f, 960.0f}).Hold(0.3f).Release().Hold(c.up).Press({540.0f, 960.0f}).Hold(0.3f);
        // Stops 0.05 s after the finger lifts, when the end is pending but not yet due in either
        // case.
        RunFor(0.35f);
        EXPECT_TRUE(syringe->waitDetory);
        EXPECT_GT(Count(platform::HapticTypes::LightImpact), 0);
        // Four is the most that fits: pulses at 0, 0.1, 0.2 and 0.3 s.
        EXPECT_LE(Count(platform::HapticTypes::LightImpact), 4) << "one pulse per 0.1 s while pushing";
        // Now 0.15 s into the second touch. With 0.9 s up the touch came in time and the take goes
        // on; with 1.1 s the end was already due before it.
        RunFor(c.up + 0.1f);
        EXPECT_EQ(syringe->State(), c.after);
        // The second touch still has about 0.15 s to run; clearing the script keeps it out of the
        // next case.
        finger->Clear();
        RunFor(0.05f);
        platform::GameObject::Destroy(syringeObject);
        platform::GameObject::Destroy(customer.root);
        engine.Step();
    }
}

TEST_F(InjectorTest, ShowsTheDoseOnThePlungerAndTheLiquidAndTheExpectedDoseOnTheMark) {
    Prepare(Config().BloodColor);
    Load();
    struct Case {
        float value;
        float plunger;
        float height;
        float mark;
    };
    // The values run linearly from empty to full: the plunger is -174 + 824 v, the liquid height 1
    // - 2 v and the mark -175 + 807 v. At 0.5 that gives 238, 0 and 228.5. Values outside 0 to 1
    // are clamped, so 1.5 shows the same as 1 and -0.5 the same as 0.
    const Case cases[] = {{0.0f, -174.0f, 1.0f, -175.0f},
                          {0.5f, 238.0f, 0.0f, 228.5f},
                          {1.0f, 650.0f, -1.0f, 632.0f},
                          {1.5f, 650.0f, -1.0f, 632.0f},
                          {-0.5f, -174.0f, 1.0f, -175.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        syringe->SetValue(c.value);
        // Both setters get the same value, so one table serves the dose and the expected dose.
        syringe->SetLineValue(c.value);
        EXPECT_NEAR(syringe->piston->localPosition().z, c.plunger, 1e-3f);
        EXPECT_EQ(syringe->piston->localPosition().x, 0.0f);
        EXPECT_NEAR(syringe->liquid->material()->GetFloat("_Height"), c.height, 1e-6f);
        EXPECT_NEAR(syringe->hitLine->localPosition().z, c.mark, 1e-3f);
    }
}

// The take's end destroys the syringe while its own update runs; so may anything it calls.
TEST_F(InjectorTest, DestroyingTheSyringeInsideItsOwnUpdateIsSafe) {
    IntoTheTake();
    // Turns false once the object is destroyed, which a raw pointer could not tell.
    platform::Ref<platform::GameObject> alive(syringeObject);
    int ends = 0;
    auto onEnd = EventListener::Keyed(this, 1, [&](EventMessageArgs*) { ++ends; });
    EventManager::RegisterEvent(EventKey::EndTake, onEnd);
    // A LightImpact pulse comes while the syringe is pushing, so this destroys the object in the
    // middle of its own work. The check of alive keeps a later pulse from posting the event a
    // second time.
    onPulse = [&](platform::HapticTypes kind) {
        if (kind != platform::HapticTypes::LightImpact || !alive) return;
        EventManager::PostEvent(EventKey::EndTake);  // as the mode does when the take ends
        platform::GameObject::Destroy(alive.Get());
    };
    finger->Press({540.0f, 960.0f}).Hold(0.5f).Release();
    RunFor(0.8f);
    EXPECT_FALSE(alive);
    // The destroyed syringe must also withdraw as the live one, or callers would get a dangling
    // pointer.
    EXPECT_EQ(Injector::GameInjector(), nullptr);
    EXPECT_EQ(ends, 1);
    // The hook and the listener refer to locals of this test, so both are taken away before those
    // go out of scope.
    onPulse = nullptr;
    EventManager::UnregisterEvent(EventKey::EndTake, onEnd);
}

TEST_F(InjectorTest, ReadsTheBloodMaskOfTheFirstSkinMaterialOnly) {
    auto* object = platform::GameObject::Create("Part");
    auto* renderer = object->AddComponent<platform::MeshRenderer>();
    auto other = std::make_shared<platform::Material>(platform::Shader::Find("Game/Standard"));
    // The green mask sits on the first material, which is not a skin; reading green below would
    // mean the lookup took the first slot.
    other->SetTexture("_BloodTex", Solid(4, 4, {0, 1, 0, 1}, "Green"));
    auto skin = SkinMaterial("Role0_RightHand");
    auto blood = Solid(4, 4, {0, 0, 1, 1}, "Blue");
    // One red pixel in the last column of the bottom row. Of four columns, u 0.99 falls at 3.96,
    // hence column 3; u 1.0 would be column 4 and must stay at 3, where wrapping round would read
    // blue.
    blood->SetPixel(3, 0, {1, 0, 0, 1});
    blood->Apply();
    skin->SetTexture("_BloodTex", blood);
    renderer->SetSharedMaterials({other, skin});
    EXPECT_EQ(Injector::GetRayColor(renderer, {0.1f, 0.9f}), glm::vec4(0, 0, 1, 1));
    EXPECT_EQ(Injector::GetRayColor(renderer, {0.99f, 0.0f}), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(Injector::GetRayColor(renderer, {1.0f, 0.0f}), glm::vec4(1, 0, 0, 1)) << "the far edge stays on the image";
    renderer->SetSharedMaterials({other});
    EXPECT_EQ(Injector::GetRayColor(renderer, {0.5f, 0.5f}), glm::vec4(1.0f)) << "no skin material: white";
    EXPECT_EQ(Injector::GetRayColor(nullptr, {0.5f, 0.5f}), glm::vec4(1.0f));
}

class InjectionCanvasTest : public ToolTest {
protected:
    // The canvas goes on after the renderer has its materials, the plain one first, so it has to
    // find the projector material in the second slot.
    void SetUp() override {
        ToolTest::SetUp();
        object = platform::GameObject::Create("Hand");
        object->SetLayer(8);
        auto* renderer = object->AddComponent<platform::MeshRenderer>();
        material = std::make_shared<platform::Material>(platform::Shader::Find("Game/GameProjector"));
        renderer->SetSharedMaterials({std::make_shared<platform::Material>(), material});
        canvas = object->AddComponent<InjectionCanvas>();
        // Taken back from the canvas, so the tests look at the very material it writes to.
        material = canvas->MainMaterial;
    }
    platform::GameObject* object = nullptr;
    std::shared_ptr<platform::Material> material;
    InjectionCanvas* canvas = nullptr;
};

TEST_F(InjectionCanvasTest, CheckUVIsStrictlyInsideTheAreaAroundItsCentre) {
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(InjectionCanvas::curInjectionCanvas(), canvas);
    EXPECT_EQ(material->GetFloat("_AreaWight"), 0.0f) << "hidden at creation";
    canvas->SetArea({0.5f, 0.5f});
    struct Case {
        glm::vec2 uv;
        bool inside;
    };
    // The area reaches 0.075 to each side of the centre and 0.1 up and down, with its edges
    // outside: u 0.575 fails while 0.574 passes, and v 0.6 fails while 0.599 passes.
    const Case cases[] = {
        {{0.5f, 0.5f}, true},    {{0.55f, 0.55f}, true},  {{0.6f, 0.5f}, false},  {{0.5f, 0.65f}, false},
        {{0.575f, 0.5f}, false}, {{0.425f, 0.5f}, false}, {{0.5f, 0.6f}, false},  {{0.5f, 0.4f}, false},
        {{0.574f, 0.599f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.uv.x << "," << c.uv.y);
        EXPECT_EQ(canvas->CheckUV(c.uv), c.inside);
    }
    // This moves the centre up and does not stretch the area: v goes from 0.5 to 0.6, the range
    // becomes 0.5 to 0.7, and 0.65, refused above, is now inside.
    canvas->SetHeight(0.1f);
    EXPECT_NEAR(material->GetVector("_PaintUV").y, 0.6f, 1e-6f);
    EXPECT_TRUE(canvas->CheckUV({0.5f, 0.65f}));
}

TEST_F(InjectionCanvasTest, ReadsTheBloodColourOfSubTexAndHidesTheAreaWhenTheTakeEnds) {
    auto sub = Solid(8, 8, {0, 0, 0, 1}, "Sub");
    // Of eight pixels, 0.95 falls at 7.6, hence this last one; 0.5 falls on pixel 4, which is
    // black.
    sub->SetPixel(7, 7, {1, 0, 0, 1});
    sub->Apply();
    material->SetTexture("_SubTex", sub);
    EXPECT_EQ(canvas->GetBloodColor({0.95f, 0.95f}), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(canvas->GetBloodColor({0.5f, 0.5f}), glm::vec4(0, 0, 0, 1));

    // Both sizes are set to something other than zero first, so that the zeros after the event
    // prove the canvas reacted to it.
    material->SetFloat("_AreaWight", 0.15f);
    material->SetFloat("_AreaHeight", 0.2f);
    EventManager::PostEvent(EventKey::EndTake);
    EXPECT_EQ(material->GetFloat("_AreaWight"), 0.0f);
    EXPECT_EQ(material->GetFloat("_AreaHeight"), 0.0f);

    auto copy = InjectionCanvas::CreateRenderTexture(sub, "_SubTex", *material);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(material->GetTexture("_SubTex"), copy);
    // Index 63 is 7 + 7 * 8, the red pixel, so the copy holds the picture and is not just a blank
    // of the same size.
    EXPECT_EQ(copy->RawPixels()[63], sub->RawPixels()[63]);
}

TEST_F(InjectionCanvasTest, ATapMovesTheAreaToTheTextureCoordinateHit) {
    // A quad at z = 1 across the view; its left edge at u 0.
    auto* quad = platform::GameObject::Create("Quad");
    quad->transform().SetPosition({0, 0, 1});
    auto part = MakePart(&quad->transform(), "Skin", {0, 0, 1}, 0.25f, SkinMaterial("Role0_RightHand"));
    auto* collider = part.object->AddComponent<platform::MeshCollider>();
    // The collider needs the rendered mesh, whose texture coordinates the hit reports.
    collider->SetSharedMesh(part.renderer->sharedMesh());
    auto* tap = object->AddComponent<Injection>();
    tap->InjectionCanvas = canvas;
    finger->Press(ScreenOf({0.125f, 0.0f, 1.0f})).Hold(0.05f).Release();
    RunFor(0.1f);
    const glm::vec4 area = material->GetVector("_PaintUV");
    // The quad reaches from -0.25 to 0.25, so a tap at x 0.125 gives u = 0.375 / 0.5 = 0.75, and y
    // 0 gives v 0.5.
    EXPECT_NEAR(area.x, 0.75f, 0.01f);
    EXPECT_NEAR(area.y, 0.5f, 0.01f);
}

}  // namespace
