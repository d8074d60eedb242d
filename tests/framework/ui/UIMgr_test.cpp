// The panel manager: layers, opening with and without onlyOne, reuse of hidden panels, closing,
// asynchronous opens sharing one load, the wide-screen rule, and a click from the pointer to a
// panel's handler.
#include <gtest/gtest.h>

#include "framework/ui/UIFade.h"
#include "logging/XDebug.h"
#include "platform/camera/Camera.h"
#include "platform/log/Log.h"
#include "platform/tween/Tweens.h"
#include "UITestRoot.h"

using namespace TavoBasic::UI;
using namespace uitest;
using platform::GameObject;

// Opens, hides, closes and reloads panels through a UIMgr and checks which instance comes back, on
// which layer and under which identifier. Each test builds its own UIMgr on the fixture's loader
// and root, so identifiers start again at 1. Closing calls the panel's handler at once, but
// destruction and the release of the loaded resource wait for the end of the frame, so tests step
// the engine before checking them. Asynchronous opens likewise need steps before their callbacks
// arrive, unless the panel is already open.
class UIMgrTest : public UIRootTest {};

TEST_F(UIMgrTest, LayersStackUnderMainByKind) {
    UIMgr ui(&loader);
    struct Case {
        UIType type;
        float z;
        bool ownCanvas;
        int sorting;
    };
    // Each layer lies 100 units nearer than the one before it, from 200 down to -600. The two
    // rearmost have no canvas of their own; for the others the sorting order is the negated z, so
    // WindowUI at -100 sorts at 100.
    const Case cases[] = {
        {UIType::HUDUI, 200, false, 0},      {UIType::SceneBack, 100, false, 0}, {UIType::SceneUI, 0, true, 0},
        {UIType::WindowUI, -100, true, 100}, {UIType::WarningUI, -200, true, 200}, {UIType::BannerUI, -300, true, 300},
        {UIType::LoadingUI, -400, true, 400}, {UIType::DisplayUI, -500, true, 500}, {UIType::TopUI, -600, true, 600},
    };
    platform::Transform* main = rootObject->transform().Find("Main");
    ASSERT_NE(main, nullptr);
    // Exactly one child per kind in the table.
    ASSERT_EQ(main->childCount(), 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(UITypeName(c.type));
        platform::Transform* layer = ui.GetUIParent(c.type);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->parent(), main);
        EXPECT_EQ(layer->gameObject().name(), UITypeName(c.type));
        EXPECT_EQ(layer->gameObject().layer(), 5);
        auto* rt = platform::RectTransform::Of(layer->gameObject());
        EXPECT_EQ(rt->anchoredPosition3D(), glm::vec3(0, 0, c.z));
        EXPECT_FLOAT_EQ(rt->rect().width, 1080);
        auto* canvas = layer->gameObject().GetComponent<platform::Canvas>();
        EXPECT_EQ(canvas != nullptr, c.ownCanvas);
        // The raycaster goes together with the canvas: a layer has both or neither.
        EXPECT_EQ(layer->gameObject().GetComponent<platform::GraphicRaycaster>() != nullptr, c.ownCanvas);
        if (canvas) {
            EXPECT_TRUE(canvas->overrideSorting());
            EXPECT_EQ(canvas->sortingOrder(), c.sorting);
        }
    }
    // A value with no layer behind it gives null instead of some default layer.
    EXPECT_EQ(ui.GetUIParent(static_cast<UIType>(7)), nullptr);
}

TEST_F(UIMgrTest, OnlyOneReturnsTheOpenPanelWithoutANewIdentifier) {
    UIMgr ui(&loader);
    GameObject* first = ui.CreateUIByPath(kPanelPath);
    ASSERT_NE(first, nullptr);
    UIBase* base = first->GetComponent<UIBase>();
    EXPECT_EQ(base->GUID, 1);
    EXPECT_EQ(base->UIPath, kPanelPath);
    EXPECT_EQ(base->mgr, &ui);
    EXPECT_EQ(first->transform().parent(), ui.GetUIParent(UIType::WindowUI));

    // Switching the object off directly does not close the panel: the manager still counts it as
    // open, and the next open request switches it on again.
    first->SetActive(false);
    GameObject* again = ui.CreateUIByPath(kPanelPath, true);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(first->activeSelf());
    EXPECT_EQ(base->GUID, 1);
    EXPECT_EQ(ui.opening().size(), 1u);

    // With onlyOne false a second instance is made even though one is open, and it takes the next
    // identifier.
    GameObject* second = ui.CreateUIByPath(kPanelPath, false);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetComponent<UIBase>()->GUID, 2);
    EXPECT_EQ(ui.GetUIListByPath(kPanelPath).size(), 2u);
    EXPECT_EQ(ui.GetUIByPath(kPanelPath), base);  // the first opened
    // Without the flag the typed call also returns the panel that is already open.
    EXPECT_EQ(ui.CreateUIByPath<TestPanel>(kPanelPath), Panel(first));
    EXPECT_EQ(ui.CreateUIByPath<ReusablePanel>(kPanelPath), nullptr);  // open, but not that class
}

TEST_F(UIMgrTest, CloseAllThenOpenMakesANewInstanceInTheSameFrame) {
    UIMgr ui(&loader);
    GameObject* first = ui.CreateUIByPath(kPanelPath);
    // The reference turns empty once the object is destroyed, so it can be tested afterwards where
    // the raw pointer could not be used.
    platform::Ref<GameObject> firstRef(first);
    TestPanel* firstPanel = Panel(first);
    ui.CloseAll();
    EXPECT_TRUE(ui.opening().empty());
    // The panel is still alive here, since its destruction waits for the frame's end, so its
    // counter can be read.
    EXPECT_EQ(firstPanel->closes, 1);
    EXPECT_TRUE(firstRef);  // destroyed only at the end of the frame
    GameObject* fresh = ui.CreateUIByPath(kPanelPath);
    // The closed panel still exists at this moment but is no longer listed as open, so it must not
    // be handed out again.
    EXPECT_NE(fresh, first);
    engine.Step();
    EXPECT_FALSE(firstRef);
    EXPECT_EQ(ui.GetUIByPath(kPanelPath)->gameObject().name(), fresh->name());
}

TEST_F(UIMgrTest, HiddenPanelsAreReusedLastClosedFirstWithNewIdentifiers) {
    UIMgr ui(&loader);
    GameObject* a = ui.CreateUIByPath(kReusablePath, false);
    GameObject* b = ui.CreateUIByPath(kReusablePath, false);
    int64_t guidA = a->GetComponent<UIBase>()->GUID;
    ui.Close(guidA);
    // a is closed before b, so b is the last one hidden and will be the first one reused.
    ui.Close(b->GetComponent<UIBase>()->GUID);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_FALSE(b->activeSelf());
    EXPECT_EQ(ui.HiddenCount(kReusablePath), 2u);
    engine.Step();

    GameObject* reused = ui.CreateUIByPath(kReusablePath);
    EXPECT_EQ(reused, b);
    EXPECT_TRUE(b->activeSelf());
    // Identifiers are not reused with the object: b was opened as 2 and comes back as 3, so an old
    // identifier no longer names it.
    EXPECT_EQ(b->GetComponent<UIBase>()->GUID, 3);
    EXPECT_EQ(ui.HiddenCount(kReusablePath), 1u);

    // A forced close destroys even a reusable panel; a second close of it is a no-op.
    int64_t guidB = b->GetComponent<UIBase>()->GUID;
    platform::Ref<GameObject> bRef(b);
    TestPanel* bPanel = Panel(b);
    // The second argument forces destruction, which keeps the panel out of the hidden ones.
    ui.Close(guidB, true);
    ui.Close(guidB, true);
    EXPECT_EQ(bPanel->closes, 2);  // once per close: the hide, then the forced one
    engine.Step();
    EXPECT_FALSE(bRef);
    // Only a is left among the hidden panels, so it is revived now.
    EXPECT_EQ(ui.CreateUIByPath(kReusablePath), a);
}

TEST_F(UIMgrTest, HiddenPanelDestroyedElsewhereIsNotRevived) {
    UIMgr ui(&loader);
    GameObject* a = ui.CreateUIByPath(kReusablePath);
    ui.Close(a->GetComponent<UIBase>()->GUID);
    // The panel is destroyed without telling the manager, which had it down as hidden and ready
    // for reuse.
    GameObject::Destroy(a);
    engine.Step();
    GameObject* next = ui.CreateUIByPath(kReusablePath);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->activeInHierarchy());
    // The dead entry is gone from the hidden ones, and the panel returned is a new one.
    EXPECT_EQ(ui.HiddenCount(kReusablePath), 0u);
}

TEST_F(UIMgrTest, MissingResourcesAndPanelsWithoutABase) {
    UIMgr ui(&loader);
    EXPECT_EQ(ui.CreateUIByPath("Assets/Resources/UI/Nothing.prefab"), nullptr);
    EXPECT_EQ(ui.CreateUIByPath<TestPanel>("Assets/Resources/UI/Nothing.prefab"), nullptr);
    EXPECT_TRUE(ui.opening().empty());
    // A failed open must not leave a loader handle behind.
    EXPECT_EQ(loader.LiveHandles(), 0u);

    GameObject* plain = ui.CreateUIByPath(kPlainPath);
    ASSERT_NE(plain, nullptr);
    UIBase* base = plain->GetComponent<UIBase>();
    // The resource has no UIBase, so the manager adds one; its kind is WindowUI, which decides the
    // layer.
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->UIType(), UIType::WindowUI);
    auto* rt = platform::RectTransform::Of(*plain);
    EXPECT_EQ(plain->transform().parent(), ui.GetUIParent(UIType::WindowUI));
    // Both offsets at zero mean that the panel fits its anchors exactly.
    EXPECT_EQ(rt->offsetMin(), glm::vec2(0, 0));
    EXPECT_EQ(rt->offsetMax(), glm::vec2(0, 0));
    EXPECT_EQ(rt->anchoredPosition3D(), glm::vec3(0));

    // The loaded resource is released with the panel.
    EXPECT_EQ(loader.LiveHandles(), 1u);
    ui.CloseAll();
    // The handle goes with the destroyed object, so it is released only after this step.
    engine.Step();
    EXPECT_EQ(loader.LiveHandles(), 0u);
    ui.Close(12345);  // unknown: nothing happens
}

TEST_F(UIMgrTest, TwoAsynchronousOpensShareOneLoad) {
    UIMgr ui(&loader);
    std::vector<GameObject*> got;
    // A non-null marker that is never dereferenced; it tells a callback that passed null from one
    // that did not run.
    TestPanel* typed = reinterpret_cast<TestPanel*>(1);
    ui.CreateUIByPathAsync(kPanelPath, [&](GameObject* o) { got.push_back(o); }, true);
    // This request asks for an instance of its own, but it joins the load already under way and
    // receives the same panel as the first.
    ui.CreateUIByPathAsync<TestPanel>(kPanelPath, [&](TestPanel* p) { typed = p; }, false);
    EXPECT_TRUE(ui.IsLoading(kPanelPath));
    EXPECT_TRUE(got.empty());
    // The loop is limited to five frames, so a load that never ends fails the test instead of
    // hanging it.
    for (int i = 0; i < 5 && ui.IsLoading(kPanelPath); ++i) engine.Step();
    EXPECT_FALSE(ui.IsLoading(kPanelPath));
    ASSERT_EQ(got.size(), 1u);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(typed, Panel(got[0]));
    EXPECT_EQ(ui.opening().size(), 1u);

    // Open already: the callback runs at once with it.
    GameObject* now = nullptr;
    // No engine step follows, so the result has to be set before the call returns.
    ui.CreateUIByPathAsync(kPanelPath, [&](GameObject* o) { now = o; });
    EXPECT_EQ(now, got[0]);
}

TEST_F(UIMgrTest, AsynchronousOpenOfAMissingResourceCallsBackWithNothing) {
    UIMgr ui(&loader);
    int calls = 0;
    // Starts as a non-null marker, so a null afterwards must have come from the callback.
    GameObject* got = reinterpret_cast<GameObject*>(1);
    ui.CreateUIByPathAsync("UI/Missing", [&](GameObject* o) {
        ++calls;
        got = o;
    });
    // All five frames run whatever happens, so a second callback would show up in the count.
    for (int i = 0; i < 5; ++i) engine.Step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(ui.IsLoading("UI/Missing"));
    EXPECT_TRUE(ui.opening().empty());
}

TEST(UIMgrScreenTest, WiderThanSixteenByNineMatchesHeight) {
    struct Case {
        int w, h;
        float expectedMatch;
    };
    // 1920x1080 is exactly 16:9 and does not count as wider, while one more pixel of width tips it
    // over. A portrait screen keeps the scene's setting too.
    const Case cases[] = {{1921, 1080, 1.0f}, {1920, 1080, 0.25f}, {1080, 1920, 0.25f}, {2400, 1080, 1.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        // The screen size is passed when the engine is built, so each case needs its own engine
        // and scene.
        platform::Engine engine(platform::EngineOptions{true, c.w, c.h});
        GameObject* root = GameObject::Create("Canvas");
        root->AddComponent<platform::Canvas>();
        auto* scaler = root->AddComponent<platform::CanvasScaler>();
        scaler->matchWidthOrHeight = 0.25f;  // the scene's own setting
        platform::AssetLoader loader("salon");
        UIMgr ui(&loader);
        // Read straight after construction: the manager applies the rule in its constructor, so
        // the scaler must be on the root before then.
        EXPECT_FLOAT_EQ(scaler->matchWidthOrHeight, c.expectedMatch);
    }
}

TEST(UIMgrRootTest, MissingRootIsLoggedOnChannelOne) {
    platform::Engine engine;
    std::vector<std::string> errors;
    // The hook writes into the local list, so it has to be removed before that list goes out of
    // scope.
    int hook = platform::Log::AddHook([&](const std::string& m, const std::string&, platform::LogLevel level) {
        if (level == platform::LogLevel::Error) errors.push_back(m);
    });
    // The mask is shared by the whole process and is restored below, so later tests log as before.
    uint32_t mask = TavoBasic::XDebug::Mask();
    TavoBasic::XDebug::SetMask(1);
    platform::AssetLoader loader("salon");
    {
        UIMgr ui(&loader);
        // Inside this block only EXPECT is used: an ASSERT would return early and skip the
        // clean-up that follows.
        EXPECT_EQ(ui.GetUIParent(UIType::WindowUI), nullptr);
        platform::Resources::RegisterTemplate("UI/Loose", [] { return MakeUI("Loose", nullptr, {10, 10}); });
        EXPECT_NE(ui.CreateUIByPath("UI/Loose"), nullptr);  // still managed, just not on a layer
        EXPECT_EQ(ui.opening().size(), 1u);
    }
    TavoBasic::XDebug::SetMask(mask);
    platform::Log::RemoveHook(hook);
    // Drops the template registered above, which would otherwise still be there for later tests.
    platform::Resources::Reset();
    // Stops here if nothing was logged, since the next line reads the first element.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("UIRoot not found"), std::string::npos);
}

TEST_F(UIMgrTest, AClickTravelsFromThePointerToThePanelHandler) {
    UIMgr ui(&loader);
    TestPanel* panel = ui.CreateUIByPath<TestPanel>(kPanelPath);
    ASSERT_NE(panel, nullptr);
    engine.Step();  // Start builds the binder
    ASSERT_TRUE(platform::UIFinger::ClickAndRun(engine, "Start"));
    EXPECT_EQ(panel->clicks, (std::vector<std::string>{"Start"}));

    // A window panel covering a scene panel takes the touch: the scene panel's button stays unclicked.
    TestPanel* scene = ui.CreateUIByPath<TestPanel>(kScenePath);
    engine.Step();
    // The scene panel sits on a layer behind the window layer, so whatever the window panel covers
    // is hit first.
    EXPECT_EQ(scene->gameObject().transform().parent(), ui.GetUIParent(UIType::SceneUI));
    GameObject* cover = MakeUI("cover", &panel->transform(), {1080, 600});
    // The image is fully transparent, yet it still takes touches: alpha plays no part in the hit
    // test.
    cover->AddComponent<platform::Image>()->SetColor({0, 0, 0, 0});
    ASSERT_TRUE(platform::UIFinger::ClickAndRun(engine, "Under"));
    EXPECT_TRUE(scene->clicks.empty());
    // Only the cover goes away; the window panel itself stays open and no longer blocks the
    // button.
    cover->SetActive(false);
    ASSERT_TRUE(platform::UIFinger::ClickAndRun(engine, "Under"));
    EXPECT_EQ(scene->clicks, (std::vector<std::string>{"Under"}));
}

TEST_F(UIMgrTest, OpeningAnimationsUseTheirDefaultTimes) {
    UIMgr ui(&loader);
    TestPanel* panel = ui.CreateUIByPath<TestPanel>(kPanelPath);
    platform::Tween scale = panel->PlayScaleAnim(panel->transform());
    // The starting scale is applied by the call itself, before any frame.
    EXPECT_EQ(panel->transform().localScale(), glm::vec3(0.75f));
    EXPECT_FLOAT_EQ(scale.Duration(), 0.25f);
    auto* group = panel->gameObject().AddComponent<platform::CanvasGroup>();
    platform::Tween fade = panel->PlayFadeAnim(*group);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_FLOAT_EQ(fade.Duration(), 0.35f);
    // A time passed in replaces the default of 0.25 s.
    EXPECT_FLOAT_EQ(panel->PlayScaleAnim(panel->transform(), 0.5f).Duration(), 0.5f);
    // A second fade stops the first without completing it.
    platform::Tween again = panel->PlayFadeAnim(*group, 1.0f);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(fade.IsComplete());
    engine.SetTargetFrameRate(10);
    // 12 frames of 0.1 s are 1.2 s, enough for the 1 s fade and for the shorter scaling.
    engine.RunFrames(12);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_NEAR(panel->transform().localScale().x, 1.0f, 1e-5);
}

TEST_F(UIMgrTest, FadeCurtainDipsAndWaitsBeforeFadingOut) {
    platform::Resources::RegisterTemplate("UI/TestFade", [] {
        GameObject* root = MakeUI("UIFade", nullptr, {1080, 1920});
        auto* image = MakeUI("image", &root->transform(), {1080, 1920})->AddComponent<platform::Image>();
        // The image reference is set inside the template, so the curtain has it from the moment it
        // is created.
        root->AddComponent<UIFade>()->image = platform::Ref<platform::Image>(image);
        return root;
    });
    GameObject* camObject = GameObject::Create("Main Camera");
    // The curtain takes its colour from the camera with this tag, which is why red reads 0.2
    // below.
    camObject->SetTag("MainCamera");
    camObject->AddComponent<platform::Camera>()->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1.0f});
    engine.SetTargetFrameRate(10);
    UIMgr ui(&loader);
    UIFade* fade = ui.CreateUIByPath<UIFade>("UI/TestFade");
    ASSERT_NE(fade, nullptr);
    // Opening the panel also makes it available through the static reference.
    EXPECT_EQ(UIFade::main.Get(), fade);
    EXPECT_EQ(fade->gameObject().transform().parent(), ui.GetUIParent(UIType::TopUI));
    platform::Image* image = fade->image.Get();

    int actions = 0;
    double actionTime = -1;
    // A negative fade-in time is treated as zero. Even so the callback does not run inside this
    // call but in the next frame, as the checks before and after the step show.
    fade->DoOneFade(-5.0f, 0.5f, [&] {
        ++actions;
        actionTime = engine.time();
    });
    EXPECT_NEAR(image->color().r, 0.2f, 1e-6);
    EXPECT_FLOAT_EQ(image->color().a, 0.0f);
    // While the curtain is clear it lets touches through to the panels beneath.
    EXPECT_FALSE(image->raycastTarget);
    engine.Step();
    EXPECT_EQ(actions, 1);  // zero fade-in time
    EXPECT_FLOAT_EQ(image->color().a, 1.0f);
    EXPECT_TRUE(image->raycastTarget);
    // Fully shown until 0.3 s after the callback, then clearing over 0.5 s.
    while (engine.time() < actionTime + 0.3 - 1e-9) {
        // 0.3 s is three frames at this rate; the small tolerance in the loop condition keeps
        // floating-point rounding from adding a fourth.
        engine.Step();
        EXPECT_FLOAT_EQ(image->color().a, 1.0f) << "at " << engine.time();
    }
    // 0.2 s into the 0.5 s fade-out the curtain must be partly transparent.
    engine.RunFrames(2);
    EXPECT_LT(image->color().a, 1.0f);
    EXPECT_GT(image->color().a, 0.0f);
    // Five more frames make 0.7 s in all, past the end of the fade-out.
    engine.RunFrames(5);
    EXPECT_FLOAT_EQ(image->color().a, 0.0f);
    // Touches pass again; if this stayed on, the invisible curtain would block every panel below
    // it.
    EXPECT_FALSE(image->raycastTarget);
}
