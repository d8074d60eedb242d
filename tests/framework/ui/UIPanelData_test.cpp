// The name-keyed widget binders.
#include <gtest/gtest.h>

#include "framework/ui/UIBaseBTList.h"
#include "UITestRoot.h"

using namespace TavoBasic::UI;
using namespace uitest;
using platform::GameObject;

// Builds small panels under a UIMgr, binds their widgets and presses them with simulated finger
// input, so that a click travels through the engine to the button and on to the binder's OnClick.
// Each binding test creates its widgets first, then the binder, and assigns OnClick last. The
// remaining tests cover the panel itself: closing it and giving it a canvas for its own sorting.
class UIPanelDataTest : public UIRootTest {};

TEST_F(UIPanelDataTest, BindsByNameFirstWinsAndEveryButtonClicks) {
    UIMgr ui(&loader);
    GameObject* panel = MakeUI("panel", ui.GetUIParent(UIType::WindowUI), {1080, 1920});
    GameObject* first = AddButton(panel, "Dup", {0, 300});
    GameObject* second = AddButton(panel, "Dup", {0, -300});
    GameObject* hidden = AddButton(panel, "Hidden", {0, 0});
    hidden->SetActive(false);
    MakeUI("Game_Gold", &panel->transform(), {100, 50})->AddComponent<platform::Text>();
    MakeUI("TakeSlider", &panel->transform(), {100, 50})->AddComponent<platform::Slider>();

    UIPanelData data(panel->transform());
    // Three buttons share two names and the first "Dup" keeps the entry, so the map holds "Dup"
    // and "Hidden": size 2.
    EXPECT_EQ(data.Buttons.size(), 2u);
    EXPECT_EQ(&data.Buttons.at("Dup")->gameObject(), first);
    // An inactive button is bound as well.
    EXPECT_TRUE(data.Buttons.count("Hidden"));
    EXPECT_TRUE(data.Texts.count("Game_Gold"));
    EXPECT_TRUE(data.Sliders.count("TakeSlider"));

    // OnClick is set after binding and read at click time.
    std::vector<std::pair<GameObject*, std::string>> clicks;
    data.OnClick = [&](GameObject* o, const std::string& name) { clicks.emplace_back(o, name); };
    ASSERT_TRUE(platform::UIFinger::ClickAndRun(engine, "Dup"));
    // A click by name reaches the first "Dup", so the second is pressed by position: the panel's
    // centre (540, 960) moved by its y of -300 gives (540, 660).
    platform::UIFinger::ClickAt({540, 960 - 300});
    for (int i = 0; i < 4; ++i) engine.Step();
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].first, first);
    // The second button has no map entry, yet its listener reports its own object under the shared
    // name.
    EXPECT_EQ(clicks[1].first, second);
    EXPECT_EQ(clicks[1].second, "Dup");
}

TEST_F(UIPanelDataTest, ListenersFallSilentOnceTheBinderIsGone) {
    UIMgr ui(&loader);
    GameObject* panel = MakeUI("panel", ui.GetUIParent(UIType::WindowUI), {1080, 1920});
    AddButton(panel, "OK", {0, 0});
    int clicks = 0;
    {
        // Held by pointer inside a block, so the binder dies while the panel and its button live
        // on.
        auto data = std::make_unique<UIPanelData>(panel->transform());
        data->OnClick = [&](GameObject*, const std::string&) { ++clicks; };
        ASSERT_TRUE(platform::UIFinger::ClickAndRun(engine, "OK"));
        EXPECT_EQ(clicks, 1);
    }
    ASSERT_TRUE(platform::UIFinger::ClickAndRun(engine, "OK"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UIPanelDataTest, ButtonListNamesAndClicks) {
    UIMgr ui(&loader);
    GameObject* panel = MakeUI("panel", ui.GetUIParent(UIType::WindowUI), {1080, 1920});
    panel->SetActive(false);
    GameObject* a = AddButton(panel, "A", {0, 300});
    AddButton(panel, "A", {0, 0});
    AddButton(panel, "B", {0, -300});
    auto* list = panel->AddComponent<UIBaseBTList>();
    panel->SetActive(true);
    // The list keeps both buttons named "A", unlike the map above with its one entry per name;
    // looking up "A" still gives the first.
    EXPECT_EQ(list->Buttons.size(), 3u);
    EXPECT_TRUE(list->ContainsKey("B"));
    EXPECT_FALSE(list->ContainsKey("C"));
    EXPECT_EQ(&(*list)["A"]->gameObject(), a);
    // An unknown name gives a null pointer, so a caller must test the result.
    EXPECT_EQ((*list)["C"], nullptr);
    std::vector<std::string> names;
    list->OnClick = [&](GameObject*, const std::string& n) { names.push_back(n); };
    ASSERT_TRUE(platform::UIFinger::ClickAndRun(engine, "B"));
    EXPECT_EQ(names, (std::vector<std::string>{"B"}));
}

TEST_F(UIPanelDataTest, PanelCloseRunsOnCloseCallOnce) {
    UIMgr ui(&loader);
    TestPanel* panel = ui.CreateUIByPath<TestPanel>(kPanelPath);
    int calls = 0;
    panel->OnCloseCall = [&] { ++calls; };
    panel->Close();
    // Closing a closed panel must change nothing: neither the callback nor OnClose runs again.
    panel->Close();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(panel->closes, 1);
    EXPECT_TRUE(ui.opening().empty());
}

TEST_F(UIPanelDataTest, SetChangeDepthGivesADeeperPanelItsOwnSorting) {
    struct Deep : UIBase {
        int32_t UIDepth() const override { return 150; }
    };
    GameObject* plain = MakeUI("plain", nullptr, {10, 10});
    auto* base = plain->AddComponent<UIBase>();
    base->SetChangeDepth();
    EXPECT_EQ(plain->GetComponent<platform::Canvas>(), nullptr);  // depth equals its kind: nothing

    GameObject* deep = MakeUI("deep", nullptr, {10, 10});
    auto* panel = deep->AddComponent<Deep>();
    panel->SetChangeDepth();
    auto* canvas = deep->GetComponent<platform::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_TRUE(canvas->overrideSorting());
    EXPECT_EQ(canvas->sortingOrder(), 150);
    EXPECT_NE(deep->GetComponent<platform::GraphicRaycaster>(), nullptr);
    // A second call must reuse the canvas already on the object.
    panel->SetChangeDepth();
    EXPECT_EQ(deep->GetComponents<platform::Canvas>().size(), 1u);
}
