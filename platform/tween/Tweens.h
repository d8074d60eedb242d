// Making tweens (Tween.h): transforms, cameras, any value through a getter and a setter, punches and
// shakes; and stopping them by target. Start here for the tweening library.
//
// The runner registers itself on the current engine with the first tween made there: an Animation
// phase system that runs first in that phase (kTweenSystemOrder), so tweens advance after Update and
// the resumed waits and before the animator, once per frame. Main thread only.
#pragma once

#include <concepts>
#include <functional>
#include <type_traits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/tween/Tween.h"

namespace platform {

class Transform;
class GameObject;
class Camera;
class Component;

inline constexpr int kTweenSystemOrder = -1000;

struct Tweens {
    // Transforms (targets the transform; dies with its object). `snapping` rounds to whole units.
    static Tween Move(Transform& t, const glm::vec3& end, float duration, bool snapping = false);
    static Tween MoveX(Transform& t, float end, float duration);
    static Tween MoveY(Transform& t, float end, float duration);
    static Tween MoveZ(Transform& t, float end, float duration);
    static Tween LocalMove(Transform& t, const glm::vec3& end, float duration, bool snapping = false);
    static Tween LocalMoveX(Transform& t, float end, float duration);
    static Tween LocalMoveY(Transform& t, float end, float duration);
    static Tween LocalMoveZ(Transform& t, float end, float duration);
    // World (Rotate) or local (LocalRotate) rotation to Euler degrees `end` (or by `end`, see RotateMode).
    static Tween Rotate(Transform& t, const glm::vec3& end, float duration, RotateMode mode = RotateMode::Fast);
    static Tween LocalRotate(Transform& t, const glm::vec3& end, float duration, RotateMode mode = RotateMode::Fast);
    static Tween RotateQuaternion(Transform& t, const glm::quat& end, float duration);
    static Tween LocalRotateQuaternion(Transform& t, const glm::quat& end, float duration);
    static Tween Scale(Transform& t, const glm::vec3& end, float duration);
    static Tween Scale(Transform& t, float end, float duration);
    static Tween ScaleX(Transform& t, float end, float duration);
    static Tween ScaleY(Transform& t, float end, float duration);
    static Tween ScaleZ(Transform& t, float end, float duration);

    // Punch: the scale springs toward scale + `punch` and back, `vibrato` swings per second, each
    // swing `elasticity` (0..1) of the one before it going past the rest; ends at the start scale.
    static Tween PunchScale(Transform& t, const glm::vec3& punch, float duration, int vibrato = 10,
                            float elasticity = 1.0f);
    // Shake: `vibrato` random offsets per second of up to `strength` per axis, each turned at most
    // `randomness` degrees (0..180) from the reverse of the one before; with `fadeOut` they shrink to
    // nothing over the duration. Ends at the start scale. Linear easing unless set.
    static Tween ShakeScale(Transform& t, float duration, float strength = 1.0f, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);
    static Tween ShakeScale(Transform& t, float duration, const glm::vec3& strength, int vibrato = 10,
                            float randomness = 90.0f, bool fadeOut = true);

    // Cameras (targets the camera).
    static Tween FieldOfView(Camera& camera, float end, float duration);
    static Tween OrthographicSize(Camera& camera, float end, float duration);

    // Any value through a getter and a setter (no target unless SetTarget is called). The kind comes
    // from the getter's result: float, int, glm::vec2, glm::vec3 or glm::vec4 (colours RGBA 0..1), so
    // To(getFloat, setFloat, 1, d) is a float tween even with an integer end. Integers are rounded to
    // the nearest whole number on every step.
    template <class Getter, class Setter>
        requires std::invocable<Getter>
    static Tween To(Getter getter, Setter setter, const std::decay_t<std::invoke_result_t<Getter>>& end,
                    float duration) {
        using T = std::decay_t<std::invoke_result_t<Getter>>;
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, glm::vec2> ||
                          std::is_same_v<T, glm::vec3> || std::is_same_v<T, glm::vec4>,
                      "Tweens::To: the getter must return float, int, glm::vec2, glm::vec3 or glm::vec4");
        return ToValue(std::function<T()>(std::move(getter)), std::function<void(T)>(std::move(setter)), end,
                       duration);
    }
    static Tween ToValue(std::function<float()> getter, std::function<void(float)> setter, float end,
                         float duration);
    static Tween ToValue(std::function<int()> getter, std::function<void(int)> setter, int end, float duration);
    static Tween ToValue(std::function<glm::vec2()> getter, std::function<void(glm::vec2)> setter,
                         const glm::vec2& end, float duration);
    static Tween ToValue(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                         const glm::vec3& end, float duration);
    static Tween ToValue(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter,
                         const glm::vec4& end, float duration);
    // Only the alpha (w) of a colour; the other channels are read live on every step.
    static Tween ToAlpha(std::function<glm::vec4()> getter, std::function<void(glm::vec4)> setter, float end,
                         float duration);
    // A tween that changes nothing: `onComplete` after `delay` seconds.
    static Tween DelayedCall(float delay, std::function<void()> onComplete);

    // Kills every live tween whose target is `target` (with `complete`, each jumps to its end and
    // fires OnComplete first). Returns how many.
    // The target is matched by address, as Tween::SetTarget stored it (a transform, an object, a
    // component or anything else passed by reference).
    static int Kill(const void* target, bool complete = false);
    template <class T>
        requires(!std::is_pointer_v<T>)
    static int Kill(T& target, bool complete = false) {
        return Kill(static_cast<const void*>(&target), complete);
    }
    static int KillAll(bool complete = false);
    // Whether a live, unpaused tween has this target.
    static bool IsTweening(const void* target);
    template <class T>
        requires(!std::is_pointer_v<T>)
    static bool IsTweening(T& target) {
        return IsTweening(static_cast<const void*>(&target));
    }
    // Live tweens on the current engine (playing or paused).
    static int ActiveCount();
    static int PlayingCount();

    // Registers the runner on the current engine now (it otherwise does so with the first tween).
    static void Install();
    // The runner takes ownership of a new core; value kinds outside this file use it.
    static Tween Adopt(std::shared_ptr<detail::TweenCore> core, float duration);
};

}  // namespace platform
