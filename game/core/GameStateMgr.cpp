// The level flow controller: level start, step entry and exit, game over and level exit.
#include "game/core/GameStateMgr.h"

#include "framework/ui/UIGameBase.h"
#include "framework/ui/UIMgr.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/PlayerBehaviour.h"
#include "game/config/GameConfig.h"
#include "game/config/GameData.h"
#include "game/config/Gamelevel.h"
#include "game/config/LevelConfig.h"
#include "game/config/PhoneData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameDefine.h"
#include "game/core/GameDelayEvents.h"
#include "game/core/GameIo.h"
#include "game/core/GameManager.h"
#include "game/core/GameModeDataBase.h"
#include "game/core/ModeSteps.h"
#include "game/core/Util.h"
#include "game/core/WaitForTheDelay.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace {

void Report(const std::string& message) { Util::EditorDisplayDialog(message, "", nullptr, nullptr); }

// Falls back to 0 without a configuration, so messages and analytics calls can still be built.
int32_t CurrentLevelIndex() {
    ::GameConfig* config = GameIo::GameConfig();
    return config ? config->CurrentIndex() : 0;
}

}  // namespace

::GameConfig* GameStateMgr::GameConfig() const { return GameIo::GameConfig(); }

const std::shared_ptr<Gamelevel>& GameStateMgr::CurLevelData() const { return GameIo::GameData()->curLevel(); }

// The pointer leads into the level's own step list, so it must not be kept past that level or past
// a change of the list. With three steps, indices 0 to 2 give a record and 3 gives null.
const LevelConfig* GameStateMgr::CurConfig() const {
    const std::shared_ptr<Gamelevel>& level = CurLevelData();
    if (!level || ConfigIndex < 0 || static_cast<size_t>(ConfigIndex) >= level->Config.size()) return nullptr;
    return &level->Config[static_cast<size_t>(ConfigIndex)];
}

// The step number counts from 0. A mode value without a name is shown as its raw number, so index
// 0 of level 2 with the unnamed value 9 reads "Level 2, step 0 (procedure 9)".
std::string GameStateMgr::DescribeCurrentStep() const {
    std::string text = "Level " + std::to_string(CurrentLevelIndex()) + ", step " + std::to_string(ConfigIndex);
    if (const LevelConfig* config = CurConfig()) {
        const std::string_view mode = EnumName(config->GameMode());
        text += " (" + (mode.empty() ? "procedure " + std::to_string(static_cast<int>(config->GameModeString))
                                     : std::string(mode)) +
                ")";
    }
    return text;
}

// Prepares the level but enters no step itself. The steps and then the customer are checked first,
// so a refused start sends no start event and opens no step strip.
void GameStateMgr::StartGame() {
    const std::shared_ptr<Gamelevel>& level = CurLevelData();
    if (!level || level->Config.empty()) {
        Report("Level " + std::to_string(CurrentLevelIndex()) +
               (level ? " has no steps: the level is not started" : " is not loaded: the level is not started"));
        // The hall's "Start" button closes the hall right after this call; bring it back so the
        // player is not left without a screen.
        GameDelayEvents::CreateFrame(this, 1, EDelayType::Frame, [] {
            // The controller is looked up again when the action runs, and nothing happens if it is
            // gone by then.
            if (GameStateMgr* self = GameStateMgr::Instance()) self->ReopenHallIfClosed();
        });
        return;
    }
    ConfigIndex = 0;
    CurModeCount = 0;
    platform::GameObject* role = LoadModel();
    if (!role) {
        // The customer model could not be built (reported by its template): no level without one.
        Report("Level " + std::to_string(CurrentLevelIndex()) + ": no customer could be placed: the level is not started");
        GameDelayEvents::CreateFrame(this, 1, EDelayType::Frame, [] {
            if (GameStateMgr* self = GameStateMgr::Instance()) self->ReopenHallIfClosed();
        });
        return;
    }
    Role = platform::Ref<platform::GameObject>(role);
    Player = platform::Ref<PlayerBehaviour>(role ? role->GetComponent<PlayerBehaviour>() : nullptr);
    // Sent only once a customer is placed. ExitGame sends the matching end event with the same
    // index, before the level is advanced.
    if (::GameManager* manager = GameIo::GameManager()) manager->StartSendEvent(CurrentLevelIndex());
    UIGameProcess = platform::Ref<TavoBasic::UI::UIBase>(
        GameIo::UIMgr()->CreateUIByPath<TavoBasic::UI::UIBase>(GameDefine::UIGameProcess, true));
}

// A missing configuration or level returns null without a message here, since StartGame reports
// the failed placement anyway. The angles stored for the position are Euler angles and are turned
// into a quaternion for LoadRole.
platform::GameObject* GameStateMgr::LoadModel() {
    ::GameConfig* config = GameConfig();
    const std::shared_ptr<Gamelevel>& level = CurLevelData();
    if (!config || !level) return nullptr;
    const auto& positions = config->PlayerDic();
    auto found = positions.find("InitPos");
    if (found == positions.end()) {
        Report("The game configuration has no customer position \"InitPos\": no customer is placed");
        return nullptr;
    }
    const PlayerMoveParameter& init = found->second;
    return GameIo::GameData()->LoadRole(level->modelKind, init.pos, platform::EulerToQuat(init.rat), glm::vec3(1.0f));
}

// Enters the step at ConfigIndex. Both skip paths leave through ExitMode(false), which moves the
// index on and schedules this method again, so several skipped steps in a row are passed one by
// one.
void GameStateMgr::EnterMode() {
    const LevelConfig* config = CurConfig();
    if (!config) {
        Report(DescribeCurrentStep() + ": there is no such step to enter");
        return;
    }
    GameMode = config->GameMode();
    ::GameManager* manager = GameIo::GameManager();
    // Injection steps are passed over while the manager reports the game as not active. Without a
    // manager the step is entered as usual.
    if (manager && !manager->GameActive() && GameMode == EGameLevelMode::Injection) {
        ExitMode(false);
        return;
    }
    std::shared_ptr<GameModeDataBase> mode = GameModeDataBase::CreateData(GameMode);
    if (!mode) {
        Report(DescribeCurrentStep() + ": the step names no known procedure and is skipped");
        ExitMode(false);
        return;
    }
    CurModeCount += 1;
    if (PlayerBehaviour* player = Player.Get())
        if (::CharacterAniLogic* animation = player->CharacterAniLogic.Get()) animation->CancelPauseAnim();
    // Set before the mode's own EnterMode, so that code reached from there through the controller
    // already finds the new mode and not the previous one.
    GameModeData = mode;
    mode->EnterMode();
    UIGameBase = platform::Ref<TavoBasic::UI::UIGameBase>(
        GameIo::UIMgr()->CreateUIByPath<TavoBasic::UI::UIGameBase>(mode->UIGamePath(), true));
    // This second owner keeps the mode alive after the next step replaces GameModeData, so its
    // weakly held delayed actions can still run.
    RecordData.push_back(mode);
    EventManager::PostEvent(EventKey::EnterGameMode, nullptr, true);
}

void GameStateMgr::TaskDone() {
    if (GameModeData) GameModeData->TaskDone();
}

// Passing true closes a step that was really entered. Passing false only moves on: for a skipped
// step GameModeData and UIGameBase still belong to the step before, so the closing block must not
// run on them.
void GameStateMgr::ExitMode(bool normalExit) {
    if (normalExit) {
        // Held for the whole exit: the mode's own exit may run while its object is the current one.
        std::shared_ptr<GameModeDataBase> mode = GameModeData;
        // Progress is completed while the panel is still open, then the panel closes, and only
        // then does the mode remove its own objects. The two events follow, so their listeners
        // find the step already taken down.
        if (mode) mode->SetCurProcess(1.0f);
        if (TavoBasic::UI::UIGameBase* panel = UIGameBase.Get()) panel->Close();
        if (mode) mode->ExitMode();
        EventManager::PostEvent(EventKey::GameRoleResetFace, nullptr, true);
        EventManager::PostEvent(EventKey::ExitGameMode, nullptr, true);
        GameIo::PhoneData()->OnceHaptic(platform::HapticTypes::Success);
    }
    const std::shared_ptr<Gamelevel>& level = CurLevelData();
    const size_t steps = level ? level->Config.size() : 0;
    // With three steps, index 1 gives 2 >= 3, which is false, and step 2 follows; index 2 gives 3
    // >= 3 and the level ends with the index left at 2. With no level the count is 0, which also
    // ends here.
    if (static_cast<size_t>(ConfigIndex) + 1 >= steps) {
        GameOver();
        return;
    }
    // The index moves before the wait, so during that second CurConfig already describes the next
    // step while GameModeData is still the finished mode.
    ConfigIndex += 1;
    WaitForTheDelay::WaitTime(Player.Get(), normalExit ? 1.0f : 0.0f, [] { GameStateMgr::Instance()->EnterMode(); });
}

// Only the display is wound down here. The customer and the recorded modes stay until ExitGame, so
// the victory animation has a model to play on behind the end panel.
void GameStateMgr::GameOver() {
    PlayerBehaviour* player = Player.Get();
    if (player) player->PlayVictoryAnim();
    ModeSteps::RequestShot(ESceneType::ExitGame);
    WaitForTheDelay::WaitTime(player, 2.0f, [] {
        GameStateMgr* self = GameStateMgr::Instance();
        if (TavoBasic::UI::UIBase* strip = self->UIGameProcess.Get()) strip->Close();
        EventManager::PostEvent(EventKey::GameRoleResetFace, nullptr, true);
        GameIo::UIMgr()->CreateUIByPath(GameDefine::UIGameEnd, true);
        EventManager::PostEvent(EventKey::GameOver, nullptr, true);
    });
}

// The order matters: the end event needs the index of the level just played, so it is sent first,
// and DoneGameLevle comes last.
void GameStateMgr::ExitGame() {
    if (::GameManager* manager = GameIo::GameManager()) manager->EndSendEvent(CurrentLevelIndex());
    platform::GameObject::Destroy(Role.Get());
    GameModeData = nullptr;
    // Together with the line above this drops the controller's ownership of the modes, after which
    // their weak handles no longer lock unless someone else holds them.
    RecordData = std::vector<std::shared_ptr<GameModeDataBase>>();
    TavoBasic::UI::UIMgr* ui = GameIo::UIMgr();
    ui->CloseAll(false);
    ui->CreateUIByPath(GameDefine::UIFade, true);
    ui->CreateUIByPath(GameDefine::UIHall, true);
    GameMode = EGameLevelMode::None;
    GameIo::GameData()->DoneGameLevle();
}

// Looks for an open hall first, so a start that did not close it does not ask for a second one.
void GameStateMgr::ReopenHallIfClosed() {
    TavoBasic::UI::UIMgr* ui = GameIo::UIMgr();
    if (!ui->GetUIByPath(GameDefine::UIHall)) ui->CreateUIByPath(GameDefine::UIHall, true);
}
