// The shaver over the shipped hair patch: the half-second gate, one strand per tuft per 0.1 s, the
// fall of cut strands, the one report when the patch is bare, the exit; and bad patches.
#include <map>

#include "ToolTestSupport.h"
#include "game/character/ScreenDrag.h"
#include "game/tools/ArmpitHair.h"
#include "game/tools/ArmpitHairItem.h"
#include "game/tools/ColliderInterface.h"
#include "game/tools/ShaverControl.h"
#include "platform/physics/PrimitiveColliders.h"

namespace {

using namespace tooltest;

// Each test starts with a shaver at depth 0.8 and a patch of five tufts hanging on a bone of its
// own, set to one side so that nothing is cut until the test calls IntoTheCutter. Tests then drive
// the scene with finger touches and RunFor, or call the components directly, and read progress
// from the strands still parented to tufts.
class ShaverTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        shaverObject = platform::Resources::Instantiate(ShaverControl::kTemplatePath);
        ASSERT_NE(shaverObject, nullptr);
        shaverObject->transform().SetPosition({0.0f, 0.0f, 0.8f});
        shaver = shaverObject->GetComponent<ShaverControl>();
        ASSERT_NE(shaver, nullptr);
        spine = platform::GameObject::Create("spine2");
        spine->transform().SetPosition({0.3f, 0.0f, 1.5f});  // away from the shaver until placed
        patchObject = platform::Resources::Instantiate(ArmpitHair::kTemplatePath, &spine->transform());
        ASSERT_NE(patchObject, nullptr);
        patchObject->transform().SetLocalPosition(glm::vec3(0.0f));  // as the mode places it: on the bone
        patch = patchObject->GetComponent<ArmpitHair>();
        ASSERT_NE(patch, nullptr);
        // Tufts are destroyed during some tests, so they are held as Refs, which test false once
        // the object is gone.
        for (ArmpitHairItem* tuft : patchObject->GetComponentsInChildren<ArmpitHairItem>()) tufts.emplace_back(tuft);
        ASSERT_EQ(tufts.size(), 5u);
        engine.Step();
    }
    // Puts the patch inside the cutter as the head stands now (the customer's arm raised into it).
    void IntoTheCutter() {
        ASSERT_TRUE(shaver->ColliderInterface);
        platform::GameObject* cutter = &shaver->ColliderInterface->gameObject();
        auto* box = cutter->GetComponent<platform::BoxCollider>();
        // The bone is moved, not the patch, which sits at local zero and follows. The box centre
        // is local to the cutter and must go through TransformPoint; the 0.008 lift is along world
        // up, whatever the cutter's rotation.
        spine->transform().SetPositionAndRotation(cutter->transform().TransformPoint(box->center) + glm::vec3(0, 0.008f, 0),
                                                  cutter->transform().rotation());
    }
    // A cut strand gets a new parent at once, so it leaves this count before it has fallen or
    // faded. A destroyed tuft counts as zero. A whole patch gives 5 x 5 = 25.
    int StrandsLeft() const {
        int n = 0;
        for (const auto& t : tufts)
            if (t) n += t->transform().childCount();
        return n;
    }

    platform::GameObject* shaverObject = nullptr;
    ShaverControl* shaver = nullptr;
    platform::GameObject* spine = nullptr;
    platform::GameObject* patchObject = nullptr;
    ArmpitHair* patch = nullptr;
    std::vector<platform::Ref<ArmpitHairItem>> tufts;
};

TEST_F(ShaverTest, ATouchOfHalfASecondOrLessCutsNothing) {
    finger->Press({540.0f, 960.0f}).Hold(0.45f).Release();
    RunFor(0.3f);
    // The patch arrives 0.3 s into a 0.45 s touch, so the strands lie in the cutter for about 0.15
    // s with the finger still down.
    IntoTheCutter();
    RunFor(0.3f);
    EXPECT_EQ(StrandsLeft(), 25);
    EXPECT_FALSE(shaver->isApply);
    // The largest float is the resting value expected of applyCD once the touch has ended.
    EXPECT_EQ(shaver->applyCD, std::numeric_limits<float>::max());
    RunFor(0.5f);
    EXPECT_EQ(StrandsLeft(), 25) << "nothing after the release either";
}

// Held over the patch, each tuft loses one strand per 0.1 s at most; the last strand of the last
// tuft reports the task once, and the tufts go 2 s after their last strand.
TEST_F(ShaverTest, HoldingCutsOneStrandPerTuftEveryTenthOfASecondUntilThePatchIsBare) {
    // Taken just before the press lands, so pressAt + 0.5 is a slightly early bound for the first
    // cut.
    const float pressAt = platform::Time::time();  // the press lands in the next frame
    finger->Press({540.0f, 960.0f}).Hold(3.0f).Release();
    RunFor(0.3f);
    IntoTheCutter();
    std::map<const ArmpitHairItem*, std::vector<float>> cuts;
    std::map<const ArmpitHairItem*, int> left;
    for (const auto& t : tufts) left[t.Get()] = t->transform().childCount();
    const bool bare = RunUntil(
        [&] {
            for (const auto& t : tufts) {
                if (!t) continue;
                const int now = t->transform().childCount();
                // One time is stored per strand lost since the last look. Two strands lost
                // together would store equal times and fail the 0.1 s gap check below.
                for (int i = now; i < left[t.Get()]; ++i) cuts[t.Get()].push_back(platform::Time::time());
                left[t.Get()] = now;
            }
            return StrandsLeft() == 0;
        },
        2.5f);
    ASSERT_TRUE(bare) << StrandsLeft() << " strands left";
    const float bareAt = platform::Time::time();
    ASSERT_EQ(cuts.size(), 5u);
    for (const auto& [tuft, times] : cuts) {
        ASSERT_EQ(times.size(), 5u);
        EXPECT_GT(times.front(), pressAt + 0.5f) << "no cut in the first half second of the touch";
        for (size_t i = 1; i < times.size(); ++i) EXPECT_GE(times[i] - times[i - 1], 0.1f - 1e-4f);
        // Five cuts have four gaps between them: 4 x 0.1 = 0.4 s. The small allowance is for float
        // rounding.
        EXPECT_GE(times.back() - times.front(), 0.4f - 1e-4f);
    }
    EXPECT_EQ(patch->Reports(), 1);
    EXPECT_TRUE(patch->items.empty());
    EXPECT_GT(Count(platform::HapticTypes::LightImpact), 20);

    // A stray removal afterwards reports nothing more.
    patch->Remove(tufts.front().Get());
    EXPECT_EQ(patch->Reports(), 1);

    // 1.8 s is short of the 2 s delay, so the tuft that was emptied last must still stand. Those
    // emptied earlier may be gone, hence a count above zero and not five.
    RunFor(1.8f);
    int alive = 0;
    for (const auto& t : tufts) alive += t ? 1 : 0;
    EXPECT_GT(alive, 0) << "the tufts stay for 2 s after their last strand";
    RunUntil([&] { return platform::Time::time() > bareAt + 2.05f; }, 1.0f);
    for (const auto& t : tufts) EXPECT_FALSE(t);
}

TEST_F(ShaverTest, ACutStrandLeavesTheCustomerFallsFadesAndGoes) {
    ArmpitHairItem* tuft = tufts.front().Get();
    platform::Transform* strand = tuft->transform().GetChild(0);
    platform::Ref<platform::GameObject> alive(&strand->gameObject());
    auto* renderer = strand->gameObject().GetComponent<platform::Renderer>();
    ASSERT_TRUE(tuft->Cull(&strand->gameObject()));
    // Child 0 is now the next strand, because the first has left the tuft. No time has passed
    // between the two calls, so the tuft refuses it.
    EXPECT_FALSE(tuft->Cull(&tuft->transform().GetChild(0)->gameObject())) << "a tuft cuts again only 0.1 s later";
    EXPECT_EQ(strand->parent(), &plane->transform());
    EXPECT_FALSE(strand->gameObject().GetComponent<platform::BoxCollider>()->enabled());
    const glm::vec3 start = strand->position();
    spine->transform().Translate({0.0f, 0.1f, 0.0f});  // the arm moves; the cut strand does not follow
    RunFor(0.2f);
    EXPECT_NEAR(strand->position().x, start.x, 1e-5f);
    // 0.4 in 0.2 s is 2 units per second. A strand still tied to the arm would also have gone up
    // by 0.1 and miss this value.
    EXPECT_NEAR(strand->position().y, start.y - 0.4f, 0.03f);
    EXPECT_NEAR(renderer->material()->GetFloat("_Fade"), 0.6f, 0.03f);
    // A fade that drops from 1 to 0.6 in 0.2 s passes 0.1 at about 0.45 s, so the strand is gone
    // by 0.5 s.
    RunFor(0.3f);
    EXPECT_FALSE(alive) << "gone once its fade is below 0.1";
}

TEST_F(ShaverTest, ExitModeByMessageStopsCuttingRisesFadesAndGoes) {
    finger->Press({540.0f, 960.0f}).Hold(3.0f).Release();
    RunFor(0.3f);
    IntoTheCutter();
    RunFor(0.3f);
    // The touch is about 0.6 s old here, just past the half-second gate, so the exit comes in the
    // middle of the shave.
    const int before = StrandsLeft();
    const float y = shaverObject->transform().position().y;
    platform::Ref<platform::GameObject> alive(shaverObject);
    EXPECT_TRUE(shaverObject->SendMessage("ExitMode"));
    EXPECT_TRUE(shaver->isDestroy);
    EXPECT_EQ(shaver->model->localPosition(), glm::vec3(0.0f));
    RunFor(0.5f);
    EXPECT_EQ(StrandsLeft(), before) << "no cutting once leaving";
    // The finger is still down at this point, so a remaining ScreenDrag could go on moving the
    // shaver against its exit.
    EXPECT_EQ(shaverObject->GetComponent<ScreenDrag>(), nullptr);
    EXPECT_GT(shaverObject->transform().position().y, y + 0.05f);
    const float fade = shaver->Renderers.front()->materials().front()->GetFloat("_Fade");
    EXPECT_GT(fade, 0.2f);
    EXPECT_LT(fade, 0.8f);
    RunFor(0.55f);
    EXPECT_FALSE(alive);
}

// The cut's feedback runs inside the shaver's trigger callback; ending the shaver there is safe.
TEST_F(ShaverTest, DestroyingTheShaverInsideItsOwnCallbackIsSafe) {
    platform::Ref<platform::GameObject> alive(shaverObject);
    onPulse = [&](platform::HapticTypes kind) {
        if (kind != platform::HapticTypes::LightImpact || !alive) return;
        alive->SendMessage("ExitMode");
        platform::GameObject::Destroy(alive.Get());
    };
    finger->Press({540.0f, 960.0f}).Hold(1.5f).Release();
    RunFor(0.3f);
    IntoTheCutter();
    RunFor(1.5f);
    EXPECT_FALSE(alive);
    // Fewer than 25 shows that the callback ran; more than 0 shows that cutting stopped, since a
    // 1.5 s hold is long enough to bare the patch.
    EXPECT_LT(StrandsLeft(), 25);
    EXPECT_GT(StrandsLeft(), 0);
    // The hook captures the local `alive` by reference and must not outlive this test.
    onPulse = nullptr;
}

TEST_F(ShaverTest, OnlyStrandsTaggedPorpAreCut) {
    auto* other = platform::GameObject::Create("Lint");
    auto* box = other->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    other->transform().SetParent(&tufts.front()->transform(), false);
    // Both flags are set by hand to pass the half-second gate, so TriggerStay can be called
    // without a touch or physics.
    shaver->isTouch = shaver->isApply = true;
    shaver->TriggerStay(*box);
    EXPECT_EQ(other->transform().parent(), &tufts.front()->transform());
    auto* strand = tufts.front()->transform().GetChild(0)->gameObject().GetComponent<platform::BoxCollider>();
    // A real strand goes through the same call in the same state, which shows that the first one
    // was refused for its tag and not by a closed gate.
    shaver->TriggerStay(*strand);
    EXPECT_EQ(strand->transform().parent(), &plane->transform());
}

// A patch with nothing to shave is reported, and the step is done at once rather than never.
TEST_F(ToolTest, AHairPatchWithoutStrandsIsReportedAndDone) {
    auto* empty = platform::GameObject::Create("ArmpitHair");
    auto* bare = empty->AddComponent<ArmpitHair>();
    auto* tufts = platform::GameObject::Create("Tufts");
    tufts->transform().SetParent(&empty->transform(), false);
    auto* tuft = platform::GameObject::Create("Tuft0");
    tuft->transform().SetParent(&tufts->transform(), false);
    tuft->AddComponent<ArmpitHairItem>()->ArmpitHair = bare;
    bare->childRoot = &tufts->transform();
    // The links are set before this step, in which the patch finds its one tuft empty.
    engine.Step();
    EXPECT_EQ(bare->Reports(), 1);
    EXPECT_TRUE(Logged("Assets/Resources/Model/Porp/ArmpitHair.prefab"));
    EXPECT_TRUE(Logged("has no strands"));
    EXPECT_TRUE(Logged("no strands to shave"));
}

}  // namespace
