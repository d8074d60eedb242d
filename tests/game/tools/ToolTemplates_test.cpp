// The seven tool templates: what each carries for the code that reads it, their sizes, and what a
// template with a missing piece does.
#include <functional>

#include "ToolTestSupport.h"
#include "game/character/ScreenDrag.h"
#include "game/core/InjectionModeData.h"
#include "game/tools/ArmpitHair.h"
#include "game/tools/ArmpitHairItem.h"
#include "game/tools/ColliderInterface.h"
#include "game/tools/EyeBagBrushControl.h"
#include "game/tools/GameProjector1.h"
#include "game/tools/Injector.h"
#include "game/tools/ProjectorControl.h"
#include "game/tools/ShaverControl.h"
#include "game/tools/TattooBrushControl.h"
#include "game/tools/WrinkleBrushControl.h"
#include "platform/anim/Animator.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/Rigidbody.h"

namespace {

using namespace tooltest;

// The world box around every drawn part below `root`.
platform::Bounds DrawnBounds(platform::GameObject& root) {
    // The box starts from the first renderer and not from a default box, which would pull in a
    // point that belongs to no part. Hidden parts count too. With no renderer at all the default
    // Bounds comes back.
    platform::Bounds all;
    bool first = true;
    for (platform::Renderer* r : root.GetComponentsInChildren<platform::Renderer>(true)) {
        const platform::Bounds b = r->bounds();
        if (first) {
            all = b;
            first = false;
        } else {
            // Bounds are aligned to the axes, so adding the two opposite corners takes in the
            // whole part.
            all.Encapsulate(b.min());
            all.Encapsulate(b.max());
        }
    }
    return all;
}

// The face volumes feel a brush through a trigger with a kinematic body, kept out of the rays.
void ExpectFelt(platform::GameObject& tool, platform::Transform* head) {
    auto balls = tool.GetComponentsInChildren<platform::SphereCollider>(true);
    // Exactly one ball is required, and the fatal check also guards the balls[0] reads below. A
    // failure here leaves this helper, not the calling test.
    ASSERT_EQ(balls.size(), 1u);
    EXPECT_TRUE(balls[0]->isTrigger);
    ASSERT_NE(balls[0]->attachedRigidbody(), nullptr);
    EXPECT_TRUE(balls[0]->attachedRigidbody()->isKinematic);
    EXPECT_EQ(balls[0]->gameObject().layer(), 2);
    EXPECT_TRUE(balls[0]->transform().IsChildOf(*head)) << "it moves with the tool's head";
}

// One row of the table: a template, its size limit and the checks particular to it. The check
// returns void because the fatal ASSERT macros need that.
struct TemplateCase {
    const char* path;
    float largest;  // metres: the tool's longest side stays below this
    std::function<void(platform::GameObject&)> check;
};

// Adds nothing to ToolTest; it gives these tests a suite name of their own.
class ToolTemplatesTest : public ToolTest {};

TEST_F(ToolTemplatesTest, EachTemplateCarriesWhatItsCodeReads) {
    const TemplateCase cases[] = {
        {"Assets/Resources/Model/Tattoo.prefab", 0.2f,
         [](platform::GameObject& o) {
             auto* c = o.GetComponent<TattooBrushControl>();
             ASSERT_NE(c, nullptr);
             EXPECT_TRUE(c->point);
             EXPECT_TRUE(c->WrinkleModel);
             ASSERT_TRUE(c->rayModel);
             EXPECT_FALSE(c->rayModel->activeSelf()) << "the beam shows only in contact";
             EXPECT_FLOAT_EQ(c->minDis, 0.05f);
             EXPECT_GT(c->movespeed, 0.0f);
             EXPECT_FALSE(c->erase) << "erase would restore the mask: the canvas erases";
             ExpectFelt(o, c->WrinkleModel.Get());
         }},
        {"Assets/Resources/Model/Wrinkle.prefab", 0.2f,
         [](platform::GameObject& o) {
             auto* c = o.GetComponent<WrinkleBrushControl>();
             ASSERT_NE(c, nullptr);
             EXPECT_TRUE(c->point);
             EXPECT_TRUE(c->WrinkleModel);
             EXPECT_GT(c->maxAngle, 0.0f);
             ExpectFelt(o, c->WrinkleModel.Get());
         }},
        {"Assets/Resources/Model/EyeBag.prefab", 0.2f,
         [](platform::GameObject& o) {
             auto* c = o.GetComponent<EyeBagBrushControl>();
             ASSERT_NE(c, nullptr);
             EXPECT_TRUE(c->point);
             EXPECT_TRUE(c->EyeBagModel);
             ExpectFelt(o, c->EyeBagModel.Get());
         }},
        {"Assets/Resources/Model/GameProjector.prefab", 0.2f,
         [](platform::GameObject& o) {
             auto* c = o.GetComponent<ProjectorControl>();
             auto* p = o.GetComponent<GameProjector1>();
             ASSERT_NE(c, nullptr);
             ASSERT_NE(p, nullptr);
             // The control and the projector sit on the same object, and the link has to point at
             // that very component.
             EXPECT_EQ(c->GameProjector.Get(), p);
             EXPECT_TRUE(c->Model);
             EXPECT_EQ(p->root.Get(), &o.transform());
             ASSERT_TRUE(p->ProjectorArea);
             EXPECT_EQ(p->ProjectorArea->parent(), p->root.Get()) << "the box's local height is measured in root";
             EXPECT_TRUE(p->AreaSize);
             EXPECT_TRUE(p->RayStart);
             ASSERT_TRUE(p->LEDScreen);
             EXPECT_FALSE(p->LEDScreen->activeSelf());
             EXPECT_FLOAT_EQ(c->lerp, 0.25f);
         }},
        {Injector::kTemplatePath, 0.2f,
         [](platform::GameObject& o) {
             auto* c = o.GetComponent<Injector>();
             ASSERT_NE(c, nullptr);
             ASSERT_TRUE(c->piston);
             ASSERT_TRUE(c->hitLine);
             ASSERT_TRUE(c->liquid);
             EXPECT_EQ(c->liquid->sharedMaterial()->shader()->name(), "Game/Liquid");
             EXPECT_TRUE(c->Model);
             ASSERT_TRUE(c->Animator);
             ASSERT_NE(c->Animator->runtimeAnimatorController(), nullptr);
             // FindState gives an index, so 0 is a valid answer and a negative one means that the
             // state is missing.
             EXPECT_GE(c->Animator->runtimeAnimatorController()->layers.at(0).FindState("Injector"), 0);
             ASSERT_NE(o.GetComponent<ScreenDrag>(), nullptr);
             EXPECT_GT(o.GetComponent<ScreenDrag>()->TopHeight, 0.0f);
             // The plunger's travel of 824 local units is a syringe's stroke in the parent's space.
             c->SetValue(0.0f);
             const glm::vec3 empty = c->piston->position();
             c->SetValue(1.0f);
             // Measured in world space between values 0 and 1. For 824 local units the two limits
             // allow a scale of roughly 0.05 to 0.15 mm per unit, so a wrong parent scale shows up
             // here.
             const float stroke = glm::distance(c->piston->position(), empty);
             EXPECT_GT(stroke, 0.04f);
             EXPECT_LT(stroke, 0.12f);
         }},
        {ShaverControl::kTemplatePath, 0.2f,
         [](platform::GameObject& o) {
             auto* c = o.GetComponent<ShaverControl>();
             ASSERT_NE(c, nullptr);
             ASSERT_TRUE(c->ColliderInterface);
             platform::GameObject& cutter = c->ColliderInterface->gameObject();
             auto* box = cutter.GetComponent<platform::BoxCollider>();
             ASSERT_NE(box, nullptr);
             EXPECT_TRUE(box->isTrigger);
             ASSERT_NE(box->attachedRigidbody(), nullptr) << "a body lets the trigger meet the strands";
             EXPECT_TRUE(box->attachedRigidbody()->isKinematic);
             ASSERT_TRUE(c->model);
             // The cutter is a column on the shaver, not on the tilting head: what lies under the
             // shaver on the screen, from the foil to past the turned customer's armpit, is cut.
             EXPECT_FALSE(cutter.transform().IsChildOf(*c->model.Get()));
             EXPECT_TRUE(cutter.transform().IsChildOf(o.transform()));
             // Takes the middle of the box's far face, half its depth along local z from the
             // centre, into world space. The difference is how far the cutter reaches beyond the
             // shaver.
             const float reach = cutter.transform().TransformPoint(box->center + glm::vec3(0, 0, box->size.z / 2)).z -
                                 o.transform().position().z;
             EXPECT_GT(reach, 0.7f) << "the turned customer's armpit lies about 0.6 beyond the shaver";
             EXPECT_FALSE(c->Renderers.empty());
             EXPECT_GT(c->rotSpeed, 0.0f);
             EXPECT_NE(o.GetComponent<ScreenDrag>(), nullptr);
         }},
        {ArmpitHair::kTemplatePath, 0.1f,
         [](platform::GameObject& o) {
             auto* c = o.GetComponent<ArmpitHair>();
             ASSERT_NE(c, nullptr);
             ASSERT_TRUE(c->childRoot);
             // The search starts at childRoot, so tufts placed elsewhere in the template would not
             // be found.
             auto tufts = c->childRoot->gameObject().GetComponentsInChildren<ArmpitHairItem>();
             ASSERT_FALSE(tufts.empty());
             for (ArmpitHairItem* tuft : tufts) {
                 // A tuft reaches its patch through this link, so one that is unset or points
                 // elsewhere would break the patch's count of what is left.
                 EXPECT_EQ(tuft->ArmpitHair.Get(), c);
                 ASSERT_GT(tuft->transform().childCount(), 0);
                 for (platform::Transform* strand : tuft->transform().children()) {
                     // The shaver goes by this tag: a collider without it is left alone even when
                     // it hangs on a tuft.
                     EXPECT_EQ(strand->gameObject().tag(), "Porp");
                     auto* box = strand->gameObject().GetComponent<platform::BoxCollider>();
                     ASSERT_NE(box, nullptr);
                     EXPECT_TRUE(box->isTrigger);
                     EXPECT_TRUE(box->enabled()) << "every strand can be cut";
                     EXPECT_NE(strand->gameObject().GetComponent<platform::Renderer>(), nullptr);
                     EXPECT_EQ(strand->childCount(), 0) << "a tuft's children are exactly its strands";
                 }
             }
         }},
    };
    for (const TemplateCase& c : cases) {
        SCOPED_TRACE(c.path);
        platform::GameObject* object = platform::Resources::Instantiate(c.path);
        ASSERT_NE(object, nullptr);
        // A fatal failure inside the check returns from the lambda alone, so the size and shader
        // checks below still run for that template.
        c.check(*object);
        // Measured after the check, so the syringe is sized with its plunger left at value 1.
        const platform::Bounds b = DrawnBounds(*object);
        const glm::vec3 size = b.size();
        EXPECT_LT(std::max({size.x, size.y, size.z}), c.largest);
        // The lower limit of 1 cm catches a template with nothing drawn or with its scale
        // collapsed.
        EXPECT_GT(std::max({size.x, size.y, size.z}), 0.01f);
        for (platform::Renderer* r : object->GetComponentsInChildren<platform::Renderer>(true)) {
            EXPECT_NE(r->gameObject().layer(), 8) << r->gameObject().name() << " would catch the tools' rays";
            ASSERT_NE(r->sharedMaterial(), nullptr);
            ASSERT_NE(r->sharedMaterial()->shader(), nullptr) << r->gameObject().name();
            const std::string shader = r->sharedMaterial()->shader()->name();
            EXPECT_TRUE(shader == "Game/Standard" || shader == "Game/Liquid") << shader;
        }
        platform::GameObject::Destroy(object);
        // One frame lets the destruction finish, so the next template starts without the previous
        // one in the scene.
        engine.Step();
    }
}

// A syringe template without its plunger and mark: the log names the template and the pieces, and
// the take still runs to its end.
TEST_F(ToolTemplatesTest, ASyringeWithoutItsPlungerIsReportedAndStillEndsItsTake) {
    platform::GameObject* object = nullptr;
    Injector* syringe = nullptr;
    {
        // The pieces are taken away inside the scope because the template examines itself when the
        // scope closes; the log is checked straight after it, with no frame between.
        platform::Engine::InstantiateScope scope;
        object = platform::Resources::Instantiate(Injector::kTemplatePath);
        ASSERT_NE(object, nullptr);
        syringe = object->GetComponent<Injector>();
        syringe->piston = nullptr;
        syringe->hitLine = nullptr;
    }
    EXPECT_TRUE(Logged(std::string(Injector::kTemplatePath) + "): no plunger ('piston')"));
    EXPECT_TRUE(Logged("no expected-dose mark ('hitLine')"));
    // Both setters drive pieces that are now null, and they have to get through without them.
    syringe->SetValue(0.5f);
    syringe->SetLineValue(0.5f);
    syringe->State(EInjectorState::injection);
    finger->Press({540.0f, 960.0f}).Hold(0.2f).Release();
    RunFor(1.4f);
    // The touch lasts 0.2 s and 1.4 s are run in all, so the take must have ended by itself after
    // the release.
    EXPECT_EQ(syringe->State(), EInjectorState::none);
}

// A projector without its box: reported, and the scan still ends, at the device.
TEST_F(ToolTemplatesTest, AProjectorWithoutItsBoxIsReportedAndTheScanStillEnds) {
    auto mode = std::make_shared<InjectionModeData>();
    // The mode is installed before the device is made; the scan's result is read from its bloodPos
    // at the end.
    GameStateMgr::Instance()->GameModeData = mode;
    platform::GameObject* device = nullptr;
    {
        platform::Engine::InstantiateScope scope;
        device = platform::Resources::Instantiate("Assets/Resources/Model/GameProjector.prefab");
        ASSERT_NE(device, nullptr);
        // Cleared inside the scope for the same reason as the syringe's pieces: the missing box is
        // logged as soon as the scope closes.
        device->GetComponent<GameProjector1>()->ProjectorArea = nullptr;
    }
    EXPECT_TRUE(Logged("Assets/Resources/Model/GameProjector.prefab): no box centre ('ProjectorArea')"));
    platform::Ref<platform::GameObject> alive(device);
    RunFor(1.05f);
    finger->Press({540.0f, 960.0f}).Release();
    RunFor(0.1f);
    // Copied while the device still exists, because it is gone by the time the position is
    // compared.
    const glm::vec3 at = device->transform().position();
    RunFor(1.0f);
    EXPECT_FALSE(alive);
    // Without a box the result falls back to the device's own position, so the distance between
    // the two must be zero.
    EXPECT_NEAR(glm::distance(mode->bloodPos, at), 0.0f, 1e-5f);
}

TEST_F(ToolTemplatesTest, AShaverWithoutItsTriggerRelayIsReportedAndCanStillLeave) {
    platform::GameObject* object = nullptr;
    ShaverControl* shaver = nullptr;
    {
        platform::Engine::InstantiateScope scope;
        object = platform::Resources::Instantiate(ShaverControl::kTemplatePath);
        ASSERT_NE(object, nullptr);
        shaver = object->GetComponent<ShaverControl>();
        object->SetActive(false);  // kept from starting until the relay is really gone
        platform::GameObject::Destroy(shaver->ColliderInterface.Get());
        // The link is cleared as well as the relay destroyed, so the shaver holds no reference to
        // it when it starts.
        shaver->ColliderInterface = nullptr;
    }
    // This frame runs with the shaver inactive and finishes the relay's destruction. Activating it
    // only afterwards means that the next frame starts it without the relay, and that is when the
    // report is logged.
    engine.Step();
    object->SetActive(true);
    engine.Step();
    EXPECT_TRUE(Logged(std::string(ShaverControl::kTemplatePath) + "): no trigger relay"));
    platform::Ref<platform::GameObject> alive(object);
    object->SendMessage("ExitMode");
    // Leaving takes about a second, as it does for a complete shaver, so 1.1 s covers it; the
    // missing relay must not hold it up.
    RunFor(1.1f);
    EXPECT_FALSE(alive);
}

}  // namespace
