// The skin shader's lookup and the mask property of each procedure.
#include "game/tools/GameShader.h"

#include "platform/render/Shader.h"

std::shared_ptr<platform::Shader> GameShader::Beauty::Get() { return platform::Shader::Find(Name); }

std::string GameShader::Beauty::GameModeToBeautyPass(EGameLevelMode mode) {
    switch (mode) {
        case EGameLevelMode::Injection: return _BloodTex;
        case EGameLevelMode::Tattoo: return _TattooTex;
        case EGameLevelMode::Wrinkle: return _WrinkleTex;
        case EGameLevelMode::EyeBag: return _EyeBagTex;
        default: return "";
    }
}
