// The customer's skin shader "Game/Beauty": its name and property names, used exactly as written.
#pragma once

#include <memory>
#include <string>

#include "game/config/GameEnums.h"

namespace platform {
class Shader;
}

struct GameShader {
    struct Beauty {
        static constexpr const char* Name = "Game/Beauty";
        static constexpr const char* InjectionActive = "Injection";
        static constexpr const char* TattooActive = "Tattoo";
        static constexpr const char* WrinkleActive = "Wrinkle";
        static constexpr const char* EyeBagActive = "EyeBag";
        static constexpr const char* _BloodTex = "_BloodTex";
        static constexpr const char* _TattooTex = "_TattooTex";
        static constexpr const char* _WrinkleTex = "_WrinkleTex";
        static constexpr const char* _EyeBagTex = "_EyeBagTex";
        static constexpr const char* OutlineActive = "Outline";
        static constexpr const char* OutlineColor = "_OutlineColor";
        static constexpr const char* HintActive = "Hint";
        static constexpr const char* _HintTex = "_HintTex";

        // The registered shader, looked up by name each time (null when it is not registered).
        static std::shared_ptr<platform::Shader> Get();
        // The mask property of a procedure: "_BloodTex", "_TattooTex", "_WrinkleTex", "_EyeBagTex";
        // "" for any other mode.
        static std::string GameModeToBeautyPass(EGameLevelMode mode);
    };
};
