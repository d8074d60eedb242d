// The base of every panel: its kind, identifier, resource path and owning manager, closing, and the
// two opening animations panels use.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "framework/ui/UIType.h"
#include "platform/core/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class CanvasGroup;
class Transform;
}  // namespace platform

namespace TavoBasic::UI {

class UIMgr;

class UIBase : public platform::Component {
public:
    // Runs once per close, before the panel is destroyed or hidden.
    std::function<void()> OnCloseCall;
    // The panel's kind; data of the panel resource.
    TavoBasic::UI::UIType definType = TavoBasic::UI::UIType::WindowUI;
    // Given by the manager each time the panel is opened or reopened.
    int64_t GUID = 0;
    // The resource path the panel was loaded from: the key for lookup and reuse.
    std::string UIPath;
    UIMgr* mgr = nullptr;

    virtual TavoBasic::UI::UIType UIType() const { return definType; }
    virtual int32_t UIDepth() const { return static_cast<int32_t>(UIType()); }
    // 0: destroyed on close; 1: hidden and kept for reuse.
    virtual int32_t CloseType() const { return 0; }
    virtual void OnClose();

    void Init(UIMgr* manager) { mgr = manager; }
    // Closes this panel through its manager (without force).
    void Close();
    // Gives the panel its own sorting when a subclass's UIDepth differs from its kind.
    void SetChangeDepth();

    // Grows `root` from 0.75 to 1 over animTime (0.25 s when 0) with OutBack easing.
    platform::Tween PlayScaleAnim(platform::Transform& root, float animTime = 0);
    // Stops the group's tweens (without completing) and fades its alpha 0 -> 1 over animTime
    // (0.35 s when 0).
    platform::Tween PlayFadeAnim(platform::CanvasGroup& group, float animTime = 0);
};

}  // namespace TavoBasic::UI
