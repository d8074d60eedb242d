// The shipped customer against its contract: every renderer, bone, anchor, state and clip event;
// the sit-down and victory clips raise their events in order; a ray through a mask texel hits the
// hand at that texel; the head's axes make the look-at formula face the camera; and broken files
// give errors naming the file and the missing piece.
#include <gtest/gtest.h>

#include <any>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <unistd.h>

#include "content/RoleModel.h"
#include "content/RoleTemplate.h"
#include "content/RoomModel.h"
#include "content/ShaderLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Transform.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/PngCodec.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/resources/Resources.h"

namespace fs = std::filesystem;

namespace {

// Builds the customer from its glTF file and side files, then checks the parts found in it, its
// animation over simulated frames, its hand's texture mapping and its head's axes. The fixture
// points Resources at the content folder, which an environment variable can override, and
// registers the PNG loader and the shaders before anything is built. Most tests go from Build
// through FindRoleModelParts to the animators and step the engine at 60 frames a second. The
// failure test writes altered copies into a scratch folder instead. Parsed models are cached
// between builds, so the cache is cleared around each test and before each broken file.
std::string ContentRoot() {
    const char* content = std::getenv("SALON_TEST_CONTENT");
    return content && *content ? content : SALON_SOURCE_DIR "/content";
}

// Records the clip events that reach the body animator's object, with the state time.
class EventLog : public platform::Component {
public:
    // Event name and the layer 0 normalised time at the moment it arrived, in order of arrival.
    std::vector<std::pair<std::string, float>> events;
    // Must sit on the animator's own object, since the animator is fetched from there without a
    // null check. The pointer form of any_cast gives null for an argument of another type, so such
    // an event is logged with an empty name instead of throwing, and the tests' counts still see
    // it.
    bool OnMessage(std::string_view message, const std::any& argument) override {
        if (message != "Event") return false;
        const auto* key = std::any_cast<std::string>(&argument);
        events.emplace_back(key ? *key : "", GetComponent<platform::Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime);
        return true;
    }
};

class RoleModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The frame counts in the tests rest on this rate: 30 frames are 0.5 s, 40 are about 0.67
        // s and 200 about 3.3 s.
        engine.SetTargetFrameRate(60);
        platform::Resources::SetContentRoot(ContentRoot());
        platform::RegisterPngLoader();
        RegisterShaders(ContentRoot());
        // The cache outlives a single test, so a model read by an earlier test must not answer for
        // this one.
        ClearRoleModelCache();
        // The process id keeps test processes that run side by side out of each other's folder;
        // remove_all then clears what an aborted run with the same id may have left.
        scratch = fs::temp_directory_path() / ("salon-role-test-" + std::to_string(::getpid()));
        fs::remove_all(scratch);
        fs::create_directories(scratch);
    }
    void TearDown() override {
        ClearRoleModelCache();
        fs::remove_all(scratch);
    }

    // A failed build is reported here with the builder's own message, unless the caller passes
    // error and judges it itself. The result is still null then, so callers assert on it before
    // they use it.
    platform::GameObject* Build(std::string* error = nullptr) {
        std::string why;
        platform::GameObject* root = BuildRoleModel("Role/Role0.glb", &why);
        if (error) *error = why;
        EXPECT_TRUE(root || error) << why;
        return root;
    }
    // Binary mode keeps the bytes of the .glb unchanged on any platform. A file that cannot be
    // opened gives an empty string, not an error.
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // anyone reads it back.
    static void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }
    // A copy of the shipped files in the scratch folder, the .glb and side files as given.
    fs::path Copy(const std::string& glb, const std::string& controller, const std::string& face, const std::string& events) {
        // The side files are found by the model's stem, so the four names must go on sharing
        // \"Role0\".
        Write(scratch / "Role0.glb", glb);
        Write(scratch / "Role0.controller", controller);
        Write(scratch / "Role0_Face.controller", face);
        Write(scratch / "Role0.events.json", events);
        return scratch / "Role0.glb";
    }
    static std::string Shipped(const std::string& file) { return Read(fs::path(ContentRoot()) / "Role" / file); }
    // Replaces text (every occurrence, or the first); in the glTF JSON chunk the replacement keeps
    // the length, so the file stays valid.
    static std::string Replace(std::string text, const std::string& from, const std::string& to, bool all = false) {
        size_t at = text.find(from);
        // Without a match the copy would be an unbroken file and the case would prove nothing, so
        // a missing text fails the test.
        EXPECT_NE(at, std::string::npos) << from;
        while (at != std::string::npos) {
            text.replace(at, from.size(), to);
            // The search goes on behind the inserted text, so a replacement that contains the
            // searched text cannot loop for ever.
            at = all ? text.find(from, at + to.size()) : std::string::npos;
        }
        return text;
    }
    // Changes the first match only. The quotes around the name keep \"Head\" from matching a
    // longer name that starts the same way, and the pattern has no space after the colon, as the
    // shipped JSON chunk is written.
    static std::string Rename(const std::string& glb, const std::string& from, const std::string& to) {
        return Replace(glb, "\"name\":\"" + from + "\"", "\"name\":\"" + to + "\"");
    }

    platform::Engine engine;
    fs::path scratch;
};

}  // namespace

TEST_F(RoleModelTest, ShippedModelHoldsEveryPartOfTheContract) {
    platform::GameObject* root = Build();
    ASSERT_TRUE(root);
    // The parts are pointers into the built object tree; the fixture's engine has to live as long
    // as they are used.
    const RoleModelParts parts = FindRoleModelParts(root);
    EXPECT_EQ(root->name(), "Role0");
    ASSERT_TRUE(parts.body);
    ASSERT_TRUE(parts.face);
    EXPECT_EQ(parts.body->gameObject().name(), "Model");
    EXPECT_EQ(parts.body->transform().parent(), &root->transform()) << "the body animator sits on the root's child";

    for (size_t i = 0; i < kRoleParts.size(); ++i) {
        SCOPED_TRACE(std::string(kRoleParts[i]));
        platform::SkinnedMeshRenderer* renderer = parts.renderers[i];
        ASSERT_TRUE(renderer);
        // One material per renderer, named after the part, lets the checks below read index 0
        // alone.
        ASSERT_EQ(renderer->sharedMaterials().size(), 1u);
        const auto& material = renderer->sharedMaterials()[0];
        EXPECT_EQ(material->name, "Role0_" + std::string(kRoleParts[i]));
        ASSERT_TRUE(material->shader());
        // Eye and Eyelash carry the plain shader; the other parts need Game/Beauty.
        const bool standard = kRoleParts[i] == "Eye" || kRoleParts[i] == "Eyelash";
        EXPECT_EQ(material->shader()->name(), standard ? "Game/Standard" : "Game/Beauty");
        EXPECT_TRUE(material->mainTexture());
        // The hand test casts its ray with the mask 1 << kRoleLayer, so a part on another layer
        // could not be hit.
        EXPECT_EQ(renderer->gameObject().layer(), kRoleLayer);
        for (platform::Transform* bone : renderer->bones()) EXPECT_TRUE(bone);
    }
    // The eye renderer is reachable from the face animator's object.
    EXPECT_TRUE(parts.face->transform().Find("Eye"));

    for (int b = 0; b < static_cast<int>(platform::HumanBodyBones::LastBone); ++b) {
        const auto bone = static_cast<platform::HumanBodyBones>(b);
        const std::string name(platform::HumanBoneName(bone));
        // Fingers and jaw may be absent from the skeleton. They are told apart by parts of their
        // names, so \"Thumb\" covers the joints of both hands.
        const bool optional = name.find("Thumb") != std::string::npos || name.find("Index") != std::string::npos ||
                              name.find("Middle") != std::string::npos || name.find("Ring") != std::string::npos ||
                              name.find("Little") != std::string::npos || name == "Jaw";
        if (optional) continue;
        SCOPED_TRACE(name);
        platform::Transform* found = parts.body->GetBoneTransform(bone);
        ASSERT_TRUE(found);
        // A bone and a renderer may share a name such as Head, and a lookup by name could return
        // the wrong one. A bone must carry no renderer.
        EXPECT_FALSE(found->gameObject().GetComponent<platform::Renderer>()) << "the bone, not the renderer of that name";
    }
    for (std::string_view name : kRoleAnchors) EXPECT_TRUE(parts.Find(name)) << name;
    for (std::string_view name : kRoleFaceVolumes) {
        SCOPED_TRACE(std::string(name));
        platform::Transform* volume = parts.Find(name);
        ASSERT_TRUE(volume);
        EXPECT_TRUE(volume->IsChildOf(*parts.body->GetBoneTransform(platform::HumanBodyBones::Head)));
        // The product of the three scales is zero as soon as one side is zero, so this catches a
        // flat box.
        EXPECT_GT(volume->localScale().x * volume->localScale().y * volume->localScale().z, 0.0f) << "scale is the box size";
        EXPECT_NE(volume->gameObject().layer(), kRoleLayer) << "the tools' rays pass through the volumes";
    }
    EXPECT_TRUE(parts.Find("spine2")->IsChildOf(*parts.body->GetBoneTransform(platform::HumanBodyBones::UpperChest)));
    EXPECT_TRUE(parts.Find("Lift_Hand_R")->IsChildOf(*parts.body->GetBoneTransform(platform::HumanBodyBones::Chest)));
    ASSERT_TRUE(parts.Find("EyeArea"));

    // Body controller: parameters, a transition per action, the directly started states, layer 1.
    const auto& controller = *parts.body->runtimeAnimatorController();
    EXPECT_TRUE(parts.body->HasParameter("Action"));
    // The resting value is -1 because 0 is an action of its own, the one that leads to Idle.
    EXPECT_EQ(parts.body->GetInteger("Action"), -1);
    EXPECT_EQ(parts.body->GetInteger("Speed"), 0);
    for (std::string_view state : kRoleDirectStates) {
        bool found = false;
        // A directly started state may sit in any layer of the body controller, while the face
        // states below must be in layer 0.
        for (const auto& layer : controller.layers) found = found || layer.FindState(state) >= 0;
        EXPECT_TRUE(found) << state;
    }
    ASSERT_GE(controller.layers.size(), 2u);
    EXPECT_TRUE(controller.layers[1].iKPass);
    for (const auto& state : controller.layers[0].states) EXPECT_TRUE(state.motion) << state.name << " needs a clip";
    for (std::string_view state : kRoleFaceStates)
        EXPECT_GE(parts.face->runtimeAnimatorController()->layers[0].FindState(state), 0) << state;
}

TEST_F(RoleModelTest, EachActionStartsItsStateAndSpeedWalks) {
    platform::GameObject* root = Build();
    ASSERT_TRUE(root);
    platform::Animator* body = FindRoleModelParts(root).body;
    // Pairs a value of the Action parameter with the state it must lead to. Idle comes last so
    // that the walk check below starts from standing.
    const struct {
        int action;
        const char* state;
    } cases[] = {{2, "SitDown"}, {12, "ZuoDaiJi"}, {9, "ShenShou"}, {4, "DianTou1"}, {5, "DianTou2"},
                 {6, "YaoTou0"}, {7, "YaoTou1"}, {0, "Idle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        body->SetInteger("Action", c.action);
        engine.RunFrames(40);  // past the transition
        // No frame runs between this reset and the check, so the check still sees the state that
        // the action reached. After the last case the value stays at -1 while Speed alone drives
        // the walk.
        body->SetInteger("Action", -1);
        EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(0).IsName(c.state));
    }
    body->SetInteger("Speed", 1);
    engine.RunFrames(30);
    EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(0).IsName("Walk"));
    body->SetInteger("Speed", 0);
    engine.RunFrames(30);
    EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
}

TEST_F(RoleModelTest, SitDownAndVictoryRaiseTheirEventsInOrder) {
    platform::GameObject* root = Build();
    ASSERT_TRUE(root);
    platform::Animator* body = FindRoleModelParts(root).body;
    // Added before Play, so an event at the very start of the clip would be logged too.
    auto* log = body->gameObject().AddComponent<EventLog>();
    body->Play("SitDown", 0, 0.0f);
    engine.RunFrames(200);
    // Asserted, not expected, because the lines below index into the list. An event raised twice
    // would fail here as well.
    ASSERT_EQ(log->events.size(), 2u);
    EXPECT_EQ(log->events[0].first, "SitDown");
    EXPECT_EQ(log->events[1].first, "SitDownDone");
    EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(0).IsName("ZuoDaiJi")) << "the sit-down ends seated";

    for (const char* victory : {"DianTou1", "DianTou2"}) {
        SCOPED_TRACE(victory);
        // The log is shared by both clips; without clearing it the second would be counted
        // together with the first.
        log->events.clear();
        body->Play(victory, 0, 0.0f);
        engine.RunFrames(200);
        ASSERT_EQ(log->events.size(), 1u);
        EXPECT_EQ(log->events[0].first, "StandUp");
        EXPECT_GT(log->events[0].second, 0.3f) << "the nod comes first";
        EXPECT_TRUE(body->GetCurrentAnimatorStateInfo(0).IsName("Idle")) << "ends standing";
    }
}

TEST_F(RoleModelTest, RayThroughAMaskTexelHitsTheHandAtThatTexel) {
    platform::GameObject* root = Build();
    ASSERT_TRUE(root);
    root->transform().SetPosition({0.0f, 0.0f, -2.22f});
    root->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    const RoleModelParts parts = FindRoleModelParts(root);
    parts.body->Play("ZuoDaiJi", 0, 0.0f);
    // Lets the animator pose the bones before the mesh is baked; a bake without a frame would not
    // show the seated hand.
    engine.RunFrames(3);
    platform::SkinnedMeshRenderer* hand = parts.Renderer("RightHand");
    auto baked = std::make_shared<platform::Mesh>();
    // Freezes the posed skin as a plain mesh, which serves both as the collider's shape and as the
    // table that maps texels to points. Both must come from the same bake for the hit to agree
    // with the texel.
    hand->BakeMesh(*baked);
    // Placed on the hand's own object, so it takes that object's transform and its layer.
    auto* collider = hand->gameObject().AddComponent<platform::MeshCollider>(baked);

    auto mask = platform::LoadPng(ContentRoot() + "/Texture/Mask/Tattoo_RightHand_Rose.png");
    ASSERT_TRUE(mask);
    ASSERT_GE(mask->width(), 256);
    // Texels of the rose spread over the mask, each found on the baked mesh and shot from above.
    int tested = 0;
    // Every seventh texel in both directions keeps the run short: a mask 256 wide gives 37
    // columns.
    for (int y = 0; y < mask->height(); y += 7)
        for (int x = 0; x < mask->width(); x += 7) {
            if (mask->GetPixel(x, y).a <= 0.0f) continue;
            // The half picks the centre of the texel: for x = 7 in a mask 256 wide, u = 7.5 / 256
            // = 0.0293. The later checks expect x + 0.5 for the same reason.
            const glm::vec2 uv((x + 0.5f) / mask->width(), (y + 0.5f) / mask->height());
            // The triangle whose texture coordinates hold the texel, and the point there.
            const auto& tri = baked->triangles();
            const auto& tex = baked->uv();
            const auto& pos = baked->vertices();
            bool found = false;
            glm::vec3 local(0.0f);
            for (size_t t = 0; t + 2 < tri.size() && !found; t += 3) {
                const glm::vec2 a = tex[tri[t]], b = tex[tri[t + 1]], c = tex[tri[t + 2]];
                // Twice the signed area of the triangle in texture space. The weights are divided
                // by it, so the sign cancels and mirrored triangles work too.
                const float area = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
                // A triangle without area in texture space cannot hold a texel, and dividing by
                // its area would give useless weights.
                if (std::abs(area) < 1e-12f) continue;
                // Barycentric weights of b and c; a gets the rest. With a = (0, 0), b = (1, 0), c
                // = (0, 1) and uv = (0.25, 0.5), area is 1, w1 is 0.25, w2 is 0.5 and a keeps
                // 0.25.
                const float w1 = ((uv.x - a.x) * (c.y - a.y) - (c.x - a.x) * (uv.y - a.y)) / area;
                const float w2 = ((b.x - a.x) * (uv.y - a.y) - (uv.x - a.x) * (b.y - a.y)) / area;
                if (w1 < 0 || w2 < 0 || w1 + w2 > 1) continue;
                // The weights found in texture space are applied to the corner positions, which
                // gives the point on the hand where this texel is drawn.
                local = pos[tri[t]] * (1 - w1 - w2) + pos[tri[t + 1]] * w1 + pos[tri[t + 2]] * w2;
                found = true;
            }
            ASSERT_TRUE(found) << "texel " << x << "," << y << " lies on the hand's back";
            const glm::vec3 world = hand->transform().TransformPoint(local);
            // Starts 0.3 above the point and goes straight down for up to 1.0, so another part of
            // the role's layer lying over the hand would be hit first and fail the collider check.
            const auto hit = platform::Physics::Raycast(platform::Ray{world + glm::vec3(0, 0.3f, 0), glm::vec3(0, -1, 0)}, 1.0f,
                                                        1 << kRoleLayer);
            ASSERT_TRUE(hit) << "texel " << x << "," << y;
            EXPECT_EQ(hit->collider.Get(), collider);
            // The hit may be off by one texel at most, in either direction.
            EXPECT_NEAR(hit->textureCoord.x * mask->width(), x + 0.5f, 1.0f) << "texel " << x << "," << y;
            EXPECT_NEAR(hit->textureCoord.y * mask->height(), y + 0.5f, 1.0f) << "texel " << x << "," << y;
            ++tested;
        }
    // Keeps the test from passing on an empty or nearly empty mask, where the loop would skip
    // almost everything.
    EXPECT_GT(tested, 20);
}

TEST_F(RoleModelTest, HeadAxesMakeTheLookFormulaFaceTheCamera) {
    // The head turns by a local rotation of euler (x, 0, z): x = -(camera yaw + root yaw), z = -pitch,
    // as the head-look reads a look-at child's world angles. Seated at yaw 180, that must face the
    // camera wherever it stands in front.
    platform::GameObject* root = Build();
    ASSERT_TRUE(root);
    root->transform().SetPosition({0.0f, 0.0f, -2.22f});
    root->transform().SetEulerAngles({0.0f, 180.0f, 0.0f});
    const RoleModelParts parts = FindRoleModelParts(root);
    parts.body->Play("ZuoDaiJi", 0, 0.0f);
    engine.RunFrames(2);
    platform::Transform* head = parts.body->GetBoneTransform(platform::HumanBodyBones::Head);
    // As a child of the head it supplies the world angles that the formula reads, while the head
    // itself is turned by the result.
    platform::GameObject* probe = platform::GameObject::Create("headChild");
    probe->transform().SetParent(head, false);
    for (const glm::vec3& camera : {glm::vec3(0.08f, 1.66f, -3.32f), glm::vec3(-0.6f, 1.9f, -3.2f), glm::vec3(0.5f, 1.4f, -3.4f)}) {
        SCOPED_TRACE(testing::Message() << camera.x << "," << camera.y << "," << camera.z);
        // Undoes the turn of the previous camera so that all three start from the same head pose.
        head->SetLocalRotation(glm::quat(1, 0, 0, 0));
        probe->transform().LookAt(camera);
        const glm::vec3 e = probe->transform().eulerAngles();
        const float ry = root->transform().eulerAngles().y;
        // With a root yaw of 180 and a probe yaw of 170, x = 360 - 350 = 10. A probe yaw of 190
        // gives -10, since fmod keeps the sign, which is the same turn as 350. A pitch of 0 gives
        // 360, which fmod folds to 0.
        const glm::vec3 target(std::fmod(360.0f - (e.y + ry), 360.0f), 0.0f, std::fmod(360.0f - e.x, 360.0f));
        head->SetLocalRotation(platform::EulerToQuat(target));
        // The face's forward is the head's local +Y.
        const glm::vec3 facing = glm::normalize(head->rotation() * glm::vec3(0, 1, 0));
        const glm::vec3 toCamera = glm::normalize(camera - head->position());
        // Facing may miss the camera by less than 6 degrees: the dot product of the two unit
        // vectors must exceed cos 6 = 0.9945.
        EXPECT_GT(glm::dot(facing, toCamera), std::cos(glm::radians(6.0f)));
    }
}

TEST_F(RoleModelTest, FileIsReadOnceAndEachBuildIsFresh) {
    platform::GameObject* a = Build();
    platform::GameObject* b = Build();
    ASSERT_TRUE(a && b);
    ASSERT_NE(a, b);
    const RoleModelParts pa = FindRoleModelParts(a), pb = FindRoleModelParts(b);
    // Compares pointers: equal meshes show one shared read, while different materials let one
    // customer's face change without touching another's.
    EXPECT_EQ(pa.Renderer("Face")->sharedMesh(), pb.Renderer("Face")->sharedMesh()) << "meshes come from one read";
    EXPECT_NE(pa.Renderer("Face")->sharedMaterials()[0], pb.Renderer("Face")->sharedMaterials()[0]) << "materials are each customer's";
    EXPECT_NE(pa.Find("Head"), pb.Find("Head"));
}

TEST_F(RoleModelTest, BrokenFilesNameTheFileAndTheMissingPiece) {
    const std::string glb = Shipped("Role0.glb"), controller = Shipped("Role0.controller"), face = Shipped("Role0_Face.controller"),
                      events = Shipped("Role0.events.json");
    struct Case {
        const char* what;
        // Writes the broken set and returns the model's path. It is a function because the cases
        // share one folder and one file name: writing them all up front would leave just the last
        // set. Where a side file must be absent, the comma operator copies, removes and then
        // yields the path.
        std::function<fs::path()> files;
        // A part of the expected error, not the whole text, so the wording around it may change.
        std::string message;
    } cases[] = {
        {"missing file", [&] { return scratch / "Nothing.glb"; }, "Nothing.glb: cannot be read"},
        {"not a glb", [&] { return Copy("hello", controller, face, events); }, "not a glTF binary file"},
        {"truncated", [&] { return Copy(glb.substr(0, glb.size() / 2), controller, face, events); }, "Role0.glb: "},
        {"lacks a bone", [&] { return Copy(Rename(glb, "Head", "Heat"), controller, face, events); }, "no bone 'Head'"},
        {"lacks a renderer", [&] { return Copy(Rename(glb, "Hair", "Hare"), controller, face, events); }, "no renderer 'Hair'"},
        {"lacks an anchor", [&] { return Copy(Rename(glb, "Lift_Hand_R", "Lift_Hand_L"), controller, face, events); }, "no anchor 'Lift_Hand_R'"},
        {"material misnamed", [&] { return Copy(Replace(glb, "Role0_Face\"", "Role0_Fase\"", true), controller, face, events); }, "no material 'Role0_Face'"},
        {"no controller", [&] { return Copy(glb, "", face, events), fs::remove(scratch / "Role0.controller"), scratch / "Role0.glb"; }, "Role0.controller: cannot be read"},
        {"state without its clip", [&] { return Copy(glb, Replace(controller, "\"clip\": \"ShenShou\"", "\"clip\": \"ShenShoe\""), face, events); }, "Role0.controller"},
        {"no death state", [&] {
             return Copy(glb, Replace(controller, "\"death\"", "\"dexth\""), face, events);
         }, "no state 'death'"},
        {"no face state", [&] {
             return Copy(glb, controller, Replace(face, "\"biyanj\"", "\"biyanx\""), events);
         }, "face controller: no state 'biyanj'"},
        {"event missing", [&] {
             return Copy(glb, controller, face, Replace(events, "\"SitDownDone\"", "\"SitDownDon\""));
         }, "no clip raises the event 'SitDownDone'"},
        {"event on an unknown clip", [&] {
             return Copy(glb, controller, face, Replace(events, "\"Zhanqi\"", "\"Zhanqx\""));
         }, "no state plays a clip named 'Zhanqx'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases reuse the path of Role0.glb, so a cached read could answer for the file just
        // written.
        ClearRoleModelCache();
        const fs::path file = c.files();
        std::string error;
        EXPECT_FALSE(BuildRoleModel(file.string(), &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // The error must also name the file. The side files share the stem, so \"Role0\" accepts
        // the model or whichever of them is at fault.
        EXPECT_NE(error.find(file.filename().string() == "Nothing.glb" ? "Nothing.glb" : "Role0"), std::string::npos) << error;
    }
}

TEST(RoomModelTest, ShippedRoomHasTheSetAndTheChair) {
    platform::Engine engine;
    platform::Resources::SetContentRoot(ContentRoot());
    // Rooms have a cache of their own, and this test has no fixture to clear it.
    ClearRoomModelCache();
    std::string error;
    platform::GameObject* room = BuildRoomModel("Room/Room0.glb", &error);
    ASSERT_TRUE(room) << error;
    platform::GameObject* site = FindSiteModel(room);
    ASSERT_TRUE(site);
    EXPECT_FALSE(site->GetComponentsInChildren<platform::Renderer>().empty());
    ASSERT_TRUE(room->transform().FindDeep("Chair"));
    // The chair must hang outside the site model, so that whatever is done to the site's subtree
    // leaves the chair alone.
    EXPECT_FALSE(room->transform().FindDeep("Chair")->IsChildOf(site->transform())) << "close-ups keep the chair";
    EXPECT_FALSE(BuildRoomModel("Room/Nothing.glb", &error));
    EXPECT_NE(error.find("Nothing.glb: cannot be read"), std::string::npos) << error;
}

TEST_F(RoleModelTest, CustomerTemplateDressesTheShippedModel) {
    std::string error;
    // Built from the path constant instead of a literal, so this also shows that the constant
    // leads to a loadable model. Dressing needs the built object and the same path.
    platform::GameObject* root = BuildRoleModel(kRoleModelFile, &error);
    ASSERT_TRUE(root) << error;
    EXPECT_TRUE(DressRoleModel(root, kRoleModelFile, &error)) << error;
}
