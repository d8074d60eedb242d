// A digit-sprite font: the ten sprites the number widgets draw digits with.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Sprite.h"

namespace TavoBasic::UI {

class NumFont : public platform::Component {
public:
    std::shared_ptr<platform::Sprite> num_0, num_1, num_2, num_3, num_4, num_5, num_6, num_7, num_8, num_9;

    // The sprite of digit `num`; none outside 0 to 9.
    std::shared_ptr<platform::Sprite> NumSprite(int64_t num) const;
    // `num` is "0" to "9"; any other string is ignored.
    void SetSprite(const std::string& num, std::shared_ptr<platform::Sprite> sprite);

    void OnDestroy() override;

private:
    std::shared_ptr<platform::Sprite>* Slot(int64_t num);
};

}  // namespace TavoBasic::UI
