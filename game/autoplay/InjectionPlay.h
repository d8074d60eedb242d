// The injection step: slide the projector until its box lies over the blood spot and let it go,
// bring the syringe onto the spot and lift the finger there, then hold the plunger until the gauge
// reaches its mark.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/autoplay/ScreenLook.h"
#include "game/autoplay/StepPlay.h"
#include "game/autoplay/UvLookup.h"

class InjectionModeData;
class Injector;
class ProjectorControl;

namespace autoplay {

class InjectionPlay final : public StepPlay {
public:
    explicit InjectionPlay(const std::shared_ptr<GameModeDataBase>& step);

    void Think(Finger& finger) override;
    bool Done() const override { return m_Done; }
    std::string Doing() const override;

    // Pixels the finger travels a frame at most while sliding the projector or the syringe.
    static constexpr float kDragStep = 12.0f;
    // The projector is let go when its box is this close to the spot along the rail (world units).
    static constexpr float kScanTolerance = 0.002f;

private:
    enum class Stage { FindProjector, Scan, ScanRelease, WaitSyringe, Aim, Inserting, Push, Pushed };

    void FindProjector();
    // Looks at the hand's blood layer for the spot, and where the camera sees it on the skin: its
    // middle, or past the points already missed.
    std::optional<SurfacePoint> LookForSpot();
    bool IsBlood(const SurfacePoint& point) const;
    void Scan(Finger& finger);
    void Aim(Finger& finger, Injector& syringe);

    std::weak_ptr<GameModeDataBase> m_Step;
    std::shared_ptr<InjectionModeData> m_Data;
    EPartType m_PartType = EPartType::RightHand;
    CustomerPart m_Hand;
    Stage m_Stage = Stage::FindProjector;
    bool m_Done = false;
    int m_SearchCountdown = 0;

    platform::Ref<ProjectorControl> m_Projector;
    std::optional<SurfacePoint> m_Spot;  // the blood spot as last seen
    double m_NextLook = 0.0;
    double m_ScanSince = -1.0;
    int m_Misses = 0;  // points of the spot tried that the syringe did not read as blood
    bool m_Releasing = false;  // the finger rests over the spot for a frame, then lifts
    UvLookup m_Uv;
};

}  // namespace autoplay
