// The procedure mode base: shared read-only properties and the factory.
#include "game/core/GameModeDataBase.h"

#include "game/character/GameSceneManager.h"
#include "game/config/GameData.h"
#include "game/core/EyeBagModeData.h"
#include "game/core/GameIo.h"
#include "game/core/InjectionModeData.h"
#include "game/core/ShaveArmpitsData.h"
#include "game/core/TattooModeData.h"
#include "game/core/WrinkleModelData.h"

::GameConfig* GameModeDataBase::GameConfig() const { return GameIo::GameConfig(); }

const std::shared_ptr<Gamelevel>& GameModeDataBase::CurLevelData() const { return GameIo::GameData()->curLevel(); }

// Null comes back both when there is no scene manager and when its player reference is empty, so
// callers test the result.
PlayerBehaviour* GameModeDataBase::RoleCode() const {
    GameSceneManager* scene = GameIo::SceneManager();
    return scene ? scene->player.Get() : nullptr;
}

// The step index must be set before the call, because the InjectionModeData constructor reads the
// current step's settings. make_shared is also what makes weak_from_this usable in the modes.
std::shared_ptr<GameModeDataBase> GameModeDataBase::CreateData(EGameLevelMode mode) {
    switch (mode) {
        case EGameLevelMode::Injection: return std::make_shared<InjectionModeData>();
        case EGameLevelMode::Tattoo: return std::make_shared<TattooModeData>();
        case EGameLevelMode::Wrinkle: return std::make_shared<WrinkleModelData>();
        case EGameLevelMode::EyeBag: return std::make_shared<EyeBagModeData>();
        case EGameLevelMode::ShaveArmpits: return std::make_shared<ShaveArmpitsData>();
        // None, or a number that matches no case, ends in the null below, which
        // GameStateMgr::EnterMode takes as a step to skip.
        case EGameLevelMode::None: break;
    }
    return nullptr;
}
