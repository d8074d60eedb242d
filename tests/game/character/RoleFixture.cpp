// The fixture customer: bones, anchors, face volumes, skinned part boxes, the two animators.
#include "tests/game/character/RoleFixture.h"

#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/core/Transform.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/Shader.h"
#include "platform/render/SkinnedMeshRenderer.h"

using platform::AnimatorConditionMode;
using platform::AnimatorControllerParameterType;
using platform::ClipBuilder;
using platform::GameObject;
using platform::HumanBodyBones;
using platform::Transform;

namespace rolefixture {
namespace {

// Builds a small customer model in code, without a model file. Node hangs a named object under its
// parent and returns null when that name is left out or the parent is null, so dropping one node
// drops its whole branch. BuildModel grows the bone tree first, giving the body and face objects
// their controllers, and then makes one skinned box per part. The parts look their bones up by
// name in that tree, so they have to come last. In the body controller the Action and Speed
// integers choose the state.
void AnyTo(platform::AnimatorControllerLayer& layer, const char* state, int action) {
    layer.AddTransition("Any State", state)
        .AddCondition(AnimatorConditionMode::Equals, static_cast<float>(action), "Action")
        .duration = 0.2f;
}

GameObject* Node(const Omit& omit, const char* name, GameObject* parent, glm::vec3 local,
                 glm::quat rotation = glm::quat(1, 0, 0, 0), glm::vec3 scale = glm::vec3(1.0f)) {
    if (omit.node == name || !parent) return nullptr;
    GameObject* o = GameObject::Create(name);
    o->transform().SetParent(&parent->transform(), false);
    o->transform().SetLocalPosition(local);
    o->transform().SetLocalRotation(rotation);
    o->transform().SetLocalScale(scale);
    return o;
}

// A box of half extents `half` around `centre` (in the root's space), weighted wholly to `bone`.
std::shared_ptr<platform::Mesh> BoxMesh(glm::vec3 centre, glm::vec3 half, int bone) {
    // Six faces with four vertices of their own, 24 in total, instead of eight shared corners, so
    // no vertex has to serve two faces with different normals.
    auto mesh = std::make_shared<platform::Mesh>();
    std::vector<glm::vec3> v;
    std::vector<glm::vec2> uv;
    std::vector<int> tris;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a) {
        for (int sign = -1; sign <= 1; sign += 2) {
            const glm::vec3 n = axes[a] * static_cast<float>(sign);
            const glm::vec3 u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
            const int base = static_cast<int>(v.size());
            for (int k = 0; k < 4; ++k) {
                // k runs round the face: (-1,-1), (1,-1), (1,1), (-1,1) in u and w. That order
                // lets base and base + 2 serve as the diagonal shared by the two triangles.
                const float su = (k == 1 || k == 2) ? 1.0f : -1.0f, sw = k >= 2 ? 1.0f : -1.0f;
                v.push_back(centre + (n + u * su + w * sw) * half);
                uv.push_back({(su + 1) * 0.5f, (sw + 1) * 0.5f});
            }
            tris.insert(tris.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
        }
    }
    mesh->SetVertices(v);
    mesh->SetUV(uv);
    mesh->SetTriangles(tris);
    std::vector<platform::BoneWeight> weights(v.size());
    for (auto& bw : weights) {
        bw.boneIndex0 = bone;
        bw.weight0 = 1.0f;
    }
    mesh->SetBoneWeights(weights);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace

std::shared_ptr<platform::AnimatorController> BodyController() {
    auto c = std::make_shared<platform::AnimatorController>();
    c->name = "FixtureBody";
    // No transition asks for -1, so the Any State transitions stay quiet until the game sets an
    // action. A start value of 0 would already match Idle.
    c->AddParameter("Action", AnimatorControllerParameterType::Int).defaultInt = -1;
    c->AddParameter("Speed", AnimatorControllerParameterType::Int);
    auto& base = c->AddLayer("Base Layer");
    auto loop = [](const char* name, float lift) {
        return ClipBuilder(name).Length(1.0f).Loop().Bone(HumanBodyBones::Hips).Position(0, {0, 0.95f, 0})
            .Position(0.5f, {0, 0.95f + lift, 0}).Position(1.0f, {0, 0.95f, 0}).Build();
    };
    base.AddState("Idle", loop("Idle", 0.005f));
    base.AddState("Run", loop("Walk", 0.02f));
    // The hips sink from 0.95 to 0.6 in 1.5 s. Both events, at 0.3 and 1.2, fall before the end,
    // with SitDown first as the contract test requires.
    base.AddState("SitDown", ClipBuilder("SitDown").Length(kSitDownLength).Bone(HumanBodyBones::Hips)
                                 .Position(0, {0, 0.95f, 0}).Position(kSitDownLength, {0, 0.6f, 0})
                                 .Event(kSitDownEventTime, "Event", "SitDown")
                                 .Event(kSitDownDoneTime, "Event", "SitDownDone").Build());
    base.AddState("ZuoDaiJi", loop("SeatedIdle", 0.004f));
    base.AddState("ShenShou", ClipBuilder("ShenShou").Length(0.5f).Bone(HumanBodyBones::RightUpperArm)
                                  .Euler(0, {0, 0, 0}).Euler(0.5f, {0, -40, 0}).Build());
    for (const char* victory : {"Victory4", "Victory5"})
        base.AddState(victory, ClipBuilder(victory).Length(1.0f).Bone(HumanBodyBones::Hips)
                                   .Position(0, {0, 0.6f, 0}).Position(1.0f, {0, 0.95f, 0})
                                   .Event(kStandUpTime, "Event", "StandUp").Build());
    base.AddState("Fall6", loop("Fall6", 0.0f));
    base.AddState("Fall7", loop("Fall7", 0.0f));
    // No transition leads to these four, so they can be reached only by playing them by name.
    for (const char* direct : {"death", "CloseLeftEye", "CloseRightEye", "EyeDefault"})
        base.AddState(direct, loop(direct, 0.0f));
    AnyTo(base, "Idle", 0);
    AnyTo(base, "SitDown", 2);
    AnyTo(base, "Victory4", 4);
    AnyTo(base, "Victory5", 5);
    AnyTo(base, "Fall6", 6);
    AnyTo(base, "Fall7", 7);
    AnyTo(base, "ShenShou", 9);
    AnyTo(base, "ZuoDaiJi", 12);
    // Speed acts only between Idle and Run, so changing it cannot pull the body out of a sitting
    // or victory state.
    base.AddTransition("Idle", "Run").AddCondition(AnimatorConditionMode::Equals, 1, "Speed").duration = 0.2f;
    base.AddTransition("Run", "Idle").AddCondition(AnimatorConditionMode::Equals, 0, "Speed").duration = 0.2f;
    auto& ik = c->AddLayer("IK");
    // The contract test looks for the IK pass on layer 1, so this layer has to be added second.
    ik.iKPass = true;
    ik.AddState("Empty");
    return c;
}

std::shared_ptr<platform::AnimatorController> FaceController() {
    auto c = std::make_shared<platform::AnimatorController>();
    c->name = "FixtureFace";
    auto& base = c->AddLayer("Base Layer");
    // The lids' y scale goes from 1 to 1 - closed at 0.1 s. A looping clip opens again by 0.2 s,
    // the others hold: closed = 0.5 stays at half height. The path `Lids` is relative to the
    // animator's object, so it needs the node of that name under FaceRig.
    auto lid = [](const char* name, float closed, bool looping) {
        return ClipBuilder(name).Length(0.2f).Loop(looping).Path("Lids").Scale(0, {1, 1, 1})
            .Scale(0.1f, {1, 1 - closed, 1}).Scale(0.2f, {1, looping ? 1.0f : 1 - closed, 1}).Build();
    };
    base.AddState("Standby", lid("Standby", 0.0f, true));
    base.AddState("biyanj", lid("biyanj", 1.0f, false));
    base.AddState("xiuxiang", lid("xiuxiang", 1.0f, false));
    base.AddState("CloseLeftEye", lid("CloseLeftEye", 0.5f, false));
    base.AddState("CloseRightEye", lid("CloseRightEye", 0.5f, false));
    // Of the clips that end with lowered lids, only xiuxiang opens again by itself: with an exit
    // time of 1.0 it leaves for Standby once its 0.2 s clip has played through.
    auto& back = base.AddTransition("xiuxiang", "Standby");
    back.hasExitTime = true;
    back.exitTime = 1.0f;
    back.duration = 0.05f;
    return c;
}

GameObject* BuildModel(const Omit& omit) {
    GameObject* root = GameObject::Create("Role0");
    GameObject* model = Node(omit, "Model", root, {0, 0, 0});
    if (model) model->AddComponent<platform::Animator>(BodyController());
    GameObject* hips = Node(omit, "Hips", model, {0, 0.95f, 0});
    GameObject* spine = Node(omit, "Spine", hips, {0, 0.1f, 0});
    GameObject* chest = Node(omit, "Chest", spine, {0, 0.15f, 0});
    GameObject* upper = Node(omit, "UpperChest", chest, {0, 0.15f, 0});
    Node(omit, "spine2", upper, {0, 0, 0});
    Node(omit, "Lift_Hand_R", upper, {0.25f, 0.35f, 0.15f});
    // The neck and head carry their local x down the neck (a turn about it turns the face left and
    // right), y out of the face and z toward the customer's left (a turn about it nods).
    const glm::quat downAlongX =
        glm::quat_cast(glm::mat3(glm::vec3(0, -1, 0), glm::vec3(0, 0, 1), glm::vec3(-1, 0, 0)));
    GameObject* neck = Node(omit, "Neck", upper, {0, 0.12f, 0}, downAlongX);
    // An offset of -0.1 on an x axis that points down lifts the head 0.1 above the neck. Summed
    // from the hips, the head stands at 0.95 + 0.1 + 0.15 + 0.15 + 0.12 + 0.1 = 1.57, and the
    // eyes, 0.07 higher, at 1.64, the centre height of the Eye and Face boxes.
    GameObject* head = Node(omit, "Head", neck, {-0.1f, 0, 0});
    const glm::quat toHead = glm::inverse(downAlongX);
    // Takes offsets in the model's axes and turns them into the head's: (0, 0.07, 0.1), up and
    // forward, becomes (-0.07, 0.1, 0). The same rotation on the node cancels the neck's, so the
    // node ends up aligned with the model and its scale reads as width, height and depth.
    auto headNode = [&](const char* name, glm::vec3 world, glm::vec3 scale = glm::vec3(1.0f)) {
        return Node(omit, name, head, toHead * world, toHead, scale);
    };
    headNode("LeftEye", {-0.03f, 0.07f, 0.09f});
    headNode("RightEye", {0.03f, 0.07f, 0.09f});
    headNode("L_Eye", {-0.03f, 0.07f, 0.09f});
    headNode("R_Eye", {0.03f, 0.07f, 0.09f});
    headNode("EyeArea", {0, 0.07f, 0.1f}, {0.2f, 0.16f, 0.05f});
    // The volumes are named as the player sees the seated customer: "left" is the screen's left,
    // the customer's own right (+x here, where the model faces +z).
    headNode("FaceVolume_center", {0, 0.05f, 0.12f}, {0.04f, 0.04f, 0.03f});
    headNode("FaceVolume_leftFace", {0.05f, 0.03f, 0.11f}, {0.03f, 0.05f, 0.03f});
    headNode("FaceVolume_rightFace", {-0.05f, 0.03f, 0.11f}, {0.03f, 0.05f, 0.03f});
    headNode("FaceVolume_leftEye", {0.03f, 0.07f, 0.11f}, {0.03f, 0.02f, 0.03f});
    headNode("FaceVolume_rightEye", {-0.03f, 0.07f, 0.11f}, {0.03f, 0.02f, 0.03f});
    headNode("FaceVolume_rotLeft", {0.08f, 0.06f, 0.08f}, {0.02f, 0.08f, 0.06f});
    headNode("FaceVolume_rotRight", {-0.08f, 0.06f, 0.08f}, {0.02f, 0.08f, 0.06f});
    headNode("FaceVolume_rotCenter", {0, 0.12f, 0.1f}, {0.06f, 0.03f, 0.03f});
    GameObject* faceRig = headNode("FaceRig", {0, 0.07f, 0.08f});
    // Leaving out the face animator also drops the Lids node it animates, while FaceRig itself
    // stays.
    if (faceRig && !omit.faceAnimator) {
        faceRig->AddComponent<platform::Animator>(FaceController());
        Node(omit, "Lids", faceRig, {0, 0, 0});
    }
    GameObject* rShoulder = Node(omit, "RightShoulder", upper, {0.08f, 0.1f, 0});
    GameObject* rUpper = Node(omit, "RightUpperArm", rShoulder, {0.1f, 0, 0});
    GameObject* rLower = Node(omit, "RightLowerArm", rUpper, {0.28f, 0, 0});
    // The hand bone ends at x = 0.08 + 0.1 + 0.28 + 0.25 = 0.71, inside the RightHand box, which
    // spans 0.70 to 0.82.
    GameObject* rHand = Node(omit, "RightHand", rLower, {0.25f, 0, 0});
    Node(omit, "R_UpperArm", rUpper, {0, 0, 0});
    Node(omit, "R_Forearm", rLower, {0, 0, 0});
    Node(omit, "R_Hand", rHand, {0, 0, 0});
    GameObject* lShoulder = Node(omit, "LeftShoulder", upper, {-0.08f, 0.1f, 0});
    GameObject* lUpper = Node(omit, "LeftUpperArm", lShoulder, {-0.1f, 0, 0});
    GameObject* lLower = Node(omit, "LeftLowerArm", lUpper, {-0.28f, 0, 0});
    Node(omit, "LeftHand", lLower, {-0.25f, 0, 0});
    for (int side = -1; side <= 1; side += 2) {
        const bool right = side > 0;
        GameObject* thigh = Node(omit, right ? "RightUpperLeg" : "LeftUpperLeg", hips, {0.1f * side, -0.05f, 0});
        GameObject* shin = Node(omit, right ? "RightLowerLeg" : "LeftLowerLeg", thigh, {0, -0.42f, 0});
        Node(omit, right ? "RightFoot" : "LeftFoot", shin, {0, -0.42f, 0});
    }

    // The parts: one skinned box each, weighted to one bone, in the root's space.
    struct Part {
        const char* name;
        const char* bone;
        glm::vec3 centre, half;
        const char* shader;
    };
    const Part parts[] = {
        {"Body", "Spine", {0, 1.2f, 0}, {0.15f, 0.2f, 0.1f}, "Game/Beauty"},
        {"TopClothing", "Chest", {0, 1.3f, 0}, {0.17f, 0.12f, 0.11f}, "Game/Beauty"},
        {"LowerClothing", "Hips", {0, 0.85f, 0}, {0.16f, 0.12f, 0.11f}, "Game/Beauty"},
        {"Eye", "Head", {0, 1.64f, 0.09f}, {0.05f, 0.01f, 0.005f}, "Game/Standard"},
        {"Hair", "Head", {0, 1.74f, -0.01f}, {0.1f, 0.04f, 0.1f}, "Game/Beauty"},
        {"Face", "Head", {0, 1.64f, 0.02f}, {0.09f, 0.11f, 0.08f}, "Game/Beauty"},
        {"Eyelash", "Head", {0, 1.655f, 0.095f}, {0.05f, 0.004f, 0.004f}, "Game/Standard"},
        {"Shoes", "Hips", {0, 0.05f, 0.03f}, {0.15f, 0.05f, 0.12f}, "Game/Beauty"},
        {"RightHand", "RightHand", {0.76f, 1.45f, 0}, {0.06f, 0.02f, 0.04f}, "Game/Beauty"},
    };
    std::vector<Transform*> bones;
    std::vector<glm::mat4> bindposes;
    // Gives a bone its slot on first request and the same slot afterwards: Body takes 0 for Spine,
    // Eye takes 3 for Head, and Hair, Face and Eyelash reuse 3. The bind pose is added together
    // with the bone so that the two lists keep matching indices; a missing bone gives -1.
    auto boneIndex = [&](const char* name) -> int {
        Transform* t = root->transform().FindDeep(name);
        if (!t) return -1;
        for (size_t i = 0; i < bones.size(); ++i)
            if (bones[i] == t) return static_cast<int>(i);
        bones.push_back(t);
        // The boxes are laid out in the root's space, so a world matrix fits as bind pose only
        // while the root stands unmoved at the origin.
        bindposes.push_back(t->worldToLocalMatrix());
        return static_cast<int>(bones.size()) - 1;
    };
    for (const Part& p : parts) {
        if (omit.node == p.name) continue;
        // The bone is looked up before the part object is created. For RightHand both carry the
        // same name, and afterwards the search could find the part instead.
        const int bone = boneIndex(p.bone);
        // A part whose bone is missing is skipped, so leaving out Head also loses Eye, Hair, Face
        // and Eyelash.
        if (bone < 0) continue;
        GameObject* part = Node(omit, p.name, root, {0, 0, 0});
        auto* renderer = part->AddComponent<platform::SkinnedMeshRenderer>();
        auto mesh = BoxMesh(p.centre, p.half, bone);
        renderer->SetSharedMesh(mesh);
        auto material = std::make_shared<platform::Material>(platform::Shader::Find(p.shader));
        material->name = std::string("Role0_") + p.name;
        renderer->SetSharedMaterial(material);
    }
    // Every renderer skins against the same bone list, in the order the parts asked for them.
    for (auto* renderer : root->GetComponentsInChildren<platform::SkinnedMeshRenderer>(true)) {
        renderer->SetBones(bones);
        // The bone list is complete only now, so the bind poses are set in a second pass, one for
        // each bone in the list, on a copy of the mesh.
        auto mesh = std::make_shared<platform::Mesh>(*renderer->sharedMesh());
        mesh->SetBindposes(bindposes);
        renderer->SetSharedMesh(mesh);
    }
    return root;
}

}  // namespace rolefixture
