// Start-up of the root object and the level analytics events.
#include "game/core/GameManager.h"

#include "analytics/ICMgr.h"
#include "framework/ui/UIGameBase.h"
#include "framework/ui/UIMgr.h"
#include "game/character/CameraManager.h"
#include "game/character/GameSceneManager.h"
#include "game/core/GameDefine.h"
#include "game/core/GameIo.h"
#include "game/core/GameManagers.h"
#include "game/core/Util.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

// Brings the game up in one pass of Awake and afterwards reports level starts and ends to
// analytics. The configuration hook is set before any panel is created, and it asks GameIo on each
// call instead of capturing this object. The analytics component made near the end of Awake is
// what SendKeyEvent later relies on.
void GameManager::Awake() {
    // The framework's step panels read the game configuration through this hook.
    TavoBasic::UI::UIGameBase::gameConfigSource = [] { return GameIo::GameConfig(); };
    platform::Application::SetTargetFrameRate(100);
    AddManagers();
    GameIo::UIMgr()->CreateUIByPath(GameDefine::UIHall, true);
    GameIo::UIMgr()->CreateUIByPath(GameDefine::UIFade, true);
    iCMgr = platform::Ref<InformationCollection::ICMgr>(InformationCollection::ICMgr::Creat());
    platform::Input::SetMultiTouchEnabled(false);
}

void GameManager::AddManagers() {
    platform::GameObject* root = &gameObject();
    Util::Add<PanelManager>(root);
    Util::Add<DialogManager>(root);
    Util::Add<MusicManager>(root);
    Util::Add<CameraManager>(root);
    Util::Get<GameSceneManager>(root);  // a look-up only: the template carries it
}

void GameManager::SendKeyEvent(const std::string& key) {
    // Events sent before Awake has created the analytics component, or after it is destroyed, are
    // dropped silently.
    if (!iCMgr.Get()) return;
    InformationCollection::ICMgr::FunctionStruct call;
    call.icSdkEnum = InformationCollection::IcSdkEnum::All;
    call.key = key;
    iCMgr->FiltrationSdk(call, InformationCollection::ICMgr::FunctionStructEnum::SendEvent_KEY);
}

// Level 3 is sent as "event_start_level3"; the number is appended without a separator.
void GameManager::StartSendEvent(int level) { SendKeyEvent(StartEventKey(level)); }
void GameManager::EndSendEvent(int level) { SendKeyEvent(EndEventKey(level)); }
