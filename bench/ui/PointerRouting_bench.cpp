// Cost of pointer routing on a busy screen: raycasting a canvas of many panels and buttons, and a
// whole frame with a finger held down (canvas refresh, raycast, drag dispatch).
#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/ui/UI.h"

namespace {

// `panels` full-screen layers of 20 buttons each, like a stack of open panels.
platform::GameObject* BuildScreen(int panels) {
    platform::GameObject* root = platform::GameObject::Create("Canvas");
    root->AddComponent<platform::Canvas>();
    root->AddComponent<platform::CanvasScaler>();
    root->AddComponent<platform::GraphicRaycaster>();
    for (int p = 0; p < panels; ++p) {
        platform::GameObject* panel = platform::GameObject::Create("panel");
        auto* prt = platform::RectTransform::Ensure(*panel);
        panel->transform().SetParent(&root->transform(), false);
        // Anchors in opposite corners with a zero size delta stretch the panel over its whole
        // parent, whatever size the canvas has.
        prt->SetAnchorMin({0, 0});
        prt->SetAnchorMax({1, 1});
        prt->SetSizeDelta({0, 0});
        for (int b = 0; b < 20; ++b) {
            platform::GameObject* button = platform::GameObject::Create("button");
            auto* rt = platform::RectTransform::Ensure(*button);
            button->transform().SetParent(&panel->transform(), false);
            rt->SetSizeDelta({200, 80});
            // Five rows of four, centred on the panel. Button 6 is in column 2 and row 1, so it
            // sits at x = 125, y = -150. Steps of 250 and 150 leave gaps between buttons of 200 by
            // 80.
            rt->SetAnchoredPosition({static_cast<float>((b % 4) * 250 - 375), static_cast<float>((b / 4) * 150 - 300)});
            button->AddComponent<platform::Image>();
            button->AddComponent<platform::Button>();
            platform::GameObject* label = platform::GameObject::Create("label");
            platform::RectTransform::Ensure(*label);
            label->transform().SetParent(&button->transform(), false);
            // The label lies over its button, so it is taken out of raycasting and the button's
            // image receives the hit.
            label->AddComponent<platform::Text>()->raycastTarget = false;
        }
    }
    return root;
}

void BM_RaycastAll(benchmark::State& state) {
    platform::Engine engine;
    BuildScreen(static_cast<int>(state.range(0)));
    platform::PointerEventData data;
    data.position = {540, 960};
    // Kept outside the loop, so the passes share one vector.
    std::vector<platform::RaycastResult> results;
    for (auto _ : state) {
        platform::EventSystem::current().RaycastAll(data, results);
        benchmark::DoNotOptimize(results.data());
    }
    // Each of a panel's 20 buttons has an image and a text, hence 40 graphics a panel and 200 for
    // five. The labels are counted although they are not raycast targets.
    state.counters["graphics"] = static_cast<double>(state.range(0) * 40);
}
BENCHMARK(BM_RaycastAll)->Arg(1)->Arg(5)->Arg(20);

void BM_FrameWithHeldFinger(benchmark::State& state) {
    platform::Engine engine;
    BuildScreen(static_cast<int>(state.range(0)));
    auto finger = std::make_shared<platform::ScriptedPointer>();
    platform::Input::AddSource(finger);
    platform::EventSystem::Install();
    // Scripted before the loop and played as the engine steps. No release follows, so the script
    // itself never lifts the finger.
    finger->Press({540, 960}).MoveTo({700, 1200}, 10.0f);
    for (auto _ : state) engine.Step();
}
BENCHMARK(BM_FrameWithHeldFinger)->Arg(1)->Arg(5)->Arg(20);

}  // namespace
