// One icon of the step strip: the step's procedure icon over one of three state backgrounds
// (0 upcoming, 1 current, 2 done), each state entered with its own scale tween.
#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

struct LevelConfig;
namespace platform {
class Image;
class Slider;
}  // namespace platform

class UIProcessItem : public platform::Component {
public:
    static constexpr int kUpcoming = 0;
    static constexpr int kCurrent = 1;
    static constexpr int kDone = 2;

    platform::Ref<platform::Slider> process;  // not driven
    platform::Ref<platform::Image> stateBG_0, stateBG_1, stateBG_2;
    platform::Ref<platform::Image> icon;

    // Finds the four child images by name ("stateBG_0", "stateBG_1", "stateBG_2", "icon") and
    // enters state 0.
    void Awake() override;

    // The icon of the step's procedure (GameConfig::ModeIcon); isEnd is not used.
    void InitData(const LevelConfig& level, bool isEnd);
    void SetState(int state);
    void SetProValue(float value) { (void)value; }

    int state() const { return m_State; }

private:
    int m_State = -1;
};
