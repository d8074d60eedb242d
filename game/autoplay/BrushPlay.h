// The paint steps (tattoo, wrinkle, eye bag): the brush is dragged so that its tip sweeps every spot
// of the mask that still shows, until the step's check is satisfied and the tool leaves.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/autoplay/ScreenLook.h"
#include "game/autoplay/StepPlay.h"
#include "game/autoplay/UvLookup.h"

class BrushControl;
namespace platform {
class GameObject;
}

namespace autoplay {

class BrushPlay final : public StepPlay {
public:
    BrushPlay(EGameLevelMode mode, const std::shared_ptr<GameModeDataBase>& step);

    void Think(Finger& finger) override;
    bool Done() const override { return m_Done; }
    std::string Doing() const override;

    // Game seconds between two looks at the part while sweeping.
    static constexpr double kSurveyInterval = 0.5;
    // The marks are looked at in square spots of this share of the brush's width, so that the tip
    // held over a spot's middle clears the whole spot.
    static constexpr float kSpotShare = 0.35f;
    // How fast the tip travels over the skin (world units a second): slow enough for the laser's body
    // to keep in contact while it follows.
    static constexpr float kTipSpeed = 0.25f;

private:
    // A patch of the mask still showing: its texels (x + y * width of the mask) and the point of
    // the skin under its middle, as the camera sees it.
    struct Spot {
        std::vector<int> texels;
        glm::vec3 world{0.0f};
        double chased = 0.0;     // painting seconds spent on it
        bool abandoned = false;  // chased too long without clearing: left until the next look
    };
    enum class Stage { WaitTool, Arriving, Sweeping, Left };

    platform::GameObject* ToolOfStep() const;
    // Looks at the mask: the patches still showing, each placed on the skin where the camera sees
    // it (patches the camera cannot see are left out).
    void Survey();
    bool Cleared(const Spot& spot) const;
    Spot* NextSpot(glm::vec2 tip);
    // Whether the tool paints now (the laser in contact, a smoothing tool held long enough).
    bool Painting() const;

    EGameLevelMode m_Mode;
    std::weak_ptr<GameModeDataBase> m_Step;
    EPartType m_PartType = EPartType::Body;
    std::string m_Mask;  // the mask property the brush erases
    Stage m_Stage = Stage::WaitTool;
    bool m_Done = false;

    platform::Ref<platform::GameObject> m_Tool;
    platform::Ref<BrushControl> m_Control;
    glm::vec3 m_LastToolPos{0.0f};
    int m_StillFrames = 0;

    CustomerPart m_Part;
    std::vector<Spot> m_Spots;
    size_t m_Left = 0;     // spots still showing at the last look
    size_t m_Hidden = 0;   // ... of which the camera could not see
    int m_Target = -1;
    double m_NextSurvey = 0.0;
    UvLookup m_Uv;
};

}  // namespace autoplay
