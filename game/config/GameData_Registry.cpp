// The GameData operations that go through the registry: the root object's configuration and
// game-active flag, the asset loader and the scene's plane.
#include "game/character/GameSceneManager.h"
#include "game/config/GameConfig.h"
#include "game/config/GameData.h"
#include "game/core/GameIo.h"
#include "game/core/GameManager.h"
#include "game/core/Util.h"
#include "platform/core/GameObject.h"
#include "platform/resources/AssetLoader.h"

// Binds the level loop and the customer model to the live objects that GameIo supplies.
// LoadGameLevle passes the registry's configuration to the overload that runs the loop, with a
// callback that gives each level to the game manager. LoadRole loads a template, instantiates it
// and ties the asset handle to the new object.
void GameData::LoadGameLevle() {
    ::GameConfig* config = GameIo::GameConfig();
    if (!config) {
        Util::EditorDisplayDialog("没有游戏配置：GameManager.GameConfig (no level loaded)", "", nullptr, nullptr);
        return;
    }
    LoadGameLevle(*config, [](const std::shared_ptr<Gamelevel>& level) {
        ::GameManager* manager = GameIo::GameManager();
        // Answering true ends the loop, since without a manager there is nothing to take another
        // level.
        if (!manager) return true;
        // The level is set before GameActive is asked, so the manager already holds it when the
        // flag is read.
        manager->Gamelevel = level;
        return manager->GameActive();
    });
}

void GameData::DoneGameLevle() {
    if (::GameConfig* config = GameIo::GameConfig()) DoneGameLevle(*config);
}

platform::GameObject* GameData::LoadRole(int32_t kind, const glm::vec3& pos, const glm::quat& rot,
                                         const glm::vec3& scale) {
    const std::string path = RolePath(kind);
    platform::AssetLoader* loader = GameIo::Assets();
    std::shared_ptr<platform::AssetHandle> handle = loader->Load(path);
    auto role = handle->As<platform::Template>();
    if (!role) {
        // Until ReleaseWith takes the handle, each failing exit has to unload it here.
        loader->Unload(handle);
        Util::EditorDisplayDialog("找不到角色模型：" + path, "", nullptr, nullptr);
        return nullptr;
    }
    // Stays null when there is no scene manager or plane, and the model is then instantiated
    // without a parent.
    platform::Transform* parent = nullptr;
    if (::GameSceneManager* scene = GameIo::SceneManager())
        if (platform::GameObject* plane = scene->plane.Get()) parent = &plane->transform();
    platform::GameObject* object = role->Instantiate(parent);
    if (!object) {
        loader->Unload(handle);
        return nullptr;
    }
    loader->ReleaseWith(handle, object);
    platform::Transform& t = object->transform();
    // The pose is local, so it is relative to the plane when there is one.
    t.SetLocalPosition(pos);
    t.SetLocalRotation(rot);
    t.SetLocalScale(scale);
    return object;
}
