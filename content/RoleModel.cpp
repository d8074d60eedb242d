// Reading the customer's files (once per path), checking them against the contract, and building
// the object tree with its two animators.
//
// Sections: files beside the model; the contract check; the cache; building.
#include "content/RoleModel.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationJson.h"
#include "platform/anim/Animator.h"
#include "platform/anim/HumanBodyBones.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/model/GltfReader.h"
#include "platform/render/Material.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/resources/Resources.h"

namespace fs = std::filesystem;

namespace {

// The bones the game and the animations need by name (fingers, toes and the jaw are optional).
constexpr platform::HumanBodyBones kRequiredBones[] = {
    platform::HumanBodyBones::Hips,          platform::HumanBodyBones::Spine,         platform::HumanBodyBones::Chest,
    platform::HumanBodyBones::UpperChest,    platform::HumanBodyBones::Neck,          platform::HumanBodyBones::Head,
    platform::HumanBodyBones::LeftEye,       platform::HumanBodyBones::RightEye,      platform::HumanBodyBones::LeftShoulder,
    platform::HumanBodyBones::LeftUpperArm,  platform::HumanBodyBones::LeftLowerArm,  platform::HumanBodyBones::LeftHand,
    platform::HumanBodyBones::RightShoulder, platform::HumanBodyBones::RightUpperArm, platform::HumanBodyBones::RightLowerArm,
    platform::HumanBodyBones::RightHand,     platform::HumanBodyBones::LeftUpperLeg,  platform::HumanBodyBones::LeftLowerLeg,
    platform::HumanBodyBones::LeftFoot,      platform::HumanBodyBones::RightUpperLeg, platform::HumanBodyBones::RightLowerLeg,
    platform::HumanBodyBones::RightFoot};
// The clips are made relative to these two nodes and the animators are attached to them, so the
// lookups in Load, CheckContract, BuildRoleModel and FindRoleModelParts must agree on the names.
// CheckContract's messages spell both names out again and have to be changed along with them.
constexpr const char* kBodyNode = "Model";
constexpr const char* kFaceNode = "FaceRig";
// Compared with the stringParameter of clip events whose functionName is "Event"; it is enough
// that one clip of the body controller carries each key.
constexpr const char* kClipEvents[] = {"SitDown", "SitDownDone", "StandUp"};

// What one path loads to. `body` or `face` can be null only while Load is at work: a missing node
// skips its controller, and CheckContract then reports that node, so a cached RoleAsset has all
// three pointers set.
struct RoleAsset {
    std::shared_ptr<platform::ModelAsset> model;
    std::shared_ptr<platform::AnimatorController> body, face;
};

// ---- files beside the model ----

bool ReadText(const fs::path& file, std::string* text) {
    std::error_code ec;
    // Some platforms let a directory be opened as a stream, which would then read as an empty
    // file; the error_code overload keeps a failing query from throwing.
    if (fs::is_directory(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    // With an empty file this insertion sets the fail bit of `out`, but str() still yields an
    // empty string. An empty file therefore counts as read, and it is the parser that turns it
    // down.
    out << in.rdbuf();
    *text = out.str();
    return true;
}

// A controller whose states name the model's animations; the clips are made for the animator on
// `node`, so that their tracks reach the bones below it.
std::shared_ptr<platform::AnimatorController> ReadController(const fs::path& file, const platform::ModelAsset& model, int node,
                                                             std::map<std::string, std::shared_ptr<platform::AnimationClip>>& clips,
                                                             std::string* error) {
    std::string text;
    if (!ReadText(file, &text)) {
        *error = file.string() + ": cannot be read";
        return nullptr;
    }
    // Called by ParseController for the clip names it meets. `clips` is both memo and result: two
    // states naming the same animation share one clip, and afterwards the map holds the clips the
    // controller asked for, which is the set ReadEvents accepts names from.
    auto resolver = [&](const std::string& name) -> std::shared_ptr<platform::AnimationClip> {
        if (auto it = clips.find(name); it != clips.end()) return it->second;
        const platform::ModelAnimation* animation = model.FindAnimation(name);
        if (!animation) return nullptr;
        auto clip = model.MakeClip(*animation, node);
        clips[name] = clip;
        return clip;
    };
    std::string why;
    auto controller = platform::AnimationJson::ParseController(text, &why, resolver);
    // The added hint depends on the parser's wording: it appears only if the message contains "no
    // clip". Rewording that message would silently drop the hint, while the error itself would
    // still be reported.
    if (!controller) *error = file.string() + ": " + why + (why.find("no clip") != std::string::npos ? " (no animation of that name in " + model.file + ")" : "");
    return controller;
}

// Clip events: {"clips": [{"name": <animation>, "events": [...]}]}, each entry read as a clip of
// AnimationJson and its events added to the model's clip of that name.
bool ReadEvents(const fs::path& file, std::map<std::string, std::shared_ptr<platform::AnimationClip>>& clips, std::string* error) {
    std::string text;
    if (!ReadText(file, &text)) {
        *error = file.string() + ": cannot be read";
        return false;
    }
    // The third argument turns exceptions off, so malformed text comes back as a discarded value.
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    // The order matters: contains() must have confirmed the key before the const operator[] is
    // used, because that operator does not insert a missing key and has no defined result for one.
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("clips") || !doc["clips"].is_array()) {
        *error = file.string() + ": expected {\"clips\": [...]}";
        return false;
    }
    std::vector<std::string> entries;
    // ParseClip takes text, so each array element is written back to JSON and parsed on its own;
    // the index then lets an error name the entry, counted from 0.
    for (const auto& entry : doc["clips"]) entries.push_back(entry.dump());
    std::string why;
    for (size_t i = 0; i < entries.size(); ++i) {
        auto entry = platform::AnimationJson::ParseClip(entries[i], &why);
        if (!entry) {
            *error = file.string() + ": clips[" + std::to_string(i) + "]: " + why;
            return false;
        }
        // Only clips that the controller's states requested are in the map. An entry for an
        // animation that exists in the model but is played by no state is therefore an error, not
        // a silent no-op.
        auto it = clips.find(entry->name);
        if (it == clips.end()) {
            *error = file.string() + ": clips[" + std::to_string(i) + "]: no state plays a clip named '" + entry->name + "'";
            return false;
        }
        // A copy: the cached clip is shared by every customer built from this model.
        auto clip = std::make_shared<platform::AnimationClip>(*it->second);
        for (const platform::AnimationEvent& e : entry->events) {
            // The small tolerance absorbs rounding in exported times: for a clip of 2 s, an event
            // at 2.00005 s is accepted and one at 2.001 s is refused.
            if (e.time > clip->length + 1e-4f) {
                *error = file.string() + ": clips[" + std::to_string(i) + "]: event '" + e.stringParameter + "' at " +
                         std::to_string(e.time) + " s is past the end of '" + clip->name + "' (" + std::to_string(clip->length) + " s)";
                return false;
            }
            clip->AddEvent(e);
        }
        // Only the map gets the copy; the controller's states keep the old clip until Rebind runs.
        // If a later entry has the same name, it copies this result, so the events of both entries
        // add up.
        it->second = clip;
    }
    return true;
}

// Points every state of `controller` at the clips of `clips` (after the events were added).
void Rebind(platform::AnimatorController& controller, const std::map<std::string, std::shared_ptr<platform::AnimationClip>>& clips) {
    // Matching goes by the clip's own name, which the copies made in ReadEvents keep. States
    // without a motion are passed over here, and CheckContract reports those of the base layer.
    for (auto& layer : controller.layers)
        for (auto& state : layer.states)
            if (state.motion)
                if (auto it = clips.find(state.motion->name); it != clips.end()) state.motion = it->second;
}

// ---- the contract check ----

void CheckContract(const RoleAsset& role, const std::string& stem, std::vector<std::string>& missing) {
    // Needs a loaded model, but either controller may be null. Problems are collected instead of
    // stopping at the first, so that one failed build tells the modeller everything to correct.
    const platform::ModelAsset& m = *role.model;
    for (platform::HumanBodyBones bone : kRequiredBones)
        if (m.FindNode(platform::HumanBoneName(bone)) < 0) missing.push_back("no bone '" + std::string(platform::HumanBoneName(bone)) + "'");
    for (std::string_view anchor : kRoleAnchors)
        if (m.FindNode(anchor) < 0) missing.push_back("no anchor '" + std::string(anchor) + "'");
    for (std::string_view volume : kRoleFaceVolumes)
        if (m.FindNode(volume) < 0) missing.push_back("no face volume '" + std::string(volume) + "'");
    // Checked separately because kRoleAnchors does not list it.
    if (m.FindNode("EyeArea") < 0) missing.push_back("no anchor 'EyeArea'");
    if (m.FindNode(kBodyNode) < 0) missing.push_back("no object 'Model' for the body animator");
    if (m.FindNode(kFaceNode) < 0) missing.push_back("no object 'FaceRig' for the face animator");
    for (std::string_view part : kRoleParts) {
        // The renderer is the node of that name with a skinned mesh (the bone "RightHand" has none).
        int found = -1;
        // The loop has no break, so if several nodes with a mesh share the name, the last one is
        // checked.
        for (size_t i = 0; i < m.nodes.size(); ++i)
            if (m.nodes[i].name == part && m.nodes[i].mesh >= 0) found = static_cast<int>(i);
        if (found < 0) {
            missing.push_back("no renderer '" + std::string(part) + "'");
            continue;
        }
        const platform::ModelNode& node = m.nodes[static_cast<size_t>(found)];
        if (node.skin < 0) missing.push_back("renderer '" + std::string(part) + "' is not skinned");
        // For "Role0.glb" and the part "Body" the wanted material is "Role0_Body". One match among
        // the mesh's materials is enough, and renaming the model file means renaming its materials
        // too.
        const std::string wanted = stem + "_" + std::string(part);
        bool named = false;
        // A negative index stands for no material and has to be ruled out before it is used as a
        // subscript.
        for (int material : m.meshes[static_cast<size_t>(node.mesh)].materials)
            named = named || (material >= 0 && m.materials[static_cast<size_t>(material)].name == wanted);
        if (!named) missing.push_back("renderer '" + std::string(part) + "' has no material '" + wanted + "'");
    }
    // Skipped when either node is absent, since the checks above have already reported that and a
    // second message would only repeat it.
    if (const int eye = m.FindNode("Eye"), rig = m.FindNode(kFaceNode); eye >= 0 && rig >= 0 && !m.IsBelow(eye, rig))
        missing.push_back("renderer 'Eye' is not below 'FaceRig'");

    // Null when the model has no body node, which is reported above; the controller's own
    // requirements cannot be checked then.
    if (role.body) {
        const platform::AnimatorController& c = *role.body;
        auto parameter = [&](const char* name) -> const platform::AnimatorControllerParameter* {
            for (const auto& p : c.parameters)
                if (p.name == name) return &p;
            return nullptr;
        };
        // The start value has to be one that no required transition waits for: kRoleActions holds
        // 0 and 2 to 13, so -1 matches none of them. A default of 0 would meet the condition for
        // action 0 before the game had set anything.
        const auto* action = parameter("Action");
        if (!action || action->type != platform::AnimatorControllerParameterType::Int)
            missing.push_back("body controller: no integer parameter 'Action'");
        else if (action->defaultInt != -1)
            missing.push_back("body controller: 'Action' does not start at -1");
        const auto* speed = parameter("Speed");
        if (!speed || speed->type != platform::AnimatorControllerParameterType::Int) missing.push_back("body controller: no integer parameter 'Speed'");
        // Looks only at the transitions listed on layer 0 itself, not at those of single states or
        // other layers. Just an Equals condition counts, and its threshold is cut to an integer
        // before the comparison.
        auto hasTransition = [&](const char* parameterName, int value) {
            // A controller without layers gives an empty list here instead of an out-of-range
            // access. The expression yields a temporary vector, which the range-based for keeps
            // alive for the whole loop.
            for (const auto& t : c.layers.empty() ? std::vector<platform::AnimatorStateTransition>{} : c.layers[0].transitions)
                for (const auto& cond : t.conditions)
                    if (cond.parameter == parameterName && cond.mode == platform::AnimatorConditionMode::Equals &&
                        static_cast<int>(cond.threshold) == value)
                        return true;
            return false;
        };
        for (int id : kRoleActions)
            if (!hasTransition("Action", id)) missing.push_back("body controller: no transition for Action " + std::to_string(id));
        for (int v : {0, 1})
            if (!hasTransition("Speed", v)) missing.push_back("body controller: no transition for Speed " + std::to_string(v));
        // These states may sit on any layer, unlike the face states below, which must be on layer
        // 0.
        for (std::string_view state : kRoleDirectStates) {
            bool found = false;
            for (const auto& layer : c.layers) found = found || layer.FindState(state) >= 0;
            if (!found) missing.push_back("body controller: no state '" + std::string(state) + "'");
        }
        if (c.layers.size() < 2 || !c.layers[1].iKPass) missing.push_back("body controller: layer 1 does not run the IK pass");
        // The animation logic reads the base layer's clips to know the animator is ready.
        if (!c.layers.empty())
            for (const auto& state : c.layers[0].states)
                if (!state.motion) missing.push_back("body controller: base layer state '" + state.name + "' has no clip");
        // Relies on Load having called Rebind first: the keys come from the events file, and the
        // clips that the states held before Rebind lack those additions.
        std::set<std::string> keys;
        for (const auto& clip : c.animationClips())
            for (const auto& e : clip->events)
                if (e.functionName == "Event") keys.insert(e.stringParameter);
        for (const char* key : kClipEvents)
            if (!keys.count(key)) missing.push_back("no clip raises the event '" + std::string(key) + "'");
    }
    if (role.face)
        for (std::string_view state : kRoleFaceStates)
            if (role.face->layers.empty() || role.face->layers[0].FindState(state) < 0)
                missing.push_back("face controller: no state '" + std::string(state) + "'");
}

// ---- the cache ----

std::map<std::string, std::shared_ptr<RoleAsset>>& Cache() {
    // Keyed by the path text exactly as the caller gave it, so a relative and an absolute spelling
    // of the same file are two entries.
    static std::map<std::string, std::shared_ptr<RoleAsset>> cache;
    return cache;
}

// A relative path that exists from the working directory wins over the content root. An absolute
// path is returned even if nothing is there, so that the reader's error concerns the path that was
// asked for.
fs::path Resolve(const std::string& path) {
    std::error_code ec;
    if (fs::path(path).is_absolute() || fs::exists(path, ec)) return path;
    return platform::Resources::FilePath(path);
}

std::shared_ptr<RoleAsset> Load(const std::string& glbPath, std::string* error) {
    // A hit returns before any file is touched, so edits on disk stay unseen until
    // ClearRoleModelCache is called.
    if (auto it = Cache().find(glbPath); it != Cache().end()) return it->second;
    const fs::path file = Resolve(glbPath);
    auto role = std::make_shared<RoleAsset>();
    std::string why;
    role->model = platform::LoadGltfModel(file.string(), &why);
    if (!role->model) {
        *error = why;
        return nullptr;
    }
    const std::string stem = file.stem().string();
    const fs::path dir = file.parent_path();
    // Kept apart because a clip is made for one animator node: an animation used by both
    // controllers needs a separate clip for each, and a shared map would hand the face a clip made
    // for the body.
    std::map<std::string, std::shared_ptr<platform::AnimationClip>> bodyClips, faceClips;
    const int bodyNode = role->model->FindNode(kBodyNode), faceNode = role->model->FindNode(kFaceNode);
    if (bodyNode >= 0) {
        role->body = ReadController(dir / (stem + ".controller"), *role->model, bodyNode, bodyClips, error);
        if (!role->body) return nullptr;
        // The three steps depend on each other: ReadController fills bodyClips, ReadEvents swaps
        // in copies with events, and Rebind points the states at those copies.
        if (!ReadEvents(dir / (stem + ".events.json"), bodyClips, error)) return nullptr;
        Rebind(*role->body, bodyClips);
    }
    if (faceNode >= 0) {
        role->face = ReadController(dir / (stem + "_Face.controller"), *role->model, faceNode, faceClips, error);
        if (!role->face) return nullptr;
    }
    std::vector<std::string> missing;
    CheckContract(*role, stem, missing);
    if (!missing.empty()) {
        std::string all;
        for (const std::string& m : missing) all += (all.empty() ? "" : "; ") + m;
        *error = file.string() + ": " + all;
        return nullptr;
    }
    // Reached only by a model that passed every check. A failed load is not remembered, so the
    // next call reads the files again, and BuildRoleModel can use the required nodes without
    // testing for them.
    Cache()[glbPath] = role;
    return role;
}

void SetLayer(platform::Transform& t, int layer) {
    t.gameObject().SetLayer(layer);
    for (platform::Transform* child : t.children()) SetLayer(*child, layer);
}

}  // namespace

// ---- building ----

platform::GameObject* BuildRoleModel(const std::string& glbPath, std::string* error) {
    // Load writes through its error pointer without testing it, whereas callers of this function
    // may pass null; the local string bridges the two.
    std::string why;
    std::shared_ptr<RoleAsset> role = Load(glbPath, &why);
    if (!role) {
        if (error) *error = why;
        return nullptr;
    }
    // Filled so that an object's position equals its node index in the model, which lets the
    // results of FindNode serve as subscripts below.
    std::vector<platform::GameObject*> objects;
    platform::GameObject* root = role->model->Instantiate(&objects);
    // The whole tree first, then the volumes: in the other order this call would put the volumes
    // back on the customer's layer.
    SetLayer(root->transform(), kRoleLayer);
    for (std::string_view volume : kRoleFaceVolumes) objects[static_cast<size_t>(role->model->FindNode(volume))]->SetLayer(kRoleVolumeLayer);
    objects[static_cast<size_t>(role->model->FindNode(kBodyNode))]->AddComponent<platform::Animator>(role->body);
    objects[static_cast<size_t>(role->model->FindNode(kFaceNode))]->AddComponent<platform::Animator>(role->face);
    return root;
}

// A name can belong to two objects, as "RightHand" does to a bone and a part, so a part's renderer
// should be fetched with Renderer() instead.
platform::Transform* RoleModelParts::Find(std::string_view name) const {
    if (!root) return nullptr;
    if (root->name() == name) return &root->transform();
    return root->transform().FindDeep(name);
}

platform::SkinnedMeshRenderer* RoleModelParts::Renderer(std::string_view part) const {
    // Relies on `renderers` having the order of kRoleParts. Null means either an unknown part name
    // or a part whose renderer was not found.
    for (size_t i = 0; i < kRoleParts.size(); ++i)
        if (kRoleParts[i] == part) return renderers[i];
    return nullptr;
}

RoleModelParts FindRoleModelParts(platform::GameObject* root) {
    RoleModelParts parts;
    parts.root = root;
    if (!root) return parts;
    // For each part the first renderer of that name is kept. Comparing renderers and not plain
    // objects keeps the bone "RightHand" from being taken for the part.
    for (auto* renderer : root->GetComponentsInChildren<platform::SkinnedMeshRenderer>(true))
        for (size_t i = 0; i < kRoleParts.size(); ++i)
            if (renderer->gameObject().name() == kRoleParts[i] && !parts.renderers[i]) parts.renderers[i] = renderer;
    if (platform::Transform* model = parts.Find(kBodyNode)) parts.body = model->gameObject().GetComponent<platform::Animator>();
    if (platform::Transform* rig = parts.Find(kFaceNode)) parts.face = rig->gameObject().GetComponent<platform::Animator>();
    return parts;
}

// Drops the cache's own references only; the next BuildRoleModel for a path reads and checks its
// files anew.
void ClearRoleModelCache() { Cache().clear(); }
