// The three waits as routines on their owner.
#include "game/core/WaitForTheDelay.h"

namespace {

// The action is taken by value so that it lives in the routine across the wait. A reference could
// outlive the caller's object.
platform::Routine WaitTimeRoutine(float time, std::function<void()> action) {
    co_await platform::WaitForSeconds{time};
    if (action) action();
}

platform::Routine WaitRealTimeRoutine(float time, std::function<void()> action) {
    co_await platform::WaitForSecondsRealtime{time};
    if (action) action();
}

// A count of 3 waits for three ends of frame and then calls the action, which must not be empty
// here.
platform::Routine WaitFrameRoutine(int count, std::function<void()> action) {
    for (int i = 0; i < count; ++i) co_await platform::WaitForEndOfFrame{};
    action();
}

}  // namespace

platform::RoutineHandle WaitForTheDelay::WaitTime(platform::Component* owner, float time,
                                                  std::function<void()> action) {
    // Without an owner nothing is scheduled, the action is dropped and the handle is empty.
    if (!owner) return {};
    return owner->StartCoroutine(WaitTimeRoutine(time, std::move(action)));
}

platform::RoutineHandle WaitForTheDelay::WaitRealTime(platform::Component* owner, float time,
                                                      std::function<void()> action) {
    if (!owner) return {};
    return owner->StartCoroutine(WaitRealTimeRoutine(time, std::move(action)));
}

platform::RoutineHandle WaitForTheDelay::WaitFrame(platform::Component* owner, int count,
                                                   std::function<void()> action) {
    // Tested before the owner, so the action runs even when the owner is null. It has finished
    // before the caller receives the empty handle.
    if (count <= 0) {
        action();
        return {};
    }
    if (!owner) return {};
    return owner->StartCoroutine(WaitFrameRoutine(count, std::move(action)));
}
