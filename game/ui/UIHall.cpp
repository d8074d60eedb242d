// The hall's start.
#include "game/ui/UIHall.h"

#include "framework/common/AudioMgr.h"
#include "game/config/GameData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"

void UIHall::Start() {
    GameIo::GameData()->LoadGameLevle();
    EventManager::PostEvent(EventKey::CreateHall, nullptr, true);
    using TavoBasic::Common::AudioMgr;
    GameIo::AudioMgr()->Play(kHallMusic, true, AudioMgr::PlayType::OnlyOne, AudioMgr::AudioType::back);
}
