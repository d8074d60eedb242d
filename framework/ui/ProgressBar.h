// A progress bar: a fill image showing 0 to 1, with an optional text.
#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace TavoBasic::UI {

class ProgressBar : public platform::Component {
public:
    platform::Ref<platform::Image> _value;
    platform::Ref<platform::Text> _num;

    float Progress() const { return _progress; }
    // Applies only a value different from the current one.
    void SetProgress(float value);
    void SetText(const std::string& v);

    void OnDestroy() override;

private:
    // -1 so that the first assignment always applies.
    float _progress = -1.0f;
};

}  // namespace TavoBasic::UI
