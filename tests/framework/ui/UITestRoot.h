// A scene with the UI root the panel manager expects ("Canvas" with child "Main"), an asset loader,
// and small panel templates registered by path.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/ui/UIBase.h"
#include "framework/ui/UIMgr.h"
#include "framework/ui/UIPanelData.h"
#include "platform/core/Engine.h"
#include "platform/resources/AssetLoader.h"
#include "platform/resources/Resources.h"
#include "platform/ui/UI.h"

namespace uitest {

// Supplies the fixture, panel classes and widget builders that the UI tests share. SetUp clears
// the resource registry, builds the root and registers a factory under each of these paths; a
// factory builds a new object tree whenever it is called. The panel class binds its widgets when
// Start runs, then logs clicks and closes for tests to read. TearDown empties the registry while
// the engine member is still alive.
inline constexpr const char* kPanelPath = "Assets/Resources/UI/TestPanel.prefab";
inline constexpr const char* kReusablePath = "Assets/Resources/UI/TestReusable.prefab";
inline constexpr const char* kPlainPath = "Assets/Resources/UI/TestPlain.prefab";
inline constexpr const char* kScenePath = "Assets/Resources/UI/TestScenePanel.prefab";

// A panel that binds its widgets by name and records clicks and closes.
class TestPanel : public TavoBasic::UI::UIBase {
public:
    std::unique_ptr<TavoBasic::UI::UIPanelData> panel;
    std::vector<std::string> clicks;
    int closes = 0;

    // Binding waits for Start because the template adds this component before its buttons; binding
    // as the component is added would find none of them.
    void Start() override {
        panel = std::make_unique<TavoBasic::UI::UIPanelData>(transform());
        panel->OnClick = [this](platform::GameObject*, const std::string& name) { clicks.push_back(name); };
    }
    void OnClose() override {
        ++closes;
        UIBase::OnClose();
    }
};

class ReusablePanel : public TestPanel {
public:
    int32_t CloseType() const override { return 1; }
};

// A null parent leaves the object unattached, which is how the templates build their roots.
inline platform::GameObject* MakeUI(const std::string& name, platform::Transform* parent, glm::vec2 size,
                                    glm::vec2 pos = {0, 0}) {
    platform::GameObject* object = platform::GameObject::Create(name);
    platform::RectTransform* rt = platform::RectTransform::Ensure(*object);
    if (parent) object->transform().SetParent(parent, false);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return object;
}

// The box is 200 by 100, so buttons placed 300 apart do not overlap and a click hits just one.
inline platform::GameObject* AddButton(platform::GameObject* panel, const std::string& name, glm::vec2 pos) {
    platform::GameObject* b = MakeUI(name, &panel->transform(), {200, 100}, pos);
    b->AddComponent<platform::Image>();
    b->AddComponent<platform::Button>();
    return b;
}

class UIRootTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Templates registered by an earlier test must not remain when this one starts.
        platform::Resources::Reset();
        MakeRoot();
        platform::Resources::RegisterTemplate(kPanelPath, [] {
            platform::GameObject* root = MakeUI("TestPanel", nullptr, {1080, 1920});
            root->AddComponent<TestPanel>();
            AddButton(root, "Start", {0, -400});
            AddButton(root, "Other", {0, 400});
            return root;
        });
        platform::Resources::RegisterTemplate(kReusablePath, [] {
            platform::GameObject* root = MakeUI("TestReusable", nullptr, {1080, 1920});
            root->AddComponent<ReusablePanel>();
            return root;
        });
        platform::Resources::RegisterTemplate(kPlainPath, [] { return MakeUI("TestPlain", nullptr, {300, 300}); });
        platform::Resources::RegisterTemplate(kScenePath, [] {
            platform::GameObject* root = MakeUI("TestScenePanel", nullptr, {1080, 1920});
            // Set before the tree is returned, so whoever loads the template gets a panel already
            // marked SceneUI.
            root->AddComponent<TestPanel>()->definType = TavoBasic::UI::UIType::SceneUI;
            AddButton(root, "Under", {0, 0});
            return root;
        });
    }
    void TearDown() override { platform::Resources::Reset(); }

    // Called from SetUp and not from a constructor, so an override in a derived fixture is the one
    // that runs.
    virtual void MakeRoot() {
        rootObject = platform::GameObject::Create("Canvas");
        rootObject->AddComponent<platform::Canvas>();
        rootObject->AddComponent<platform::CanvasScaler>();
        rootObject->AddComponent<platform::GraphicRaycaster>();
        platform::GameObject* main = MakeUI("Main", &rootObject->transform(), {0, 0});
        auto* rt = platform::RectTransform::Of(*main);
        // Anchors at opposite corners with a zero size delta stretch Main over its parent: a
        // parent width of 1080 gives 1080 * (1 - 0) + 0 = 1080.
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
    }

    // Null for a null object and for one without a TestPanel.
    TestPanel* Panel(platform::GameObject* object) { return object ? object->GetComponent<TestPanel>() : nullptr; }

    // Declared before the loader, so it is destroyed after it.
    platform::Engine engine;
    platform::GameObject* rootObject = nullptr;
    platform::AssetLoader loader{"salon"};
};

}  // namespace uitest
