// One step of a level (`LevelConfig`) and the settings record of each procedure.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "game/config/GameEnums.h"
#include "game/config/PixelList.h"
#include "game/config/TextureRef.h"
#include "platform/serial/Fields.h"

struct InjectionConfig {
    EPartType partType = EPartType::RightHand;
    float initDose = 2.0f;
    TextureRef blood;  // set as "_BloodTex" on the part's material
    float expectDose = 1.0f;
    float errorDose = 0.3f;
    // Full scale of the dose gauge: not stored, always 3.
    static constexpr float allDose = 3.0f;

    InjectionConfig Clone() const { return *this; }

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(InjectionConfig, partType), SALON_FIELD(InjectionConfig, initDose),
                                   SALON_FIELD(InjectionConfig, blood), SALON_FIELD(InjectionConfig, expectDose),
                                   SALON_FIELD(InjectionConfig, errorDose));
    }
};

struct TattooConfig {
    EPartType partType = EPartType::RightHand;
    TextureRef Tattoo;  // the mark's mask
    int32_t meetCondition = 75;  // percent of the mark to clear
    PixelList Pixel;             // the mask's opaque texels, recomputed by `salon-content pixels`

    TattooConfig Clone() const { return *this; }
    // Recomputes Pixel from the mask (the authoring hook).
    void ReadPixel();

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(TattooConfig, partType), SALON_FIELD(TattooConfig, Tattoo),
                                   SALON_FIELD(TattooConfig, meetCondition), SALON_FIELD(TattooConfig, Pixel));
    }
};

struct WrinkleConfig {
    EPartType partType = EPartType::Face;
    TextureRef Wrinkle;
    int32_t meetCondition = 75;
    PixelList Pixel;

    WrinkleConfig Clone() const { return *this; }
    void ReadPixel();

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(WrinkleConfig, partType), SALON_FIELD(WrinkleConfig, Wrinkle),
                                   SALON_FIELD(WrinkleConfig, meetCondition), SALON_FIELD(WrinkleConfig, Pixel));
    }
};

struct EyeBagConfig {
    EPartType partType = EPartType::Face;
    TextureRef EyeBag;
    int32_t meetCondition = 75;
    PixelList Pixel;

    EyeBagConfig Clone() const { return *this; }
    void ReadPixel();

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(EyeBagConfig, partType), SALON_FIELD(EyeBagConfig, EyeBag),
                                   SALON_FIELD(EyeBagConfig, meetCondition), SALON_FIELD(EyeBagConfig, Pixel));
    }
};

struct ShaveArmpitsConfig {
    std::string path;  // kept; nothing reads it
    glm::vec3 bonePos{0.0f};  // local position under the upper-spine bone
    glm::vec3 boneRot{0.0f};  // local Euler degrees
    int32_t leftOrRight = 1;  // 1 right, 0 left
    EPartType partType = EPartType::TopClothing;
    TextureRef clothMaskTex;  // set as "_Mask" on the top clothing while shaving

    ShaveArmpitsConfig Clone() const { return *this; }

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(ShaveArmpitsConfig, path), SALON_FIELD(ShaveArmpitsConfig, bonePos),
                                   SALON_FIELD(ShaveArmpitsConfig, boneRot),
                                   SALON_FIELD(ShaveArmpitsConfig, leftOrRight),
                                   SALON_FIELD(ShaveArmpitsConfig, partType),
                                   SALON_FIELD(ShaveArmpitsConfig, clothMaskTex));
    }
};

// One step: its procedure and one settings record per procedure, of which only the matching one is
// read. In a level file `GameModeString` is the procedure's name ("纹身"), not its number.
struct LevelConfig {
    EGameLevelModeString GameModeString = EGameLevelModeString::打针;
    InjectionConfig injectionConfig;
    TattooConfig tattooConfig;
    WrinkleConfig wrinkleConfig;
    EyeBagConfig eyeBagConfig;
    ShaveArmpitsConfig shaveArmpitsConfig;

    EGameLevelMode GameMode() const { return StringToEnumExtend::ToLevelMode(GameModeString); }
    // The Pixel list of the tattoo, wrinkle or eye-bag record for those modes; null for the others.
    const PixelList* GetCheckCount(EGameLevelMode mode) const;
    // meetCondition of those three records; 100 for the others.
    int32_t GetMeetConditionCount(EGameLevelMode mode) const;
    // The mask of a paint step's record (null for the other modes) and its Pixel list to write.
    const TextureRef* GetMaskTexture(EGameLevelMode mode) const;
    PixelList* MutablePixel(EGameLevelMode mode);

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(LevelConfig, GameModeString), SALON_FIELD(LevelConfig, injectionConfig),
                                   SALON_FIELD(LevelConfig, tattooConfig), SALON_FIELD(LevelConfig, wrinkleConfig),
                                   SALON_FIELD(LevelConfig, eyeBagConfig),
                                   SALON_FIELD(LevelConfig, shaveArmpitsConfig));
    }
};
