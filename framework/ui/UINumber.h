// A number display over fixed digit slots laid out by the UI's author, aligned right or left.
#pragma once

#include <climits>
#include <vector>

#include "framework/ui/UINumBase.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
}

namespace TavoBasic::UI {

class NumFont;

class UINumber : public UINumBase {
public:
    enum class AlignType : int32_t { rihgt = 0, left = 1 };

    AlignType align = AlignType::rihgt;
    platform::Ref<NumFont> font;
    // Left to right.
    std::vector<platform::Ref<platform::Image>> numbers;
    // Right alignment: unused leading slots show 0 instead of hiding.
    bool showZreo = false;

    int64_t Value() const override { return _value; }
    void SetValue(int64_t value) override;
    void SetNum(int64_t num);

private:
    // The smallest value, so that the first assignment always draws.
    int64_t _value = INT64_MIN;
};

}  // namespace TavoBasic::UI
