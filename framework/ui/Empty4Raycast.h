// An invisible touch target: a UI graphic that draws nothing yet catches touches over its rectangle.
#pragma once

#include "platform/ui/Graphic.h"

namespace TavoBasic::UI {

class Empty4Raycast : public platform::Graphic {
public:
    void PopulateMesh(std::vector<platform::UIVertex>& out) const override { (void)out; }
};

}  // namespace TavoBasic::UI
