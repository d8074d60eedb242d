// The customer template: what the game attaches to the customer model, and the checks that a
// model carries every piece the game reads.
//
// Sections: the contract (names), the checks, attaching the components, the registration.
#include "content/RoleTemplate.h"

#include <array>
#include <set>
#include <vector>

#include "content/RoleModel.h"
#include "game/character/AnimatorEvent.h"
#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/FaceCollider.h"
#include "game/character/FaceUpdate.h"
#include "game/character/PlayerBehaviour.h"
#include "game/character/PlayerLevelSetting.h"
#include "game/config/GameEnums.h"
#include "game/core/Util.h"
#include "game/tools/RoleProperty.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Renderer.h"
#include "platform/resources/Resources.h"

using platform::Animator;
using platform::GameObject;
using platform::HumanBodyBones;
using platform::Ref;

namespace {

// ---- the contract ---------------------------------------------------------------------------

// Authored values of the customer.
constexpr float kMoveSpeed = 1.0f;  // metres per second, the pace of the walk clip
// The head's turns toward the face volumes "rotLeft" / "rotRight" (x, y) and, unused by the game,
// down / up (x, y). A positive x-angle turns the face to the customer's left (the screen's right
// once seated), a positive z-angle lifts it.
constexpr glm::vec2 kHeadTurn{-15.0f, 15.0f};
constexpr glm::vec2 kHeadNod{-8.0f, 8.0f};

// The position of a name here is its index in RoleParts::renderers, which Inspect fills and Part()
// searches, so reordering is harmless but a removed name makes Part() return null for it.
constexpr std::array kParts = {"Body", "TopClothing", "LowerClothing", "Eye", "Hair",
                               "Face", "Eyelash",     "Shoes",         "RightHand"};
// Indexes RoleParts::anchors in the same way. The last one, "EyeArea", goes to PlayerBehaviour in
// Attach, the others to AvatarNode.
constexpr std::array kAnchors = {"R_UpperArm", "R_Forearm", "R_Hand", "L_Eye", "R_Eye", "Lift_Hand_R", "spine2",
                                 "EyeArea"};
// Looked up through the body animator's bone mapping, not by node name. The list is shorter than
// the one in RoleModel.cpp: upper chest, eyes and shoulders are not demanded here.
constexpr std::array kBones = {HumanBodyBones::Hips,          HumanBodyBones::Spine,
                               HumanBodyBones::Chest,         HumanBodyBones::Neck,
                               HumanBodyBones::Head,          HumanBodyBones::RightUpperArm,
                               HumanBodyBones::RightLowerArm, HumanBodyBones::RightHand,
                               HumanBodyBones::LeftUpperArm,  HumanBodyBones::LeftLowerArm,
                               HumanBodyBones::LeftHand,      HumanBodyBones::RightUpperLeg,
                               HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot,
                               HumanBodyBones::LeftUpperLeg,  HumanBodyBones::LeftLowerLeg,
                               HumanBodyBones::LeftFoot};
constexpr std::array kBodyStates = {"death", "CloseLeftEye", "CloseRightEye", "EyeDefault"};
constexpr std::array kBodyEvents = {"SitDown", "SitDownDone", "StandUp"};
constexpr std::array kFaceStates = {"Standby", "biyanj", "xiuxiang", "CloseLeftEye", "CloseRightEye"};
// The tags are taken to run from 0 to 7 without gaps, since Inspect and Attach cast the loop index
// to FaceColliderTag. A new tag needs this count raised and a matching node in the model.
constexpr int kFaceTagCount = 8;
constexpr const char* kFaceVolumePrefix = "FaceVolume_";

// The pieces of a model tree the template reads.
struct RoleParts {
    // Inspect fills these fields as it searches. They are all set only if it reports nothing
    // missing, and Attach dereferences them on that condition.
    Animator* body = nullptr;
    Animator* face = nullptr;
    std::array<platform::Renderer*, kParts.size()> renderers{};
    std::array<GameObject*, kAnchors.size()> anchors{};
    std::array<GameObject*, kFaceTagCount> volumes{};
};

// ---- the checks -----------------------------------------------------------------------------

GameObject* FindNode(GameObject& root, const char* name) {
    platform::Transform* t = root.transform().FindDeep(name);
    return t ? &t->gameObject() : nullptr;
}

// The renderer on the descendant of that name (a bone may share a part's name: the one with a
// renderer counts).
platform::Renderer* FindRenderer(GameObject& root, const char* name) {
    // The first renderer of that name is returned, so a bone called "RightHand" is passed over in
    // favour of the part.
    for (platform::Renderer* r : root.GetComponentsInChildren<platform::Renderer>(true))
        if (r->gameObject().name() == name) return r;
    return nullptr;
}

bool HasState(const platform::AnimatorController& c, std::string_view name) {
    // Any layer will do, because callers ask only whether the state exists, not where it plays.
    for (const auto& layer : c.layers)
        if (layer.FindState(name) >= 0) return true;
    return false;
}

bool HasIntParameter(const platform::AnimatorController& c, std::string_view name) {
    // A parameter with the right name but another type counts as missing, which is why the message
    // asks for "(int)".
    for (const auto& p : c.parameters)
        if (p.name == name && p.type == platform::AnimatorControllerParameterType::Int) return true;
    return false;
}

// Every missing piece, in the order of the contract; empty when the model is complete.
std::vector<std::string> Inspect(GameObject& root, RoleParts& parts) {
    std::vector<std::string> missing;
    // The body animator is told from the face animator by its place: it is the first one on a
    // direct child of the root. This avoids tying the check to an object name.
    for (platform::Transform* child : root.transform().children()) {
        if (Animator* a = child->gameObject().GetComponent<Animator>()) {
            parts.body = a;
            break;
        }
    }
    // Any animator other than the body's serves as the face's. If no direct child has one,
    // `parts.body` is null and the first animator found is taken here: a tree with a single
    // animator deeper down is reported as lacking the body animator, not the face animator.
    for (Animator* a : root.GetComponentsInChildren<Animator>(true)) {
        if (a != parts.body) {
            parts.face = a;
            break;
        }
    }
    if (!parts.body) {
        missing.push_back("the body animator (an Animator on a child of the root)");
    } else if (const auto& c = parts.body->runtimeAnimatorController(); !c) {
        missing.push_back("the body animator's controller");
    } else {
        // Reached only with an animator and a controller in place, so a missing controller gives
        // one message and not a long list of failures that follow from it.
        for (HumanBodyBones bone : kBones)
            if (!parts.body->GetBoneTransform(bone)) missing.push_back("bone " + std::string(HumanBoneName(bone)));
        // The names come from the constants of CharacterAniLogic, so renaming a parameter there
        // changes what is demanded here as well.
        for (const char* p : {CharacterAniLogic::STR_ACTION, CharacterAniLogic::STR_SPEED})
            if (!HasIntParameter(*c, p)) missing.push_back("body animator parameter \"" + std::string(p) + "\" (int)");
        for (const char* s : kBodyStates)
            if (!HasState(*c, s)) missing.push_back("body animator state \"" + std::string(s) + "\"");
        // The size is tested first, so a controller with a single layer is reported and layer 1 is
        // never read out of range.
        if (c->layers.size() < 2 || !c->layers[1].iKPass) missing.push_back("body animator layer 1 with the IK pass");
        // Gathered over all clips of the controller, since the contract does not say which clip
        // has to raise which event.
        std::set<std::string> events;
        for (const auto& clip : c->animationClips())
            if (clip)
                for (const auto& e : clip->events)
                    if (e.functionName == "Event") events.insert(e.stringParameter);
        for (const char* e : kBodyEvents)
            if (!events.count(e)) missing.push_back("clip event \"" + std::string(e) + "\"");
    }
    if (!parts.face) {
        missing.push_back("the face animator (a second Animator in the tree)");
    } else if (const auto& c = parts.face->runtimeAnimatorController(); !c) {
        missing.push_back("the face animator's controller");
    } else {
        for (const char* s : kFaceStates)
            if (!HasState(*c, s)) missing.push_back("face animator state \"" + std::string(s) + "\"");
    }
    // The assignment inside the condition is intended: it stores the result for Attach and tests
    // it in one step. The two loops below work the same way.
    for (size_t i = 0; i < kParts.size(); ++i)
        if (!(parts.renderers[i] = FindRenderer(root, kParts[i])))
            missing.push_back("renderer \"" + std::string(kParts[i]) + "\"");
    for (size_t i = 0; i < kAnchors.size(); ++i)
        if (!(parts.anchors[i] = FindNode(root, kAnchors[i])))
            missing.push_back("node \"" + std::string(kAnchors[i]) + "\"");
    for (int i = 0; i < kFaceTagCount; ++i) {
        // The node name is the prefix followed by the tag's name, so a tag named "rotLeft"
        // requires the node "FaceVolume_rotLeft".
        const std::string name = kFaceVolumePrefix + std::string(FaceColliderTagName(static_cast<FaceColliderTag>(i)));
        if (!(parts.volumes[static_cast<size_t>(i)] = FindNode(root, name.c_str())))
            missing.push_back("node \"" + name + "\"");
    }
    return missing;
}

// ---- attaching the components ----------------------------------------------------------------

GameObject* Anchor(const RoleParts& parts, std::string_view name) {
    // The string_view operand makes == compare the text; between two plain char pointers it would
    // compare addresses. A name outside kAnchors gives null, so a misspelt one in Attach leaves an
    // empty reference without any error.
    for (size_t i = 0; i < kAnchors.size(); ++i)
        if (name == kAnchors[i]) return parts.anchors[i];
    return nullptr;
}

platform::Renderer* Part(const RoleParts& parts, std::string_view name) {
    for (size_t i = 0; i < kParts.size(); ++i)
        if (name == kParts[i]) return parts.renderers[i];
    return nullptr;
}

void Attach(GameObject& root, const RoleParts& parts) {
    // The touchable body parts: the tools cast against this layer only.
    for (platform::Renderer* r : parts.renderers) r->gameObject().SetLayer(GameLayerDefine::Player);

    // Expects a RoleParts for which Inspect found nothing missing, and an open InstantiateScope,
    // so that the fields set after each AddComponent are in place before that component wakes.
    auto* materials = root.AddComponent<RoleProperty>();
    auto part = [&](const char* name) { return Ref<platform::Renderer>(Part(parts, name)); };
    materials->Body = part("Body");
    materials->TopClothing = part("TopClothing");
    materials->LowerClothing = part("LowerClothing");
    materials->Eye = part("Eye");
    materials->Hair = part("Hair");
    materials->Face = part("Face");
    materials->Eyelash = part("Eyelash");
    materials->Shoes = part("Shoes");
    materials->RightHand = part("RightHand");

    auto* avatar = root.AddComponent<AvatarNode>();
    auto anchor = [&](const char* name) { return Ref<GameObject>(Anchor(parts, name)); };
    avatar->R_UpperArm = anchor("R_UpperArm");
    avatar->R_Forearm = anchor("R_Forearm");
    avatar->R_Hand = anchor("R_Hand");
    avatar->L_Eye = anchor("L_Eye");
    avatar->R_Eye = anchor("R_Eye");
    avatar->Lift_Hand_R = anchor("Lift_Hand_R");
    avatar->spine2 = anchor("spine2");

    auto* setting = root.AddComponent<PlayerLevelSetting>();
    // Both upper arms are in kBones and were found by Inspect, so these tests only guard against a
    // null if that list is ever shortened.
    if (platform::Transform* arm = parts.body->GetBoneTransform(HumanBodyBones::LeftUpperArm))
        setting->LeftArm = Ref<GameObject>(&arm->gameObject());
    if (platform::Transform* arm = parts.body->GetBoneTransform(HumanBodyBones::RightUpperArm))
        setting->RightArm = Ref<GameObject>(&arm->gameObject());

    // The object that carries the body animator. The three components below join it there, not on
    // the root, and the behaviour receives the same object as its `model`.
    GameObject& model = parts.body->gameObject();
    model.AddComponent<CharacterAniLogic>();
    model.AddComponent<AnimatorEvent>();
    auto* ik = model.AddComponent<AnimatorIK>();
    ik->LR_HeadAngle = kHeadTurn;
    ik->UD_HeadAngle = kHeadNod;

    // Sits on the face animator's object but is given the "Eye" renderer found by part name, so it
    // does not depend on where that renderer hangs in the tree.
    auto* face = parts.face->gameObject().AddComponent<FaceUpdate>();
    face->eyeRnderer = part("Eye");

    // The face volumes: box triggers sized by their node's scale, out of the tools' ray layer so
    // the brush's ray reaches the skin behind them.
    for (int i = 0; i < kFaceTagCount; ++i) {
        GameObject& volume = *parts.volumes[static_cast<size_t>(i)];
        volume.SetLayer(platform::Physics::kIgnoreRaycastLayer);
        auto* box = volume.AddComponent<platform::BoxCollider>();
        box->isTrigger = true;
        // A unit box in the node's own space, so the modeller sets its real size: with unscaled
        // parents, a node scaled to 0.04 gets a box 0.04 wide.
        box->size = glm::vec3(1.0f);
        // The index that selected the node in Inspect also becomes the tag, which keeps each
        // volume paired with the name it was found by.
        volume.AddComponent<FaceCollider>()->tag = static_cast<FaceColliderTag>(i);
    }

    // The customer's behaviour last: when it wakes, it finds everything above on the tree.
    auto* behaviour = root.AddComponent<PlayerBehaviour>();
    behaviour->model = Ref<GameObject>(&model);
    behaviour->moveSpeed = kMoveSpeed;
    behaviour->FaceAnimArea.eyeArea = anchor("EyeArea");
}

}  // namespace

// Either attaches everything or nothing: the checks only read the tree, so on failure the model is
// unchanged and still belongs to the caller, who has to destroy it.
bool DressRoleModel(GameObject* root, const std::string& file, std::string* error) {
    if (!root) {
        if (error) *error = file + ": no model";
        return false;
    }
    RoleParts parts;
    const std::vector<std::string> missing = Inspect(*root, parts);
    if (!missing.empty()) {
        if (error) {
            *error = file + ": the customer model lacks ";
            // Lists all findings in one sentence separated by commas, so that a single attempt
            // shows the full extent of what has to be added to the model.
            for (size_t i = 0; i < missing.size(); ++i) *error += (i ? ", " : "") + missing[i];
        }
        return false;
    }
    // Outside a template's instantiation too, the components wake only once all are attached.
    platform::Engine::InstantiateScope scope;
    // `scope` has to be open before this call and stay open until it returns; otherwise the first
    // components would wake before PlayerBehaviour and the later references exist.
    Attach(*root, parts);
    return true;
}

// ---- the registration ------------------------------------------------------------------------

namespace {
void ReportBadModel(const std::string& message) {
    platform::Log::Error(message);
    Util::EditorDisplayDialog(message, "", nullptr, nullptr);
}
}  // namespace

void RegisterRoleTemplate(RoleModelBuilder build) {
    // Only stores the recipe: the model is read, checked and dressed when the template is called
    // for, so a broken file shows up then and not at registration. The builder is moved into the
    // lambda, which keeps it for later calls.
    platform::Resources::RegisterTemplate(kRoleTemplatePath, [build = std::move(build)]() -> GameObject* {
        const std::string file = platform::Resources::ContentRoot() + "/" + kRoleModelFile;
        std::string error;
        // An empty builder is allowed and is treated like one that failed without a message; the
        // fallback text below covers both cases.
        GameObject* model = build ? build(file, &error) : nullptr;
        if (!model) {
            ReportBadModel(error.empty() ? file + ": the customer model cannot be built" : error);
            return nullptr;
        }
        if (!DressRoleModel(model, file, &error)) {
            // Until it is returned, the built tree belongs to this function. Without this call a
            // rejected model would stay behind as an undressed customer.
            GameObject::Destroy(model);
            ReportBadModel(error);
            return nullptr;
        }
        return model;
    });
}

// Passes the glb builder as the default; the other overload accepts any function that takes a path
// and an error string, so a different source of models can be plugged in.
void RegisterRoleTemplate() { RegisterRoleTemplate(BuildRoleModel); }
