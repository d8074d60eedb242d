// The base of the procedure panels: a panel that also reads the game's configuration.
#pragma once

#include <functional>

#include "framework/ui/UIBase.h"

class GameConfig;

namespace TavoBasic::UI {

class UIGameBase : public UIBase {
public:
    // The registry's game configuration. The framework cannot see the game's registry, so the game
    // sets `gameConfigSource` at start-up; without it this reads nullptr.
    ::GameConfig* GameConfig() const { return gameConfigSource ? gameConfigSource() : nullptr; }

    static inline std::function<::GameConfig*()> gameConfigSource;
};

}  // namespace TavoBasic::UI
