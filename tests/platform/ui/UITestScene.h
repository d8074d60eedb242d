// A fresh engine with one overlay canvas (1080x1920 reference, scaler, raycaster) and helpers that
// make UI objects on it.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/UI.h"

namespace uitest {

class UITestScene : public ::testing::Test {
protected:
    void SetUp() override {
        canvasObject = platform::GameObject::Create("Canvas");
        canvas = canvasObject->AddComponent<platform::Canvas>();
        scaler = canvasObject->AddComponent<platform::CanvasScaler>();
        canvasObject->AddComponent<platform::GraphicRaycaster>();
        platform::Canvas::ForceUpdateCanvases();
    }

    // A UI object under `parent` (the canvas when null), centred at `pos` from the parent's centre.
    platform::GameObject* Make(const std::string& name, glm::vec2 size, glm::vec2 pos = {0, 0},
                               platform::GameObject* parent = nullptr) {
        platform::GameObject* object = platform::GameObject::Create(name);
        platform::RectTransform* rt = platform::RectTransform::Ensure(*object);
        object->transform().SetParent(&(parent ? parent : canvasObject)->transform(), false);
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(pos);
        return object;
    }

    platform::Button* MakeButton(const std::string& name, glm::vec2 size, glm::vec2 pos = {0, 0},
                                 platform::GameObject* parent = nullptr) {
        platform::GameObject* object = Make(name, size, pos, parent);
        object->AddComponent<platform::Image>();
        return object->AddComponent<platform::Button>();
    }

    // A canvas nested under the root with its own sorting order (as the panel layers are).
    platform::GameObject* MakeLayer(const std::string& name, int sortingOrder) {
        platform::GameObject* layer = Make(name, {0, 0});
        platform::RectTransform* rt = platform::RectTransform::Of(*layer);
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
        rt->SetAnchoredPosition({0, 0});
        auto* c = layer->AddComponent<platform::Canvas>();
        c->SetOverrideSorting(true);
        c->SetSortingOrder(sortingOrder);
        layer->AddComponent<platform::GraphicRaycaster>();
        return layer;
    }

    // Screen point of an anchored position on the default 1080x1920 overlay canvas.
    static glm::vec2 Screen(glm::vec2 anchored) { return anchored + glm::vec2(540, 960); }

    platform::Engine engine;
    platform::GameObject* canvasObject = nullptr;
    platform::Canvas* canvas = nullptr;
    platform::CanvasScaler* scaler = nullptr;
};

}  // namespace uitest
