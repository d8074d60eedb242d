// Turns a body part's material into an erase-mode paint canvas for one brush step.
#pragma once

#include "game/config/GameEnums.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class PaintCanvas;
class Renderer;
}

class VavuraDareriModelCanvas : public platform::Component {
public:
    platform::Ref<platform::PaintCanvas> paintCanvas;

    // Attaches the canvas painting "_{mode}Tex" on every material slot of `renderer`.
    void InitData(platform::Renderer* renderer, EGameLevelMode mode);
    void OnDestroy() override;
};
