// The shaving step: press on the shaver and hold it, and steer its head over the strands still on
// the skin until the patch is bare.
#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "game/autoplay/StepPlay.h"

class ArmpitHair;
class ScreenDrag;
class ShaverControl;
class ShaveArmpitsData;
namespace platform {
class GameObject;
}

namespace autoplay {

class ShavePlay final : public StepPlay {
public:
    explicit ShavePlay(const std::shared_ptr<GameModeDataBase>& step);

    void Think(Finger& finger) override;
    bool Done() const override { return m_Done; }
    std::string Doing() const override;

    static constexpr float kDragStep = 10.0f;  // pixels the finger travels a frame at most

private:
    enum class Stage { WaitShaver, Arriving, Shaving, Left };

    void FindHair();
    // The strand still on the skin nearest the head on the screen; null when none is left.
    platform::GameObject* NearestStrand(glm::vec2 head) const;

    std::shared_ptr<ShaveArmpitsData> m_Data;
    Stage m_Stage = Stage::WaitShaver;
    bool m_Done = false;
    platform::Ref<ShaverControl> m_Shaver;
    platform::Ref<ArmpitHair> m_Hair;
    int m_SearchCountdown = 0;
    glm::vec3 m_LastPos{0.0f};
    int m_StillFrames = 0;
};

}  // namespace autoplay
