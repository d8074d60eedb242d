// The armpit shaving step: the raised right hand, the body turn, the shaver and the hair patch.
#pragma once

#include "game/core/GameModeDataBase.h"
#include "platform/core/Ref.h"

struct ShaveArmpitsConfig;
class IKData;
namespace platform {
class GameObject;
}

class ShaveArmpitsData : public GameModeDataBase {
public:
    platform::Ref<platform::GameObject> Shaver;

    std::string UIGamePath() const override;
    void EnterMode() override;
    void ExitMode() override;
    void TaskDone() override;
    void LoadShaver();
    void CameraOver() {}

    const ShaveArmpitsConfig* curConfig() const;

private:
    std::shared_ptr<IKData> m_HandIK;  // the raised right hand's goal, hardened 1.5 s into the step
};
