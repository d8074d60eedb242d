// The injection step: its states, the dose arithmetic and the events the panel and the syringe
// follow.
#include "game/core/InjectionModeData.h"

#include <cmath>

#include "framework/ui/UIGameBase.h"
#include "framework/ui/UIMgr.h"
#include "game/character/CharacterAniLogic.h"
#include "game/character/PlayerBehaviour.h"
#include "game/config/LevelConfig.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/core/ModeSteps.h"
#include "game/tools/Injector.h"
#include "game/tools/ProjectorModelCanvas.h"
#include "game/tools/RoleProperty.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

namespace {
constexpr const char* kProjectorPath = "Assets/Resources/Model/GameProjector.prefab";
const glm::vec3 kProjectorPosition(-0.223f, 1.406f, -2.805f);
const glm::vec3 kProjectorRotation(0.0f, -90.0f, 36.0f);

// The step's settings, or the record's defaults outside a level.
const InjectionConfig& ConfigOrDefault(const InjectionConfig* config) {
    // Static, so the reference handed out stays valid after the call returns.
    static const InjectionConfig defaults;
    return config ? *config : defaults;
}
}  // namespace

// The gauge runs from 0 for a full syringe to 1 for an empty one, so a partly filled syringe
// starts above 0. If allDose were 10, initDose 8 and expectDose 3, initDosePer would be (10 - 8) /
// 10 = 0.2 and expectValue (10 - (8 - 3)) / 10 = 0.5, the gauge position at which exactly 3 has
// been given.
InjectionModeData::InjectionModeData() {
    const InjectionConfig& config = ConfigOrDefault(curConfig());
    const float all = InjectionConfig::allDose;
    maxTakeTime = 3.0f;
    initDosePer = (all - config.initDose) / all;
    expectValue = (all - (config.initDose - config.expectDose)) / all;
}

std::string InjectionModeData::UIGamePath() const { return "Assets/Resources/UI/UIGame_Injection.prefab"; }

// Asks the controller on every call, so the answer follows ConfigIndex. Once the step has been
// exited it describes the next step, not the one this mode was made for.
const InjectionConfig* InjectionModeData::curConfig() const {
    const LevelConfig* step = GameStateMgr::Instance()->CurConfig();
    return step ? &step->injectionConfig : nullptr;
}

platform::GameObject* InjectionModeData::Role() const { return GameStateMgr::Instance()->Role.Get(); }

void InjectionModeData::EnterMode() {
    GameModeDataBase::EnterMode();
    UIGameBase = platform::Ref<TavoBasic::UI::UIGameBase>(
        GameIo::UIMgr()->CreateUIByPath<TavoBasic::UI::UIGameBase>(UIGamePath(), true));
    // The component sits on the customer, not on this object, so ExitMode has to destroy it for
    // the next step to start without it.
    if (platform::GameObject* customer = Role())
        ProjectorModelCanvas = platform::Ref<::ProjectorModelCanvas>(customer->AddComponent<::ProjectorModelCanvas>());
    if (RoleProperty* materials = ModeSteps::Materials())
        materials->SetUpdateMesh(ConfigOrDefault(curConfig()).partType);
    // The action captures nothing and looks up the player when it runs, so a customer that has
    // gone by then only costs the animation.
    ModeSteps::AfterOnRoot(1.0f, [] {
        if (PlayerBehaviour* player = ModeSteps::Player())
            if (CharacterAniLogic* animation = player->CharacterAniLogic.Get())
                animation->PlayAnimation(ECharacterAnimId::ShenShou);
        if (platform::GameObject* projector = ModeSteps::Spawn(kProjectorPath)) {
            projector->transform().SetLocalPosition(kProjectorPosition);
            projector->transform().SetLocalEulerAngles(kProjectorRotation);
        }
    });
    ModeSteps::RequestShot(ESceneType::InjectionScan_RightHand);
}

// Repeating the current state does nothing, so each entry action runs once per change; the order
// of states is not checked. GameState is written after the switch, so listeners of StartTake and
// EndTake still read the old state, while those of InjectionStateUpdate read the new one.
void InjectionModeData::SetGameState(EGameState State) {
    if (State == GameState) return;
    switch (State) {
        case EGameState::ScanArea:
            platform::Log::Info("医生开始扫描！");
            SetCurProcess(0.25f);
            break;
        case EGameState::InjectionArea: {
            ModeSteps::RequestShot(ESceneType::Injection_RightHand);
            // The state changes at once, but the syringe and the 0.5 progress follow a second
            // later. The weak handle lets the action give up if the mode has been dropped
            // meanwhile. bloodPos is read at that later moment, so it must still hold the scan's
            // result.
            std::weak_ptr<GameModeDataBase> weak = weak_from_this();
            ModeSteps::AfterOnRoot(1.0f, [weak] {
                auto self = std::static_pointer_cast<InjectionModeData>(weak.lock());
                if (!self) return;
                self->InjectorObj = platform::Ref<platform::GameObject>(
                    Injector::LoadInjector(self->bloodPos + glm::vec3(0.0f, 0.003f, 0.0f), glm::vec3(0.0f)));
                EventManager::PostEvent(EventKey::StartInjectionArea, nullptr, true);
                self->SetCurProcess(0.5f);
            });
            break;
        }
        case EGameState::Take:
            EventManager::PostEvent(EventKey::StartTake, nullptr, true);
            SetCurProcess(0.75f);
            break;
        case EGameState::Done: {
            // Keeps this object alive through the step exit, which may run the level's next steps.
            std::shared_ptr<GameModeDataBase> hold = weak_from_this().lock();
            EventManager::PostEvent(EventKey::EndTake, nullptr, true);
            SetCurProcess(1.0f);
            // This call runs the whole step exit before it returns: TaskDone, the controller's
            // ExitMode(true), then ExitMode below. The lines after the switch therefore run with
            // the step already closed.
            if (const std::shared_ptr<GameModeDataBase>& current = GameStateMgr::Instance()->GameModeData)
                current->TaskDone();
            break;
        }
        case EGameState::None: break;
    }
    GameState = State;
    EventManager::PostEvent(EventKey::InjectionStateUpdate, nullptr, true);
}

void InjectionModeData::StartScan() { SetGameState(EGameState::ScanArea); }

// Leaves through the controller and not by calling ExitMode directly, because the controller also
// closes its panel, posts the exit events and moves to the next step.
void InjectionModeData::TaskDone() {
    GameModeDataBase::TaskDone();
    GameStateMgr::Instance()->ExitMode(true);
}

void InjectionModeData::ExitMode() {
    GameModeDataBase::ExitMode();
    platform::GameObject::Destroy(InjectorObj.Get());
    if (TavoBasic::UI::UIGameBase* panel = UIGameBase.Get()) panel->Close();
    platform::GameObject* root = GameIo::Manager();
    // The name before :: is looked up as a type, so this is the class's static function and not
    // the member of the same name. Without a root object the identity matrix is passed.
    ProjectorModelCanvas::PostData(glm::vec3(0.0f), root ? root->transform().worldToLocalMatrix() : glm::mat4(1.0f));
    platform::GameObject::Destroy(ProjectorModelCanvas.Get());
}

// Time and gauge must start in step, because TouchUpdate derives the gauge from the time. With
// initDosePer 0.2 and 3 s in full, the time starts at 0.6 s and 2.4 s of holding remain.
void InjectionModeData::ResetDose() {
    dose = 0.0f;
    dosePer = initDosePer;
    curTakeTime = maxTakeTime * initDosePer;
}

void InjectionModeData::TouchUpdate() {
    if (curTakeTime >= maxTakeTime) return;
    const float all = InjectionConfig::allDose;
    curTakeTime += platform::Time::deltaTime();
    dosePer = curTakeTime / maxTakeTime;
    // The starting gauge is subtracted so that only what was given in this take counts. With
    // allDose 10 and a start of 0.2, 1.5 s of 3 s gives a gauge of 0.5 and a dose of 5 - 2 = 3.
    dose = dosePer * all - initDosePer * all;
    EventManager::PostEvent(EventKey::UpdateTake, nullptr, true);
}

bool InjectionModeData::IsMeetDose() const {
    const InjectionConfig& config = ConfigOrDefault(curConfig());
    return IsExact && std::fabs(dose - config.expectDose) <= config.errorDose;
}
