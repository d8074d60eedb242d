// One-shot waits run by the owner component's scheduler: they die with the owner or its
// object's deactivation, without calling their action.
#pragma once

#include <functional>

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

struct WaitForTheDelay {
    // `time` seconds of game time, then the action (if present).
    static platform::RoutineHandle WaitTime(platform::Component* owner, float time, std::function<void()> action);
    // `time` seconds of real time, then the action (if present).
    static platform::RoutineHandle WaitRealTime(platform::Component* owner, float time, std::function<void()> action);
    // `count` ends of frame, then the action; a count of 0 or less calls it at once, inside the call.
    static platform::RoutineHandle WaitFrame(platform::Component* owner, int count, std::function<void()> action);
};
