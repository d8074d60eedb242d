// The level-end panel: grants a random reward in gold and coupons, plays the level's unlock gauge
// when the level has one, then reveals its buttons; "Next" and "Update" end the level.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/ui/UIBase.h"
#include "platform/core/Ref.h"
#include "platform/tween/Tween.h"

class AccountData;
namespace TavoBasic::UI {
class UIPanelData;
}
namespace platform {
class GameObject;
}

class UIGameEnd : public TavoBasic::UI::UIBase {
public:
    // Reward draws: gold in [0, 50), coupons in [0, 10).
    static constexpr int kGoldDrawEnd = 50;
    static constexpr int kCouponDrawEnd = 10;
    // The buttons appear this long after the start, with or without the gauge.
    static constexpr float kRevealWithGauge = 1.5f;
    static constexpr float kRevealWithoutGauge = 1.0f;

    platform::Ref<platform::GameObject> winView;   // shown when the panel starts
    platform::Ref<platform::GameObject> loseView;  // never shown by the game
    std::unique_ptr<TavoBasic::UI::UIPanelData> UIPanelData;
    int32_t similarity = 0;  // not used
    // Unlock views by the level's unlockKind: the first child holds the gauge's fill image, a text
    // label below the view shows the percentage.
    std::vector<platform::Ref<platform::GameObject>> unlockAnim;
    platform::Ref<platform::GameObject> btRoot;  // the buttons, hidden until revealed

    // The draws of the last GetAward (shown by the optional texts "GoldAward" and "CouponAward").
    int32_t goldAward = 0;
    int32_t couponAward = 0;
    // The gauge's counter tween, while it exists.
    platform::Tween gauge;

    ::AccountData* AccountData() const;

    UIGameEnd();
    ~UIGameEnd() override;

    void Start() override;
    void OnDestroy() override;

    void GetAward();
    // Whether a gauge plays.
    bool UnlockAnim();
    void OnClick(platform::GameObject* button, const std::string& name);
};
