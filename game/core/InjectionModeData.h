// The injection step: scan, syringe, take; owns the dose arithmetic and the state changes that the
// projector, the syringe and the injection panel drive and listen to.
#pragma once

#include <glm/vec3.hpp>

#include "game/core/GameModeDataBase.h"
#include "platform/core/Ref.h"

struct InjectionConfig;
class ProjectorModelCanvas;
namespace platform {
class GameObject;
}
namespace TavoBasic::UI {
class UIGameBase;
}

class InjectionModeData : public GameModeDataBase {
public:
    enum class EGameState : int32_t { None = 0, ScanArea = 1, InjectionArea = 2, Take = 3, Done = 4 };

    InjectionModeData();

    EGameState GameState = EGameState::None;
    platform::Ref<::ProjectorModelCanvas> ProjectorModelCanvas;
    bool IsExact = false;
    float dose = 0.0f;      // dose injected so far in this take
    float dosePer = 0.0f;   // gauge position, from initDosePer up to 1
    float maxTakeTime = 3.0f;
    float curTakeTime = 0.0f;
    float initDosePer = 0.0f;
    float expectValue = 0.0f;
    glm::vec3 bloodPos{0.0f};  // written by the projector when the scan ends
    platform::Ref<platform::GameObject> InjectorObj;
    platform::Ref<TavoBasic::UI::UIGameBase> UIGameBase;

    std::string UIGamePath() const override;
    void EnterMode() override;
    void ExitMode() override;
    void TaskDone() override;

    void StartScan();
    void SetGameState(EGameState State);
    void ResetDose();
    // Every frame while the plunger is held during the take.
    void TouchUpdate();
    bool IsMeetDose() const;

    const InjectionConfig* curConfig() const;
    platform::GameObject* Role() const;
};
