// The wrinkle step: prepares the customer's skin and a paint canvas, brings in the brush, and leaves
// the step 1 s after the coverage check reports the goal.
#pragma once

#include "game/core/GameModeDataBase.h"
#include "platform/core/Ref.h"

struct WrinkleConfig;
class VavuraDareriModelCanvas;
namespace platform {
class GameObject;
}

class WrinkleModelData : public GameModeDataBase {
public:
    platform::Ref<platform::GameObject> Wrinkle;         // the tool, once loaded
    platform::Ref<VavuraDareriModelCanvas> canvas;  // the paint canvas on the customer

    std::string UIGamePath() const override;
    void EnterMode() override;
    void ExitMode() override;
    void TaskDone() override;

    const WrinkleConfig* curConfig() const;
    platform::GameObject* Role() const;
};
