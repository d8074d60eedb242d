// The physics step: trigger and collision enter, stay and exit, who receives them, and when.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collision.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Mesh.h"

using namespace platform;

namespace {

// Records every notification as "<kind> <other object's name> @<physics step>".
class Recorder : public Component {
public:
    // Must be set before the first notification, since Add uses it without a check. MakeObject
    // sets it straight after adding the component.
    std::vector<std::string>* log = nullptr;
    // Starts each line, so many recorders can share one log and still be told apart.
    std::string label;

    void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other.gameObject().name()); }
    void OnTriggerStay(Collider& other) override { Add("TriggerStay", other.gameObject().name()); }
    void OnTriggerExit(Collider& other) override { Add("TriggerExit", other.gameObject().name()); }
    // The object a Collision names is the other one of the pair, as with the triggers above.
    void OnCollisionEnter(const Collision& c) override { Add("CollisionEnter", c.gameObject()->name()); }
    void OnCollisionStay(const Collision& c) override { Add("CollisionStay", c.gameObject()->name()); }
    void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c.gameObject()->name()); }

private:
    void Add(const char* kind, const std::string& other) {
        // A full line reads "Volume TriggerEnter Tool @2". The number is the engine's count of
        // physics steps, so a test can check when a call came as well as that it came.
        log->push_back(label + " " + kind + " " + other + " @" + std::to_string(Engine::Current().fixedStepCount()));
    }
};

// Holds one engine and one log shared by the recorders of a test, so the log also keeps the order
// of calls between objects.
class PhysicsStepTest : public ::testing::Test {
protected:
    Engine engine;
    std::vector<std::string> log;

    // With frames and steps in time, the n-th Step() is physics step n, and the expected lines can
    // name the step.
    void SetUp() override { engine.SetTargetFrameRate(50); }  // one physics step per frame

    // Makes an object that records from its first step. It has no collider or body; each test adds
    // those it needs.
    GameObject* MakeObject(const std::string& name, const glm::vec3& position) {
        GameObject* object = GameObject::Create(name);
        object->transform().SetPosition(position);
        auto* recorder = object->AddComponent<Recorder>();
        recorder->log = &log;
        recorder->label = name;
        return object;
    }
    // The log lines about `label`, in order.
    std::vector<std::string> Of(const std::string& label) const {
        // The space after the label is part of the match, so "Volume" does not pick up lines of
        // "VolumeSecond". Label and space are cut from what is returned.
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.rfind(label + " ", 0) == 0) out.push_back(line.substr(label.size() + 1));
        return out;
    }
};

TEST_F(PhysicsStepTest, TriggerEnterStayExitArriveInOrderAcrossSteps) {
    GameObject* volume = MakeObject("Volume", {0, 0, 0});
    volume->AddComponent<BoxCollider>()->isTrigger = true;
    GameObject* tool = MakeObject("Tool", {-3, 0, 0});
    tool->AddComponent<SphereCollider>()->radius = 0.25f;
    // A pair needs a body on one side. A kinematic one stays where the test puts it.
    tool->AddComponent<Rigidbody>()->isKinematic = true;

    engine.Step();  // step 1: apart
    // The overlap is first seen in step 2, which reports Enter and no Stay; Stay follows in steps
    // 3 and 4.
    tool->transform().SetPosition({0, 0, 0});
    engine.RunFrames(3);  // steps 2..4: inside
    tool->transform().SetPosition({3, 0, 0});
    // Exit comes once, in step 5; step 6 finds the pair already ended and adds nothing.
    engine.RunFrames(2);  // steps 5..6: apart again

    const std::vector<std::string> expected = {"TriggerEnter Tool @2", "TriggerStay Tool @3", "TriggerStay Tool @4",
                                               "TriggerExit Tool @5"};
    EXPECT_EQ(Of("Volume"), expected);
    const std::vector<std::string> expectedTool = {"TriggerEnter Volume @2", "TriggerStay Volume @3",
                                                   "TriggerStay Volume @4", "TriggerExit Volume @5"};
    // Both sides get the same calls in the same steps, each naming the other.
    EXPECT_EQ(Of("Tool"), expectedTool);
}

TEST_F(PhysicsStepTest, EveryComponentOfBothObjectsAndTheBodysObjectHearsIt) {
    GameObject* volume = MakeObject("Volume", {0, 0, 0});
    volume->AddComponent<BoxCollider>()->isTrigger = true;
    // A second component of the same type on the same object; it must be called as well, not just
    // the first one found.
    auto* second = volume->AddComponent<Recorder>();
    second->log = &log;
    second->label = "VolumeSecond";

    // The body sits on the parent; the shape on a child. Both objects hear the trigger.
    GameObject* rig = MakeObject("Rig", {0, 0, 0});
    rig->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* head = MakeObject("Head", {0, 0, 0});
    // Head has a shape but no body of its own, so it belongs to the body on its parent Rig.
    head->transform().SetParent(&rig->transform());
    head->AddComponent<SphereCollider>();

    engine.Step();
    // The volume is told the object that holds the shape, Head, and told once, although two
    // objects on the other side hear about it.
    EXPECT_EQ(Of("Volume"), std::vector<std::string>{"TriggerEnter Head @1"});
    EXPECT_EQ(Of("VolumeSecond"), std::vector<std::string>{"TriggerEnter Head @1"});
    EXPECT_EQ(Of("Head"), std::vector<std::string>{"TriggerEnter Volume @1"});
    // Rig has no collider; it hears the trigger because its body moves the shape.
    EXPECT_EQ(Of("Rig"), std::vector<std::string>{"TriggerEnter Volume @1"});
}

TEST_F(PhysicsStepTest, PairsNeedABodyAndNeverShareOne) {
    GameObject* a = MakeObject("A", {0, 0, 0});
    a->AddComponent<BoxCollider>()->isTrigger = true;
    GameObject* b = MakeObject("B", {0.2f, 0, 0});
    b->AddComponent<SphereCollider>();
    // The two shapes overlap and one is a trigger, so the missing body is what keeps them silent.
    engine.RunFrames(2);
    EXPECT_TRUE(log.empty()) << "two static shapes report nothing";

    // Two shapes under one body are parts of the same thing.
    GameObject* body = MakeObject("Body", {5, 0, 0});
    body->AddComponent<Rigidbody>();
    GameObject* left = MakeObject("Left", {5, 0, 0});
    left->transform().SetParent(&body->transform());
    left->AddComponent<BoxCollider>()->isTrigger = true;
    GameObject* right = MakeObject("Right", {5.1f, 0, 0});
    right->transform().SetParent(&body->transform());
    right->AddComponent<BoxCollider>();
    engine.RunFrames(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(PhysicsStepTest, CollisionsNeedABodyThatIsNotKinematic) {
    GameObject* floor = MakeObject("Floor", {0, 0, 0});
    // The box reaches up to y = 0.5. A crate centred at 0.9 therefore overlaps it if its half
    // height is more than 0.4.
    floor->AddComponent<BoxCollider>()->size = {10, 1, 10};
    GameObject* crate = MakeObject("Crate", {0, 0.9f, 0});
    crate->AddComponent<BoxCollider>();
    auto* body = crate->AddComponent<Rigidbody>();
    body->isKinematic = true;
    engine.Step();
    EXPECT_TRUE(log.empty()) << "a kinematic body against a static shape is not a collision";

    // Nothing moves between the steps; the change of body kind alone turns the overlap into a
    // collision, reported as Enter in step 2.
    body->isKinematic = false;
    engine.Step();
    // Lifted clear of the floor, so step 3 reports the Exit.
    crate->transform().SetPosition({0, 5, 0});
    engine.Step();
    const std::vector<std::string> expected = {"CollisionEnter Crate @2", "CollisionExit Crate @3"};
    // The floor has no body and is still told.
    EXPECT_EQ(Of("Floor"), expected);
    EXPECT_EQ(Of("Crate").size(), 2u);
}

TEST_F(PhysicsStepTest, DisablingAColliderEndsItsPairsWithAnExit) {
    GameObject* shaver = MakeObject("Shaver", {0, 0, 0});
    shaver->AddComponent<BoxCollider>()->isTrigger = true;
    shaver->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* strand = MakeObject("Strand", {0, 0.1f, 0});
    auto* strandBox = strand->AddComponent<BoxCollider>();
    strandBox->isTrigger = true;
    strandBox->size = {0.05f, 0.5f, 0.05f};

    engine.RunFrames(2);
    // The collider still exists, so the Exit in step 3 can name it. Step 4 adds nothing more.
    strandBox->SetEnabled(false);
    engine.RunFrames(2);
    const std::vector<std::string> expected = {"TriggerEnter Strand @1", "TriggerStay Strand @2",
                                               "TriggerExit Strand @3"};
    EXPECT_EQ(Of("Shaver"), expected);

    // A destroyed partner ends the pair without a call: there is no collider left to name. (The
    // step of the frame that asks for the destruction still sees it: destructions come at its end.)
    strandBox->SetEnabled(true);
    // Starts the pair again, so that the destruction below has a live pair to end.
    engine.Step();
    GameObject::Destroy(strand);
    engine.Step();
    // Drops the lines from the steps in which the strand was still there; what counts is what
    // comes after it is gone.
    log.clear();
    engine.RunFrames(2);
    EXPECT_TRUE(Of("Shaver").empty());
    // The pair must be gone from the world's own list, not just silent.
    EXPECT_EQ(PhysicsWorld::Current().PairCount(), 0u);
}

// Objects are destroyed while the step is still handing out calls. The pairs being worked through
// must stay valid, which holds because the destruction waits for the end of the frame.
TEST_F(PhysicsStepTest, DestroyingFromInsideACallbackIsSafe) {
    class Cutter : public Component {
    public:
        int cuts = 0;
        void OnTriggerStay(Collider& other) override {
            ++cuts;
            GameObject::Destroy(&other.gameObject());
        }
    };
    GameObject* head = GameObject::Create("Head");
    head->AddComponent<SphereCollider>()->isTrigger = true;
    head->AddComponent<Rigidbody>()->isKinematic = true;
    auto* cutter = head->AddComponent<Cutter>();
    for (int i = 0; i < 5; ++i) {
        GameObject* s = GameObject::Create("Strand" + std::to_string(i));
        // The strands sit at x = 0 to 0.2, close to the head's centre, so they all overlap it from
        // the first step.
        s->transform().SetPosition({0.05f * i, 0, 0});
        s->AddComponent<BoxCollider>()->size = glm::vec3(0.02f);
    }
    engine.RunFrames(3);
    // Step 1 reports Enter, step 2 one Stay per strand, and step 3 finds none left. A strand that
    // outlived its frame would be cut again and raise the count above 5.
    EXPECT_EQ(cutter->cuts, 5);
}

TEST_F(PhysicsStepTest, MeshColliderTouchesPrimitiveShapes) {
    GameObject* skin = MakeObject("Skin", {0, 0, 0});
    auto mesh = std::make_shared<Mesh>();
    // A flat square in the plane y = 0, two triangles with no thickness.
    mesh->SetVertices({{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}});
    mesh->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3});
    skin->AddComponent<MeshCollider>(mesh);
    GameObject* tip = MakeObject("Tip", {0.3f, 0.2f, 0.3f});
    auto* sphere = tip->AddComponent<SphereCollider>();
    sphere->radius = 0.1f;
    sphere->isTrigger = true;
    tip->AddComponent<Rigidbody>()->isKinematic = true;

    engine.Step();  // 0.2 above the surface with radius 0.1: apart
    // The centre is now 0.05 above the surface, less than the radius of 0.1.
    tip->transform().SetPosition({0.3f, 0.05f, 0.3f});
    engine.Step();
    // The point x = z = 0.3 lies on the edge the two triangles share, so the sphere touches both;
    // the mesh still counts as one collider and reports one Enter.
    const std::vector<std::string> expected = {"TriggerEnter Tip @2"};
    EXPECT_EQ(Of("Skin"), expected);
}

TEST_F(PhysicsStepTest, ConvexShapesOverlapExactly) {
    // Cases near the touching distance tell a real overlap test from a bounds test.
    struct Case {
        const char* what;
        glm::vec3 position;
        glm::vec3 euler;
        bool touches;
    };
    // Row 1: the 0.8 box has its corner at (0.45, 0.45), 0.64 from the centre against a radius of
    // 0.5. Row 2: its face is at 0.45, inside the ball. Row 3: the turned corner reaches 1.1 -
    // 0.707 = 0.393. Row 4: the turned face looks at the ball from 1.273 - 0.5 = 0.773, though the
    // bounds begin at 0.193.
    const Case cases[] = {
        {"sphere corner gap", {0.85f, 0.85f, 0}, {0, 0, 0}, false},   // boxes' corners meet, the sphere doesn't
        {"sphere face overlap", {0.85f, 0, 0}, {0, 0, 0}, true},
        {"turned box corner reaches", {1.1f, 0, 0}, {0, 0, 45}, true},  // half diagonal 0.707
        {"turned box apart, bounds overlapping", {0.9f, 0.9f, 0}, {0, 0, 45}, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        // A new engine for each row, so shapes from one row cannot meet those of the next.
        Engine local;
        local.SetTargetFrameRate(50);
        int enters = 0;
        class Count : public Component {
        public:
            // Points at the row's own counter and must be set before the step, since the callback
            // uses it unchecked.
            int* enters = nullptr;
            void OnTriggerEnter(Collider&) override { ++*enters; }
        };
        GameObject* ball = GameObject::Create("Ball");
        ball->AddComponent<SphereCollider>()->radius = 0.5f;  // at the origin
        ball->AddComponent<Rigidbody>()->isKinematic = true;
        ball->AddComponent<Count>()->enters = &enters;
        GameObject* other = GameObject::Create("Other");
        other->transform().SetPosition(c.position);
        other->transform().SetEulerAngles(c.euler);
        auto* box = other->AddComponent<BoxCollider>();
        box->isTrigger = true;
        // The first two rows use the 0.8 box and the turned ones a box of 1.0; the positions in
        // the table are worked out for these sizes, so change them together.
        box->size = glm::vec3(i < 2 ? 0.8f : 1.0f);
        local.Step();
        // One step is enough, because an overlap reports Enter in the first step that sees it.
        EXPECT_EQ(enters == 1, c.touches);
    }
}

}  // namespace
