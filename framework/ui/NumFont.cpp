// Digit sprites.
#include "framework/ui/NumFont.h"

namespace TavoBasic::UI {

// Maps a digit to the address of its field, so reading, replacing and clearing share one switch;
// null outside 0 to 9.
std::shared_ptr<platform::Sprite>* NumFont::Slot(int64_t num) {
    switch (num) {
        case 0: return &num_0;
        case 1: return &num_1;
        case 2: return &num_2;
        case 3: return &num_3;
        case 4: return &num_4;
        case 5: return &num_5;
        case 6: return &num_6;
        case 7: return &num_7;
        case 8: return &num_8;
        case 9: return &num_9;
        default: return nullptr;
    }
}

std::shared_ptr<platform::Sprite> NumFont::NumSprite(int64_t num) const {
    // The cast only lets a const method reach Slot; the sprite pointer is copied out, never
    // changed.
    auto* slot = const_cast<NumFont*>(this)->Slot(num);
    return slot ? *slot : nullptr;
}

void NumFont::SetSprite(const std::string& num, std::shared_ptr<platform::Sprite> sprite) {
    // Slot's result is dereferenced unchecked below, so this must admit single digits only: "7"
    // gives 7, "10" and "" return here.
    if (num.size() != 1 || num[0] < '0' || num[0] > '9') return;
    *Slot(num[0] - '0') = std::move(sprite);
}

void NumFont::OnDestroy() {
    // Drops this font's references only; a sprite still shared elsewhere lives on.
    for (int64_t i = 0; i <= 9; ++i) Slot(i)->reset();
}

}  // namespace TavoBasic::UI
