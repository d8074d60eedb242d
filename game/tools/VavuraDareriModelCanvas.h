// Turns a body part's material into an erase-mode paint canvas for one brush step.
#pragma once

#include "game/config/GameEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class PaintCanvas;
class Renderer;
}

// Added to the customer model by a brush mode; destroyed when the step ends, taking the canvas
// with it (the canvas bakes the painted mask back into an ordinary texture). Main thread only.
class VavuraDareriModelCanvas : public platform::Component {
public:
    platform::Ref<platform::PaintCanvas> paintCanvas;

    // Attaches the canvas painting "_{mode}Tex" on every material slot of `renderer`.
    void InitData(platform::Renderer* renderer, EGameLevelMode mode);
    void OnDestroy() override;
};
