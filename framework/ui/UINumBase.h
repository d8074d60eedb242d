// The base of the number displays built from digit images.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"

namespace TavoBasic::UI {

class UINumBase : public platform::Component {
public:
    virtual int64_t Value() const = 0;
    // Setting a value different from the current one redraws; the same value does nothing.
    virtual void SetValue(int64_t value) = 0;

    // The decimal digits of `num`, most significant first; 0 gives {0}. Callers pass max(0, value).
    static std::vector<int64_t> splitNum(int64_t num);
};

}  // namespace TavoBasic::UI
