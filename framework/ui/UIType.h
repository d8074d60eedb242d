// The kinds of panel: each kind is a layer of the UI root with its own depth and sorting order.
#pragma once

#include <array>
#include <cstdint>

namespace TavoBasic::UI {

enum class UIType : int32_t {
    HUDUI = 0,
    SceneBack = 1,
    SceneUI = 2,
    WindowUI = 100,
    WarningUI = 200,
    BannerUI = 300,
    LoadingUI = 400,
    DisplayUI = 500,
    TopUI = 600,
};

// Every kind in ascending value order (the order the layers are built in).
inline constexpr std::array<UIType, 9> kAllUITypes = {
    UIType::HUDUI,     UIType::SceneBack, UIType::SceneUI,   UIType::WindowUI, UIType::WarningUI,
    UIType::BannerUI,  UIType::LoadingUI, UIType::DisplayUI, UIType::TopUI,
};

// The member's name ("WindowUI"), which is also its layer object's name.
const char* UITypeName(UIType type);

}  // namespace TavoBasic::UI
