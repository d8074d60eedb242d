// Panel base: close, depth and opening animations.
#include "framework/ui/UIBase.h"

#include "framework/ui/UIMgr.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/GraphicRaycaster.h"

namespace TavoBasic::UI {

// Gives panels their close request, own sorting and opening tweens. Close only passes the GUID to
// the manager and does nothing without one; OnClose is the separate hook that runs the panel's
// callback. Both animations set their starting look at once and return the tween, so the caller
// can add to it.
const char* UITypeName(TavoBasic::UI::UIType type) {
    switch (type) {
        case UIType::HUDUI: return "HUDUI";
        case UIType::SceneBack: return "SceneBack";
        case UIType::SceneUI: return "SceneUI";
        case UIType::WindowUI: return "WindowUI";
        case UIType::WarningUI: return "WarningUI";
        case UIType::BannerUI: return "BannerUI";
        case UIType::LoadingUI: return "LoadingUI";
        case UIType::DisplayUI: return "DisplayUI";
        case UIType::TopUI: return "TopUI";
    }
    // Reached only by a value that is no named kind; without a default case, compilers can warn
    // when a new kind has no name here.
    return "UIType";
}

void UIBase::OnClose() {
    if (OnCloseCall) OnCloseCall();
}

void UIBase::Close() {
    if (mgr) mgr->Close(GUID, false);
}

void UIBase::SetChangeDepth() {
    if (UIDepth() == static_cast<int32_t>(UIType())) return;
    platform::Canvas* canvas = GetComponent<platform::Canvas>();
    // Existing components are reused, so calling this again only refreshes the sorting order.
    if (!canvas) canvas = gameObject().AddComponent<platform::Canvas>();
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(UIDepth());
    if (!GetComponent<platform::GraphicRaycaster>()) gameObject().AddComponent<platform::GraphicRaycaster>();
}

platform::Tween UIBase::PlayScaleAnim(platform::Transform& root, float animTime) {
    root.SetLocalScale(glm::vec3(0.75f));
    // OutBack overshoots, so the scale briefly passes 1 before settling there.
    return platform::Tweens::Scale(root, 1.0f, animTime == 0 ? 0.25f : animTime).SetEase(platform::Ease::OutBack);
}

platform::Tween UIBase::PlayFadeAnim(platform::CanvasGroup& group, float animTime) {
    // An earlier fade still running would write alpha alongside the new one. SetTarget below ties
    // the new tween to the group, which is how the next call finds it here.
    platform::Tweens::Kill(group, false);
    group.alpha = 0.0f;
    platform::Ref<platform::CanvasGroup> ref(&group);
    return platform::Tweens::To([ref] { return ref ? ref->alpha : 1.0f; },
                                [ref](float a) {
                                    if (ref) ref->alpha = a;
                                },
                                1.0f, animTime == 0 ? 0.35f : animTime)
        .SetTarget(group);
}

}  // namespace TavoBasic::UI
