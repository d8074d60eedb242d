// The level-load loop and the customer model.
#include "game/config/GameData.h"

#include "game/character/GameSceneManager.h"
#include "game/config/GameConfig.h"
#include "game/config/Gamelevel.h"
#include "game/core/GameIo.h"
#include "game/core/GameManager.h"
#include "game/core/Util.h"
#include "platform/core/GameObject.h"
#include "platform/resources/AssetLoader.h"

namespace {
bool IsSingleInjection(const Gamelevel& level) {
    return level.Config.size() == 1 && level.Config[0].GameMode() == EGameLevelMode::Injection;
}
}  // namespace

void GameData::LoadGameLevle() {
    ::GameConfig* config = GameIo::GameConfig();
    if (!config) {
        Util::EditorDisplayDialog("没有游戏配置：GameManager.GameConfig (no level loaded)", "", nullptr, nullptr);
        return;
    }
    const Gamelevel::Dictionary& levels = Gamelevel::LevelDic();
    // One pass over all levels at most; +1 so that the level we come back to is loaded, not skipped.
    size_t skipsLeft = levels.size();
    for (;;) {
        if (config->GameCount() <= 0) isGuide = true;
        const int32_t index = config->CurrentIndex();
        auto found = levels.find(index);
        m_CurLevel = found == levels.end() ? nullptr : found->second;
        if (!m_CurLevel)
            Util::EditorDisplayDialog("找不到关卡：" + std::to_string(index) + " (Config/Level)", "", nullptr, nullptr);
        config->GameCount(config->GameCount() + 1);
        ::GameManager* manager = GameIo::GameManager();
        if (manager) manager->Gamelevel = m_CurLevel;
        if (!manager || manager->GameActive()) return;
        if (!m_CurLevel || !IsSingleInjection(*m_CurLevel) || skipsLeft == 0) return;
        --skipsLeft;
        DoneGameLevle();
    }
}

void GameData::DoneGameLevle() {
    if (::GameConfig* config = GameIo::GameConfig()) config->CurrentIndex(config->CurrentIndex() + 1);
}

std::string GameData::RolePath(int32_t kind) {
    std::string path = kRolePathFormat;
    path.replace(path.find("{0}"), 3, std::to_string(kind));
    return path;
}

platform::GameObject* GameData::LoadRole(int32_t kind, const glm::vec3& pos, const glm::quat& rot,
                                         const glm::vec3& scale) {
    const std::string path = RolePath(kind);
    platform::AssetLoader* loader = GameIo::Assets();
    std::shared_ptr<platform::AssetHandle> handle = loader->Load(path);
    auto role = handle->As<platform::Template>();
    if (!role) {
        loader->Unload(handle);
        Util::EditorDisplayDialog("找不到角色模型：" + path, "", nullptr, nullptr);
        return nullptr;
    }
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
    t.SetLocalPosition(pos);
    t.SetLocalRotation(rot);
    t.SetLocalScale(scale);
    return object;
}
