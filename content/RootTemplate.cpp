// Builds the root object as authored: GameManager (configuration from "Config/GameConfig") and
// GameSceneManager (the floor plane, the scene's site model and its step watcher).
#include "content/RootTemplate.h"

#include "game/character/GameSceneManager.h"
#include "game/config/GameConfig.h"
#include "game/core/GameManager.h"
#include "game/tools/BeautyMaster.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/log/Log.h"
#include "platform/resources/Resources.h"

void RegisterRootTemplate() {
    platform::Resources::RegisterTemplate("Game/GameManager", [] {
        platform::Engine& engine = platform::Engine::Current();
        platform::GameObject* root = platform::GameObject::Create("GameManager");
        auto* scene = root->AddComponent<GameSceneManager>();
        platform::GameObject* plane = platform::GameObject::Create("plane");
        plane->transform().SetParent(&root->transform(), false);
        scene->plane = platform::Ref<platform::GameObject>(plane);
        // The scene's references, as the scene file links them; a scene without a set gets an
        // empty one, so the shots always have something to show and hide.
        platform::GameObject* site = engine.Find("SiteModel");
        if (!site) {
            site = platform::GameObject::Create("SiteModel");
            site->transform().SetParent(&root->transform(), false);
        }
        scene->SiteModel = platform::Ref<platform::GameObject>(site);
        scene->master = platform::Ref<BeautyMaster>(engine.FindObjectOfType<BeautyMaster>());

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
