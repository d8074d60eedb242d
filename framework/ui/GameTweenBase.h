// Designer-configured tween components for UI objects: the settings of one tween (duration, delay,
// loops, easing, start and end values, events) and the tween they drive. DoMove, DoRotation and
// DoScale make the tween; TweenExtensions finds them on an object.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UIEvent.h"

namespace platform {
class Transform;
}

namespace TavoBasic::UI {

enum class Space : int32_t { World = 0, Local = 1 };
enum class CurveType : int32_t { None = 0, TweenCurve = 1, AnimationCurve = 2 };

class GameTweenBase : public platform::Component {
public:
    float time = 0.0f;
    float delay = 0.0f;
    bool playOnAwake = true;
    bool loop = false;
    // 0 becomes -1 (endless) when the tween is set up with `loop` on.
    int32_t loopCount = 1;
    platform::LoopType loopType = platform::LoopType::Restart;
    TavoBasic::UI::Space space = TavoBasic::UI::Space::Local;
    // Start from wherever the object is; when false the object is first put at startValue.
    bool itsLocation = true;
    glm::vec3 startValue{0.0f};
    glm::vec3 endValue{0.0f};
    TavoBasic::UI::CurveType curveType = TavoBasic::UI::CurveType::None;
    platform::Ease tweenCurve = platform::Ease::Unset;
    platform::AnimationCurve animCurve;
    platform::Tween anim;
    platform::UIEvent<> onStart, onUpdate, onComplete;

    // Fires onStart on an existing tween, or sets one up; then plays it forward. A tween that was
    // killed (Stop, disable) counts as none: a fresh one is made from the object's current state.
    void Play();
    // Kills a playing tween without completing it.
    void Stop();
    void SetTweener();

    void OnEnable() override;
    void OnDisable() override;

protected:
    // Makes the tween and stores it in `anim`; the base makes none.
    virtual void InitTweener() {}
    // The subclasses' start-value listener on onStart, kept to one however often the tween is rebuilt.
    void SetStartListener(std::function<void()> listener);

private:
    uint64_t m_StartListener = 0;
};

class DoMove : public GameTweenBase {
protected:
    void InitTweener() override;
};

class DoRotation : public GameTweenBase {
protected:
    void InitTweener() override;
};

class DoScale : public GameTweenBase {
protected:
    void InitTweener() override;
};

struct TweenExtensions {
    // The first tween component on the object of `target`, or nullptr; all of them in component order.
    static GameTweenBase* GetTween(platform::Transform* target);
    static std::vector<GameTweenBase*> GetTweens(platform::Transform* target);
};

}  // namespace TavoBasic::UI
