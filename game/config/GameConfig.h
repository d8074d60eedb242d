// The game configuration asset ("Config/GameConfig.json"): colours, icons, hint textures, named
// customer positions, face settings per procedure, and the two stored level counters.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "game/config/GameEnums.h"
#include "game/config/TextureRef.h"
#include "platform/serial/Fields.h"

// A named customer position: world position and Euler angles in degrees.
struct PlayerMoveParameter {
    std::string name;
    glm::vec3 pos{0.0f};
    glm::vec3 rat{0.0f};

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(PlayerMoveParameter, name), SALON_FIELD(PlayerMoveParameter, pos),
                                   SALON_FIELD(PlayerMoveParameter, rat));
    }
};

// A named move of the room camera manager.
struct CameraMoveParameter {
    std::string name;
    glm::vec3 pos{0.0f};
    glm::vec3 rat{0.0f};
    float moveSpeed = 0.0f;
    float rotSpeed = 0.0f;
    bool isPromptly = false;  // jump instead of move

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(CameraMoveParameter, name), SALON_FIELD(CameraMoveParameter, pos),
                                   SALON_FIELD(CameraMoveParameter, rat), SALON_FIELD(CameraMoveParameter, moveSpeed),
                                   SALON_FIELD(CameraMoveParameter, rotSpeed),
                                   SALON_FIELD(CameraMoveParameter, isPromptly));
    }
};

// The customer's face settings during one procedure.
struct FaceAnimData {
    bool IsLookCam = true;
    bool IsTrunHead = true;
    bool IsCanCloseEye = false;
    bool IsCanEyeStandby = false;
    float LR_Wight = 0.03f;
    float UD_Wight = 0.03f;
    glm::vec2 LR_HeadAngle{0.0f};  // x: brush right of the band, y: left of it
    glm::vec2 UD_HeadAngle{0.0f};  // x: brush above the band, y: below it

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(FaceAnimData, IsLookCam), SALON_FIELD(FaceAnimData, IsTrunHead),
                                   SALON_FIELD(FaceAnimData, IsCanCloseEye),
                                   SALON_FIELD(FaceAnimData, IsCanEyeStandby), SALON_FIELD(FaceAnimData, LR_Wight),
                                   SALON_FIELD(FaceAnimData, UD_Wight), SALON_FIELD(FaceAnimData, LR_HeadAngle),
                                   SALON_FIELD(FaceAnimData, UD_HeadAngle));
    }
};

class GameConfig {
public:
    static constexpr const char* kAssetPath = "Config/GameConfig";
    static constexpr const char* kCurrentTaskIndexKey = "CurrentTaskIndex";
    static constexpr const char* kAllGameCountKey = "AllGameCount";

    bool test = false;       // test mode: the level index comes from levelIndex
    int32_t levelIndex = 0;  // the debug panel sets it
    glm::vec4 BloodColor{1.0f, 0.0f, 0.0f, 1.0f};  // the exact colour of the blood masks' spots
    std::vector<TextureRef> ModeIcon;               // step icons, indexed by EGameLevelMode
    TextureRef Face_Wrinkle, Face_EyeBag, RightHand_Injection, RightHand_Tattoo;  // hint textures
    bool roleOutline = false;
    glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<PlayerMoveParameter> PlayerList;
    std::vector<FaceAnimData> FaceAnimList;  // indexed by EGameLevelMode

    static constexpr float allDose = 3.0f;

    static constexpr auto Fields() {
        return platform::FieldList(
            SALON_FIELD(GameConfig, test), SALON_FIELD(GameConfig, levelIndex), SALON_FIELD(GameConfig, BloodColor),
            SALON_FIELD(GameConfig, ModeIcon), SALON_FIELD(GameConfig, Face_Wrinkle),
            SALON_FIELD(GameConfig, Face_EyeBag), SALON_FIELD(GameConfig, RightHand_Injection),
            SALON_FIELD(GameConfig, RightHand_Tattoo), SALON_FIELD(GameConfig, roleOutline),
            SALON_FIELD(GameConfig, outlineColor), SALON_FIELD(GameConfig, PlayerList),
            SALON_FIELD(GameConfig, FaceAnimList));
    }

    // Reads the asset at `path` of the content root; null (reported with the file and field) when it
    // is absent or malformed.
    static std::shared_ptr<GameConfig> Load(std::string_view path = kAssetPath, std::string* error = nullptr);
    static bool FromJsonText(std::string_view text, GameConfig& out, std::string* error);
    static std::string ToJsonText(const GameConfig& config);

    // PlayerList by name, built on first use and cached. Two entries of one name fail the index:
    // reported, an empty result, not cached.
    const std::map<std::string, PlayerMoveParameter>& PlayerDic();
    // FaceAnimList[mode]; null when the list has no record for it.
    const FaceAnimData* GetFaceAnimData(EGameLevelMode mode) const;

    // levelIndex in test mode, else the stored "CurrentTaskIndex" (0 when absent).
    int32_t CurrentIndex() const;
    // Wraps v to v mod n (n level files in the index, an unreadable one included) when v >= n > 0,
    // then stores it, also in test mode.
    void CurrentIndex(int32_t value);
    int32_t GameCount() const;
    void GameCount(int32_t value);

private:
    std::map<std::string, PlayerMoveParameter> m_PlayerDic;
    bool m_PlayerDicBuilt = false;
};
