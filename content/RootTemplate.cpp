// Builds the root object as authored: GameManager (configuration from "Config/GameConfig") and
// GameSceneManager (the floor plane and the site model).
#include "content/RootTemplate.h"

#include "game/character/GameSceneManager.h"
#include "game/config/GameConfig.h"
#include "game/core/GameManager.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

void RegisterRootTemplate() {
    platform::Resources::RegisterTemplate("Game/GameManager", [] {
        platform::GameObject* root = platform::GameObject::Create("GameManager");
        auto* scene = root->AddComponent<GameSceneManager>();
        platform::GameObject* plane = platform::GameObject::Create("plane");
        plane->transform().SetParent(&root->transform(), false);
        platform::GameObject* site = platform::GameObject::Create("SiteModel");
        site->transform().SetParent(&root->transform(), false);
        scene->plane = platform::Ref<platform::GameObject>(plane);
        scene->SiteModel = platform::Ref<platform::GameObject>(site);

        auto* manager = root->AddComponent<GameManager>();
        std::string error;
        manager->GameConfig = GameConfig::Load(GameConfig::kAssetPath, &error);
        if (!manager->GameConfig) {
            platform::Log::Error("the game configuration cannot be read: " + error + "; using defaults");
            manager->GameConfig = std::make_shared<GameConfig>();
        }
        return root;
    });
}
