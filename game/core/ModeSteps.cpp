// Shared steps of the procedure modes.
#include "game/core/ModeSteps.h"

#include "game/character/AnimatorIK.h"
#include "game/character/AvatarNode.h"
#include "game/character/CameraControl.h"
#include "game/character/GameSceneManager.h"
#include "game/character/PlayerBehaviour.h"
#include "game/config/CameraConfig.h"
#include "game/core/GameDelayEvents.h"
#include "game/core/GameIo.h"
#include "game/core/GameManager.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Util.h"
#include "game/tools/RoleProperty.h"
#include "platform/core/GameObject.h"
#include "platform/render/Renderer.h"
#include "platform/resources/AssetLoader.h"
#include "platform/tween/Tweens.h"

// Gives the procedure modes their common tools: finding the customer's components, spawning
// objects, asking for camera shots and delaying work. Lookups start afresh from the controller or
// the scene manager on each call and can return null, so callers test them. Spawning and camera
// problems go through Report, which puts the current step in front of the message.
platform::GameObject* ModeSteps::Customer() { return GameStateMgr::Instance()->Role.Get(); }

// The scene manager's player wins; the controller's reference serves when there is no scene
// manager or its player is empty.
PlayerBehaviour* ModeSteps::Player() {
    if (GameSceneManager* scene = GameIo::SceneManager())
        if (PlayerBehaviour* player = scene->player.Get()) return player;
    return GameStateMgr::Instance()->Player.Get();
}

// A component on the customer model is preferred over the reference kept by the player.
RoleProperty* ModeSteps::Materials() {
    if (platform::GameObject* customer = Customer())
        if (RoleProperty* found = customer->GetComponent<RoleProperty>()) return found;
    PlayerBehaviour* player = Player();
    return player ? player->roleProperty.Get() : nullptr;
}

AnimatorIK* ModeSteps::LookComponent() {
    PlayerBehaviour* player = Player();
    return player ? player->AnimatorIK.Get() : nullptr;
}

AvatarNode* ModeSteps::AvatarNode() {
    PlayerBehaviour* player = Player();
    if (player && player->AvatarNode) return player->AvatarNode.Get();
    platform::GameObject* customer = Customer();
    // The leading :: is needed because inside this class the plain name means this function.
    return customer ? customer->GetComponent<::AvatarNode>() : nullptr;
}

platform::Renderer* ModeSteps::PartRenderer(RoleProperty* materials, EPartType part) {
    if (!materials) return nullptr;
    // Uses find and not [], which would add an empty entry for a part the model lacks.
    auto found = materials->RendererDic.find(part);
    return found == materials->RendererDic.end() ? nullptr : found->second.Get();
}

platform::GameObject* ModeSteps::Spawn(const std::string& path, platform::GameObject* parent) {
    platform::AssetLoader* loader = GameIo::Assets();
    std::shared_ptr<platform::AssetHandle> handle = loader->Load(path);
    auto source = handle->As<platform::Template>();
    platform::GameObject* object = source ? source->Instantiate(parent ? &parent->transform() : nullptr) : nullptr;
    if (!object) {
        // A failed spawn must give its handle back here, since there is no object to tie it to. On
        // success ReleaseWith takes the handle together with the object.
        loader->Unload(handle);
        Report("the template \"" + path + "\" cannot be loaded");
        return nullptr;
    }
    loader->ReleaseWith(handle, object);
    return object;
}

// The tool is returned while still moving: for a rest x of 1.0 it starts at 1.5 and arrives after
// 0.5 s. The quaternion is the identity, as glm takes w first.
platform::GameObject* ModeSteps::BringInTool(const std::string& path, const glm::vec3& rest) {
    platform::GameObject* tool = Spawn(path);
    if (!tool) return nullptr;
    platform::Transform& t = tool->transform();
    t.SetPosition(rest + glm::vec3(0.5f, 0.0f, 0.0f));
    t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    t.SetLocalScale(glm::vec3(1.0f));
    platform::Tweens::Move(t, rest, 0.5f);
    return tool;
}

void ModeSteps::RequestShot(ESceneType shot) {
    CameraControl::Instance()->DoCameraConfig(shot);
    // The shot has already been requested; this lookup only serves to report one that is absent or
    // null.
    const CameraConfig::Dictionary& shots = CameraConfig::ConfigDic();
    if (auto found = shots.find(shot); found == shots.end() || !found->second)
        Report("no camera shot \"" + std::string(EnumName(shot)) + "\" (Config/Camera)");
}

// Runs on the root's manager, so the wait does not end with the customer, and actions must check
// what they use. Without a manager the action is dropped, not run at once.
void ModeSteps::AfterOnRoot(float seconds, std::function<void()> action) {
    if (::GameManager* manager = GameIo::GameManager())
        GameDelayEvents::CreateTime(manager, seconds, EDelayType::Time, std::move(action));
}

void ModeSteps::Report(const std::string& message) {
    Util::EditorDisplayDialog(GameStateMgr::Instance()->DescribeCurrentStep() + ": " + message, "", nullptr, nullptr);
}
