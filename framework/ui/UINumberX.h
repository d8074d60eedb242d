// A number display that makes its digit images on demand and spaces them evenly, aligned right,
// centred or left.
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

class UINumberX : public UINumBase {
public:
    enum class AlignType : int32_t { rihgt = 0, center = 1, left = 2 };

    AlignType align = AlignType::rihgt;
    platform::Ref<NumFont> font;
    // Horizontal distance between digit centres, in local units.
    float space = 0.0f;
    // Filled from the display's children on first use, grown on demand; slots are never destroyed.
    std::vector<platform::Ref<platform::Image>> numbers;
    bool inited = false;

    int64_t Value() const override { return _value; }
    void SetValue(int64_t value) override;
    void Init();
    void SetNum(int64_t num);

private:
    platform::Image* MakeDigit(size_t index);

    int64_t _value = INT64_MIN;
};

}  // namespace TavoBasic::UI
