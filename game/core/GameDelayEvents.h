// Delays kept on their owner's object and checked every frame (or every physics step).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"

enum class EDelayType : int32_t { Time = 0, Realtime = 1, Frame = 2, FixedFrame = 3 };

// One pending delay.
struct DelayEvent {
    EDelayType type = EDelayType::Time;
    platform::Ref<platform::Component> mono;  // the owner that asked for it (kept, not consulted)
    float eventTime = 0.0f;                   // due time for Time and Realtime, 0 for the others
    int32_t frameCount = 0;                   // frames or physics steps still to wait
    std::function<void()> action;

    // One check: counts a frame down, or compares the clock. True when due.
    bool DoneUpdate();
};

// Lives on the owner's object and dies with it, taking its pending delays along; while the object
// is inactive its lists are not checked. There is no cancel.
class GameDelayEvents : public platform::Component {
public:
    std::vector<DelayEvent> UpdataEvents;       // checked once per rendered frame
    std::vector<DelayEvent> FixedUpdataEvents;  // checked once per physics step

    // A delay of `time` seconds of game time (Time) or real time (Realtime) from now.
    static void CreateTime(platform::Component* owner, float time, EDelayType timeType, std::function<void()> action);
    // A delay of `frame` rendered frames (Frame) or physics steps (FixedFrame).
    static void CreateFrame(platform::Component* owner, int frame, EDelayType frameType, std::function<void()> action);
    // Finds or adds the owner object's GameDelayEvents and hands it the delay.
    static void SetData(platform::Component* owner, DelayEvent delay);
    void AddData(DelayEvent delay);

    void Update() override;
    void FixedUpdate() override;

    // Scans a list: every entry examined once; a due entry is removed, then its action runs; an
    // action's append is examined later in the same scan. An action's exception ends the scan.
    static void CheckList(std::vector<DelayEvent>& list);
};
