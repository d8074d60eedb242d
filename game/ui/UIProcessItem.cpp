// Step strip item.
#include "game/ui/UIProcessItem.h"

#include "game/config/GameConfig.h"
#include "game/config/LevelConfig.h"
#include "game/core/GameIo.h"
#include "game/core/Util.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Sprite.h"

namespace {

// Shows one step as a background and an icon that change with its state. Awake finds the images
// and enters the first state, InitData puts the procedure's picture on the icon, and SetState
// switches the images and starts the scale tweens. InitData and SetState do not depend on each
// other's order, but both need the images from Awake. A missing image is skipped, so an incomplete
// template still works with the rest.
constexpr float kGrowTime = 0.5f;

platform::Ref<platform::Image> ChildImage(platform::Transform& root, const char* name) {
    platform::Transform* child = root.FindDeep(name);
    // Both a missing child and a child without an Image component end as an empty reference.
    return platform::Ref<platform::Image>(child ? child->gameObject().GetComponent<platform::Image>()
                                                : nullptr);
}

void Show(const platform::Ref<platform::Image>& image, bool shown) {
    if (image) image->gameObject().SetActive(shown);
}

// Stops the scale tweens on the image (without completing them), puts it at `from` and grows it
// to 1 over kGrowTime.
void Grow(const platform::Ref<platform::Image>& image, float from) {
    if (!image) return;
    platform::Transform& t = image->transform();
    t.SetLocalScale(glm::vec3(from));
    // An older tween left running would keep writing the same scale against the new one, and
    // completing it would overwrite the start scale just set.
    platform::Tweens::Kill(t, false);
    platform::Tweens::Scale(t, 1.0f, kGrowTime);
}

}  // namespace

void UIProcessItem::Awake() {
    stateBG_0 = ChildImage(transform(), "stateBG_0");
    stateBG_1 = ChildImage(transform(), "stateBG_1");
    stateBG_2 = ChildImage(transform(), "stateBG_2");
    icon = ChildImage(transform(), "icon");
    // Comes after the lookups, because SetState passes over references that are still empty.
    SetState(kUpcoming);
}

void UIProcessItem::InitData(const LevelConfig& level, bool) {
    if (!icon) return;
    ::GameConfig* config = GameIo::GameConfig();
    // The unsigned cast turns a negative mode into a huge number, so the one comparison below
    // catches both ends: with 6 icons, modes 6 and -1 are both refused.
    const auto mode = static_cast<size_t>(level.GameMode());
    if (!config || mode >= config->ModeIcon.size()) {
        Util::EditorDisplayDialog(
            "the game configuration has no step icon for procedure " + std::to_string(mode), "UIProcessItem",
            nullptr, nullptr);
        return;
    }
    // With no texture for the mode the icon keeps the sprite it had.
    if (auto texture = config->ModeIcon[mode].Get()) icon->SetSprite(platform::Sprite::Create(texture));
}

void UIProcessItem::SetState(int state) {
    // Stored before the switch and without a check, so an unknown state is what state() returns
    // while the images stay as they were. Setting the current state again is not skipped either:
    // its animation starts over.
    m_State = state;
    switch (state) {
        case kUpcoming:
            Show(stateBG_0, true);
            Show(icon, true);
            Show(stateBG_1, false);
            Show(stateBG_2, false);
            if (icon) {
                // Ends a growth still running from the current state, which would otherwise carry
                // the icon from 0.5 back up to 1.
                platform::Tweens::Kill(icon->transform(), false);
                icon->transform().SetLocalScale(glm::vec3(0.5f));
            }
            break;
        case kCurrent:
            Show(stateBG_1, true);
            Show(icon, true);
            Show(stateBG_0, false);
            Show(stateBG_2, false);
            Grow(stateBG_1, 0.5f);
            Grow(icon, 0.5f);
            break;
        case kDone:
            Show(stateBG_2, true);
            Show(stateBG_0, false);
            Show(stateBG_1, false);
            Show(icon, false);
            if (stateBG_2) {
                platform::Transform& t = stateBG_2->transform();
                // The tween below is relative and comes to rest at the scale found here, so it
                // must be 1. Entered again halfway at 1.6, it would otherwise run from 2.85 down
                // to 1.6.
                t.SetLocalScale(glm::vec3(1.0f));
                platform::Tweens::Kill(t, false);
                // From 1 + 1.25 back down to 1.
                platform::Tweens::Scale(t, 1.25f, kGrowTime).SetRelative().From(true);
            }
            break;
        default:
            break;
    }
}
