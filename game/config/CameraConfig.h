// One camera shot ("Config/Camera/<ESceneType name>.json") and the shot index.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "game/config/GameEnums.h"
#include "platform/serial/Fields.h"
#include "platform/tween/AnimationCurve.h"

class CameraConfig {
public:
    ECameraType CameraType = ECameraType::ZoomIn;
    glm::vec3 pos{0.0f};
    glm::vec3 rot{0.0f};  // Euler degrees
    float time = 0.0f;    // seconds of the move, turn and field-of-view change
    platform::AnimationCurve moveCurve;
    bool isCloseSite = false;  // hide the surrounding set during the shot
    float FOV = 60.0f;
    glm::vec3 lastPos{0.0f};  // start pose of a Cut
    glm::vec3 LastRot{0.0f};

    std::string name;  // the asset's name (not stored in the file)

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(CameraConfig, CameraType), SALON_FIELD(CameraConfig, pos),
                                   SALON_FIELD(CameraConfig, rot), SALON_FIELD(CameraConfig, time),
                                   SALON_FIELD(CameraConfig, moveCurve), SALON_FIELD(CameraConfig, isCloseSite),
                                   SALON_FIELD(CameraConfig, FOV), SALON_FIELD(CameraConfig, lastPos),
                                   SALON_FIELD(CameraConfig, LastRot));
    }

    using Dictionary = std::map<ESceneType, std::shared_ptr<CameraConfig>>;

    // Shot kind -> shot, built on first use from every asset of "Config/Camera" whose name is an
    // ESceneType member name (exact case) and cached for the run. A file whose name is no shot, or
    // that cannot be read, is reported and left out; two assets of the same shot fail the index
    // (reported, empty result, not cached, tried again next time).
    static const Dictionary& ConfigDic();
    static void ResetConfigDic();

    // Every field is required; on failure *error names the field and `out` is unchanged.
    static bool FromJsonText(std::string_view text, CameraConfig& out, std::string* error);
    static std::string ToJsonText(const CameraConfig& shot);
};
