// Per-mode look-ups of a step and the pixel-list authoring hook.
#include "game/config/LevelConfig.h"

#include "platform/render/Texture2D.h"

// Picks, by mode, the field of the tattoo, wrinkle or eye-bag record that a step uses, so callers
// need not know the record types. The pointers returned lead into the step itself and last only as
// long as it does. ReadPixel replaces a record's list from its mask; until it runs again, the list
// describes the earlier mask.
void TattooConfig::ReadPixel() { Pixel = PixelList(Tattoo.Get().get()); }
void WrinkleConfig::ReadPixel() { Pixel = PixelList(Wrinkle.Get().get()); }
void EyeBagConfig::ReadPixel() { Pixel = PixelList(EyeBag.Get().get()); }

const PixelList* LevelConfig::GetCheckCount(EGameLevelMode mode) const {
    switch (mode) {
        case EGameLevelMode::Tattoo: return &tattooConfig.Pixel;
        case EGameLevelMode::Wrinkle: return &wrinkleConfig.Pixel;
        case EGameLevelMode::EyeBag: return &eyeBagConfig.Pixel;
        default: return nullptr;
    }
}

int32_t LevelConfig::GetMeetConditionCount(EGameLevelMode mode) const {
    switch (mode) {
        case EGameLevelMode::Tattoo: return tattooConfig.meetCondition;
        case EGameLevelMode::Wrinkle: return wrinkleConfig.meetCondition;
        case EGameLevelMode::EyeBag: return eyeBagConfig.meetCondition;
        default: return 100;
    }
}

const TextureRef* LevelConfig::GetMaskTexture(EGameLevelMode mode) const {
    switch (mode) {
        case EGameLevelMode::Tattoo: return &tattooConfig.Tattoo;
        case EGameLevelMode::Wrinkle: return &wrinkleConfig.Wrinkle;
        case EGameLevelMode::EyeBag: return &eyeBagConfig.EyeBag;
        default: return nullptr;
    }
}

PixelList* LevelConfig::MutablePixel(EGameLevelMode mode) {
    // Reuses the const look-up so both agree on the record. Dropping const is allowed because this
    // method runs on a non-const step; null passes through.
    return const_cast<PixelList*>(static_cast<const LevelConfig*>(this)->GetCheckCount(mode));
}
