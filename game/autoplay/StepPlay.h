// The built-in player's play of one procedure step, and what the steps share: the customer's
// touchable part as the camera sees it.
#pragma once

#include <memory>
#include <string>

#include "game/config/GameEnums.h"
#include "platform/core/Ref.h"

class GameModeDataBase;
namespace platform {
class Collider;
class Material;
class Renderer;
}  // namespace platform

namespace autoplay {

class Finger;

// Made when the flow enters a step; thinks once a frame, before the frame's input is sampled,
// while that step is the flow's current one. It reads the scene as a person reads the screen and
// acts through the finger only.
class StepPlay {
public:
    virtual ~StepPlay() = default;
    virtual void Think(Finger& finger) = 0;
    // The step's tool has gone (its goal was met); the finger is up.
    virtual bool Done() const = 0;
    // What the player is doing, for messages: "sweeping the mask (17 spots left)".
    virtual std::string Doing() const = 0;
};

// The play for a step's procedure; null for a procedure the player does not know.
std::unique_ptr<StepPlay> MakeStepPlay(EGameLevelMode mode, const std::shared_ptr<GameModeDataBase>& step);

// A body part of the customer of this level, found once through its materials component.
struct CustomerPart {
    platform::Ref<platform::Renderer> renderer;
    std::shared_ptr<platform::Material> material;

    static CustomerPart Of(EPartType part);
    // The part's collider, which the tools' rays meet (present while the part is the touchable one).
    platform::Collider* Collider() const;
    explicit operator bool() const { return renderer && material; }
};

// The layer mask the tools' rays use (the customer's layer), and how far they reach from the camera.
inline constexpr int kCustomerLayers = 1 << 8;
inline constexpr float kToolReach = 5.0f;

}  // namespace autoplay
