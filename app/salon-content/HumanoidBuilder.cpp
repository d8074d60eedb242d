// The generated customer: the node tree (skeleton, anchors, face volumes, parts), its materials
// and skin, the controllers and clip events, and the figures of its poses. The rig, clips and
// meshes are in HumanoidRig.h and the files it names.
//
// Sections: the node tree; public; the controllers and events.
#include "app/salon-content/HumanoidBuilder.h"

#include <array>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "app/salon-content/HumanoidRig.h"
#include "app/salon-content/MeshKit.h"
#include "app/salon-content/RoleLayout.h"
#include "app/salon-content/SkinTextures.h"
#include "platform/core/Transform.h"

using namespace humanoid;
using namespace role;
using meshkit::MeshData;

namespace {

// ---- the node tree ----

struct Tree {
    platform::ModelAsset& asset;
    int Add(const std::string& name, int parent, const vec3& position = vec3(0.0f), const quat& rotation = quat(1, 0, 0, 0),
            const vec3& scale = vec3(1.0f)) {
        platform::ModelNode node;
        node.name = name;
        node.parent = parent;
        node.position = position;
        node.rotation = rotation;
        node.scale = scale;
        asset.nodes.push_back(node);
        const int index = static_cast<int>(asset.nodes.size()) - 1;
        if (parent >= 0)
            asset.nodes[static_cast<size_t>(parent)].children.push_back(index);
        else
            asset.roots.push_back(index);
        return index;
    }
};

// A node below a bone, placed by its rest-pose world position and (model-axis) rotation.
vec3 LocalPos(int bone, const vec3& world) { return glm::inverse(RestFrame(bone)) * (world - Bones()[static_cast<size_t>(bone)].rest); }
quat LocalRot(int bone, const quat& world = quat(1, 0, 0, 0)) { return glm::normalize(glm::inverse(RestFrame(bone)) * world); }

}  // namespace

// ---- public ----

std::shared_ptr<platform::ModelAsset> BuildRoleAsset() {
    auto asset = std::make_shared<platform::ModelAsset>();
    asset->name = "Role0";
    Tree tree{*asset};
    const int root = tree.Add("Role0", -1);
    const int model = tree.Add("Model", root);

    // The skeleton first: a depth-first search by bone name meets "RightHand" the bone before
    // "RightHand" the renderer.
    std::array<int, kBoneCount> node{};
    const auto& bones = Bones();
    int faceRig = -1;
    for (int b = 0; b < kBoneCount; ++b) {
        const BoneDef& def = bones[static_cast<size_t>(b)];
        int parent = def.parent < 0 ? model : node[static_cast<size_t>(def.parent)];
        if (b == EyelidL) {
            // The face animator's object: under the head, in the model's axes.
            faceRig = tree.Add("FaceRig", node[Head], vec3(0.0f, 0.0f, 0.0f), LocalRot(Head));
        }
        if (b == EyelidL || b == EyelidR) parent = faceRig;
        // The lids' parent, FaceRig, sits at the head's origin in the model's axes.
        const vec3 parentRest = def.parent < 0 ? vec3(0.0f) : bones[static_cast<size_t>(def.parent)].rest;
        const quat parentFrame = parent == faceRig ? quat(1, 0, 0, 0) : ParentFrame(b);
        const vec3 local = glm::inverse(parentFrame) * (def.rest - parentRest);
        const quat rotation = glm::normalize(glm::inverse(parentFrame) * RestFrame(b));
        node[static_cast<size_t>(b)] = tree.Add(def.name, parent, local, rotation);
    }

    // Anchors the game looks up by name.
    tree.Add("R_UpperArm", node[RightUpperArm]);
    tree.Add("R_Forearm", node[RightLowerArm]);
    tree.Add("R_Hand", node[RightHand]);
    tree.Add("L_Eye", node[LeftEye]);
    tree.Add("R_Eye", node[RightEye]);
    tree.Add("spine2", node[UpperChest]);
    {
        // Where the raised right hand goes for shaving: the wrist beside the back of the head, the
        // fingers over the crown, the palm on the head.
        const vec3 wrist{0.165f, 1.625f, -0.085f};
        const quat rotation = FrameToFrame(kArmDirR, kArmTopR, vec3(-0.55f, 0.7f, 0.2f), vec3(0.45f, 0.3f, -0.85f));
        tree.Add("Lift_Hand_R", node[UpperChest], wrist - bones[UpperChest].rest, rotation);
    }
    {
        // The face rectangle for the brush: centred between the eyes, 0.17 wide and 0.21 tall.
        const vec3 centre = (bones[LeftEye].rest + bones[RightEye].rest) * 0.5f;
        tree.Add("EyeArea", node[Head], LocalPos(Head, vec3(0.0f, centre.y, centre.z + 0.01f)), LocalRot(Head), {0.17f, 0.21f, 0.02f});
    }
    {
        // Trigger volumes on the face (box sizes as scales). Left and right as the viewer sees the
        // customer facing them: "left" ones sit on the model's +X side.
        struct Volume {
            const char* name;
            float theta, phi;
            vec3 size;
        };
        const Volume volumes[] = {
            {"FaceVolume_center", 0.0f, 92.0f, {0.030f, 0.040f, 0.10f}},
            {"FaceVolume_leftFace", -48.0f, 104.0f, {0.040f, 0.055f, 0.10f}},
            {"FaceVolume_rightFace", 48.0f, 104.0f, {0.040f, 0.055f, 0.10f}},
            {"FaceVolume_leftEye", -kEyeTheta, kEyePhi, {0.032f, 0.022f, 0.10f}},
            {"FaceVolume_rightEye", kEyeTheta, kEyePhi, {0.032f, 0.022f, 0.10f}},
            {"FaceVolume_rotLeft", -82.0f, 92.0f, {0.030f, 0.090f, 0.10f}},
            {"FaceVolume_rotRight", 82.0f, 92.0f, {0.030f, 0.090f, 0.10f}},
            {"FaceVolume_rotCenter", 0.0f, 58.0f, {0.100f, 0.040f, 0.10f}},
        };
        for (const Volume& v : volumes) {
            const vec3 at = HeadSurface(v.theta, v.phi);
            tree.Add(v.name, node[Head], LocalPos(Head, at), LocalRot(Head), v.size);
        }
    }

    // Materials and textures.
    const PartTextures textures = MakePartTextures();
    // Double-sided where the inside of a surface can show: the open edges of clothes and shoes,
    // the cut of the hand at the wrist, hair and eyelash cards. The skin and the eyes are closed
    // (their open ends sit inside other parts), so their back faces are never seen.
    struct MaterialDef {
        const char* part;
        const char* shader;
        std::shared_ptr<platform::Texture2D> texture;
        bool doubleSided;
    };
    const MaterialDef materials[] = {
        {"Body", "Game/Beauty", textures.body, false},
        {"Face", "Game/Beauty", textures.face, false},
        {"RightHand", "Game/Beauty", textures.rightHand, true},
        {"TopClothing", "Game/Beauty", textures.top, true},
        {"LowerClothing", "Game/Beauty", textures.lower, true},
        {"Shoes", "Game/Beauty", textures.shoes, true},
        {"Hair", "Game/Beauty", textures.hair, true},
        {"Eye", "Game/Standard", textures.eye, false},
        {"Eyelash", "Game/Standard", textures.eyelash, true},
    };
    std::map<std::string, int> materialOf;
    for (const MaterialDef& m : materials) {
        asset->textures.push_back(m.texture);
        platform::ModelMaterial material;
        material.name = std::string("Role0_") + m.part;
        material.shader = m.shader;
        material.texture = static_cast<int>(asset->textures.size()) - 1;
        material.doubleSided = m.doubleSided;
        materialOf[m.part] = static_cast<int>(asset->materials.size());
        asset->materials.push_back(material);
    }

    // One skin for every part: all the bones, bound at the rest pose.
    platform::ModelSkin skin;
    skin.name = "Role0";
    std::vector<glm::mat4> bindposes;
    for (int b = 0; b < kBoneCount; ++b) {
        skin.joints.push_back(node[static_cast<size_t>(b)]);
        const glm::mat4 world = glm::translate(glm::mat4(1.0f), bones[static_cast<size_t>(b)].rest) * glm::mat4_cast(RestFrame(b));
        bindposes.push_back(glm::inverse(world));
    }
    asset->skins.push_back(skin);

    Parts parts = BuildParts();
    auto addPart = [&](const char* name, const MeshData& data, int parent) {
        platform::ModelMesh mesh;
        mesh.mesh = data.Build(std::string("Role0_") + name, true);
        mesh.mesh->SetBindposes(bindposes);
        mesh.materials = {materialOf.at(name)};
        asset->meshes.push_back(mesh);
        const int n = tree.Add(name, parent);
        asset->nodes[static_cast<size_t>(n)].mesh = static_cast<int>(asset->meshes.size()) - 1;
        asset->nodes[static_cast<size_t>(n)].skin = 0;
    };
    addPart("Body", parts.body, model);
    addPart("TopClothing", parts.top, model);
    addPart("LowerClothing", parts.lower, model);
    addPart("Hair", parts.hair, model);
    addPart("Face", parts.face, model);
    addPart("Eyelash", parts.eyelash, model);
    addPart("Shoes", parts.shoes, model);
    addPart("RightHand", parts.rightHand, model);
    addPart("Eye", parts.eye, faceRig);  // reachable from the face animator's object

    asset->animations = Clips(node);
    return asset;
}

// ---- the controllers and events ----

namespace {

using Json = nlohmann::ordered_json;

Json State(const std::string& name, const std::string& clip) {
    Json s = {{"name", name}};
    if (!clip.empty()) s["clip"] = clip;
    return s;
}

Json Transition(const std::string& from, const std::string& to, float duration, const Json& conditions, float exitTime = -1.0f) {
    Json t = {{"from", from}, {"to", to}, {"duration", duration}};
    if (exitTime >= 0.0f) t["exitTime"] = exitTime;
    if (!conditions.is_null()) t["conditions"] = conditions;
    return t;
}

Json Equals(const char* parameter, int value) { return Json::array({{{"parameter", parameter}, {"mode", "Equals"}, {"threshold", value}}}); }

}  // namespace

std::string RoleControllerJson() {
    Json base = {{"name", "Base Layer"}, {"weight", 1}, {"defaultState", "Idle"}};
    // Action id -> state played for it.
    const std::pair<int, const char*> actions[] = {
        {0, "Idle"},      {2, "SitDown"},  {3, "DianTou0"}, {4, "DianTou1"}, {5, "DianTou2"}, {6, "YaoTou0"}, {7, "YaoTou1"},
        {8, "Zhanqi"},    {9, "ShenShou"}, {10, "ZuoYan"},  {11, "YouYan"},  {12, "ZuoDaiJi"}, {13, "LaYouLian"}};
    Json states = Json::array({State("Idle", "Idle"), State("Walk", "Walk")});
    for (const auto& [id, state] : actions)
        if (id != 0) states.push_back(State(state, state));
    states.push_back(State("death", "death"));
    base["states"] = states;
    Json transitions = Json::array();
    for (const auto& [id, state] : actions) transitions.push_back(Transition("Any State", state, id == 2 ? 0.2f : 0.25f, Equals("Action", id)));
    transitions.push_back(Transition("Idle", "Walk", 0.2f, Equals("Speed", 1)));
    transitions.push_back(Transition("Walk", "Idle", 0.2f, Equals("Speed", 0)));
    // Clips that end seated go back to the seated idle, those that end standing to the idle.
    for (const char* seatedEnd : {"SitDown", "DianTou0", "YaoTou0", "YaoTou1", "ZuoYan", "YouYan", "LaYouLian"})
        transitions.push_back(Transition(seatedEnd, "ZuoDaiJi", 0.25f, Json(), 1.0f));
    for (const char* standingEnd : {"DianTou1", "DianTou2", "Zhanqi"}) transitions.push_back(Transition(standingEnd, "Idle", 0.3f, Json(), 1.0f));
    base["transitions"] = transitions;

    // Layer 1: the IK pass, and the eye states the game may start by name.
    Json eyes = {{"name", "Eyes"},
                 {"weight", 1},
                 {"ikPass", true},
                 {"defaultState", "Empty"},
                 {"states", Json::array({State("Empty", ""), State("EyeDefault", "EyeDefault"), State("CloseLeftEye", "CloseLeftEye"),
                                         State("CloseRightEye", "CloseRightEye")})},
                 {"transitions", Json::array({Transition("EyeDefault", "Empty", 0.0f, Json(), 1.0f)})}};
    Json controller = {{"name", "Role0"},
                       {"parameters", Json::array({{{"name", "Action"}, {"type", "int"}, {"default", -1}},
                                                   {{"name", "Speed"}, {"type", "int"}, {"default", 0}}})},
                       {"layers", Json::array({base, eyes})}};
    return controller.dump(2) + "\n";
}

std::string RoleFaceControllerJson() {
    Json layer = {{"name", "Base Layer"},
                  {"weight", 1},
                  {"defaultState", "Standby"},
                  {"states", Json::array({State("Standby", "Face_Standby"), State("biyanj", "Face_biyanj"), State("xiuxiang", "Face_xiuxiang"),
                                          State("CloseLeftEye", "Face_CloseLeftEye"), State("CloseRightEye", "Face_CloseRightEye")})},
                  {"transitions", Json::array({Transition("xiuxiang", "Standby", 0.0f, Json(), 1.0f)})}};
    Json controller = {{"name", "Role0_Face"}, {"layers", Json::array({layer})}};
    return controller.dump(2) + "\n";
}

std::string RoleEventsJson() {
    auto event = [](float time, const char* key) { return Json{{"time", time}, {"function", "Event"}, {"string", key}}; };
    Json clips = Json::array({
        {{"name", "SitDown"}, {"events", Json::array({event(0.35f, "SitDown"), event(2.05f, "SitDownDone")})}},
        {{"name", "DianTou1"}, {"events", Json::array({event(1.25f, "StandUp")})}},
        {{"name", "DianTou2"}, {"events", Json::array({event(1.35f, "StandUp")})}},
        {{"name", "Zhanqi"}, {"events", Json::array({event(0.05f, "StandUp")})}},
    });
    return Json{{"clips", clips}}.dump(2) + "\n";
}

RoleFigures ComputeRoleFigures() {
    RoleFigures f;
    const Pose seat = Seated();
    const World w = Forward(seat);
    auto carry = [&](int bone, const vec3& rest) { return w.position[bone] + w.delta[bone] * (rest - Bones()[static_cast<size_t>(bone)].rest); };
    f.seatedEyeLevel = (w.position[LeftEye] + w.position[RightEye]) * 0.5f;
    f.seatedFaceCentre = carry(Head, HeadSurface(0.0f, 95.0f));
    const vec3 handBackRest = Bones()[RightHand].rest + kArmDirR * 0.05f + kArmTopR * 0.014f;
    f.seatedHandBack = carry(RightHand, handBackRest);
    f.seatedElbow = w.position[RightLowerArm];
    f.seatedWrist = w.position[RightHand];
    f.seatedLeftElbow = w.position[LeftLowerArm];
    const World ws = Forward(ShenShouPose());
    f.shenShouHandBack = ws.position[RightHand] + ws.delta[RightHand] * (handBackRest - Bones()[RightHand].rest);
    f.seatHeight = seat.hips.y - 0.095f;
    f.seatedFeet = (w.position[LeftFoot] + w.position[RightFoot]) * 0.5f;
    f.armpit = TorsoPoint(90.0f, 0.5f * (kArmpitY0 + kArmpitY1), 0.0f);
    return f;
}

glm::vec3 ArmpitHairBonePos() { return TorsoPoint(90.0f, 0.5f * (kArmpitY0 + kArmpitY1), 0.004f) - Bones()[UpperChest].rest; }
glm::vec3 ArmpitHairBoneRot() { return {0.0f, 0.0f, -90.0f}; }
