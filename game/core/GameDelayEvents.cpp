// Delay lists and their scan rules.
#include "game/core/GameDelayEvents.h"

#include "platform/core/Time.h"

using platform::Time;

bool DelayEvent::DoneUpdate() {
    switch (type) {
        case EDelayType::Frame:
        // Decrements before testing: a count of 3 goes 2, 1, 0 and is due on the third check. A
        // count of 1, 0 or less is due on the first.
        case EDelayType::FixedFrame: return --frameCount <= 0;
        // The comparison is strict, so a delay of 0 seconds is not due until the clock has moved
        // past the moment of its creation.
        case EDelayType::Realtime: return Time::realtimeSinceStartup() > eventTime;
        case EDelayType::Time: return Time::time() > eventTime;
    }
    return false;
}

void GameDelayEvents::CreateTime(platform::Component* owner, float time, EDelayType timeType,
                                 std::function<void()> action) {
    DelayEvent delay;
    delay.type = timeType;
    delay.mono = platform::Ref<platform::Component>(owner);
    if (timeType == EDelayType::Realtime)
        delay.eventTime = Time::realtimeSinceStartup() + time;
    else if (timeType == EDelayType::Time)
        delay.eventTime = Time::time() + time;
    delay.action = std::move(action);
    SetData(owner, std::move(delay));
}

void GameDelayEvents::CreateFrame(platform::Component* owner, int frame, EDelayType frameType,
                                  std::function<void()> action) {
    DelayEvent delay;
    delay.type = frameType;
    delay.mono = platform::Ref<platform::Component>(owner);
    delay.frameCount = frame;
    delay.action = std::move(action);
    SetData(owner, std::move(delay));
}

void GameDelayEvents::SetData(platform::Component* owner, DelayEvent delay) {
    // Without an owner there is no object to hold the list, so the delay is dropped and its action
    // never runs.
    if (!owner) return;
    platform::GameObject& object = owner->gameObject();
    // Components on the same object share one GameDelayEvents and thus its lists.
    GameDelayEvents* events = object.GetComponent<GameDelayEvents>();
    if (!events) events = object.AddComponent<GameDelayEvents>();
    events->AddData(std::move(delay));
}

void GameDelayEvents::AddData(DelayEvent delay) {
    if (delay.type == EDelayType::FixedFrame)
        FixedUpdataEvents.push_back(std::move(delay));
    else
        UpdataEvents.push_back(std::move(delay));
}

void GameDelayEvents::CheckList(std::vector<DelayEvent>& list) {
    for (size_t i = 0; i < list.size();) {
        if (!list[i].DoneUpdate()) {
            ++i;
            continue;
        }
        // The action is moved out and its entry erased before the call, since the action may
        // append to this list and reallocate it. The index stays put because the next entry has
        // slid into slot i. An action run from Update that queues a one-frame delay on the same
        // object sees it run within this same scan.
        std::function<void()> action = std::move(list[i].action);
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        if (action) action();
    }
}

void GameDelayEvents::Update() { CheckList(UpdataEvents); }
void GameDelayEvents::FixedUpdate() { CheckList(FixedUpdataEvents); }
