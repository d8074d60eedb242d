// The step panels: the injection panel's dose gauge, text and events, and the finger markers of
// the tattoo, wrinkle and eye-bag panels.
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "framework/ui/UIPanelData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameDefine.h"
#include "game/core/InjectionModeData.h"
#include "game/ui/UIGameInjection.h"
#include "game/ui/UIGame_EyeBag.h"
#include "game/ui/UIGame_Tattoo.h"
#include "game/ui/UIGame_Wrinkle.h"
#include "platform/camera/Camera.h"

using paneltest::PanelTest;
using platform::GameObject;

namespace {

// The mode is shared with the flow, and the panel reads that same object, so a test changes what
// the panel sees by writing to the mode's fields.
class UIGameInjectionTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        mode = std::make_shared<InjectionModeData>();
        mode->dosePer = 1.0f / 3.0f;
        mode->expectValue = 2.0f / 3.0f;
        // Set before the panel opens, because the two gauge markers take their first heights from
        // it.
        GameStateMgr::Instance()->GameModeData = mode;
        panel = Open<UIGameInjection>(GameDefine::UIGame_Injection);
        engine.Step();
    }
    // Under the gauge, which starts hidden: reached through the panel's binder.
    static std::string DoseText() {
        // Goes through Main and not the fixture's pointer, so it also reads a panel that a test
        // opens later in place of the first one.
        return UIGameInjection::Main()->UIPanelData->Texts.at("DoseText")->text();
    }
    float Height(const platform::Ref<GameObject>& marker) { return marker->transform().localPosition().y; }

    std::shared_ptr<InjectionModeData> mode;
    UIGameInjection* panel = nullptr;
};

TEST_F(UIGameInjectionTest, StartsWithTheHintsAndTheGaugeHiddenAndTheMarkersOnTheModesValues) {
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(UIGameInjection::Main(), panel);
    for (const auto* hint : {&panel->Hand_Long, &panel->Hand_Scanner, &panel->Hand_Needle})
        EXPECT_FALSE((*hint)->activeSelf());
    EXPECT_FALSE(panel->takeView->activeSelf());
    EXPECT_FALSE(panel->rayImage->activeSelf());
    EXPECT_EQ(panel->Data(), mode.get());
    // A third of the 434-unit travel, offset by -219, is about -74.33. The expected value at two
    // thirds comes to about 70.33.
    EXPECT_NEAR(Height(panel->lv), 434.0f / 3.0f - 219.0f, 1e-3f);
    EXPECT_NEAR(Height(panel->hong), 434.0f * 2.0f / 3.0f - 219.0f, 1e-3f);
}

TEST_F(UIGameInjectionTest, TheGaugeMapsZeroToMinusTwoNineteenAndOneToTwoFifteen) {
    platform::Slider* slider = panel->UIPanelData->Sliders.at("TakeSlider").Get();
    // Height is value * 434 - 219, so 0.5 gives 217 - 219 = -2. The slider must take the plain
    // value and not the height.
    const struct { float value, height; } cases[] = {{0.0f, -219.0f}, {0.5f, -2.0f}, {1.0f, 215.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        panel->SetDoseValue(c.value);
        EXPECT_FLOAT_EQ(Height(panel->lv), c.height);
        EXPECT_FLOAT_EQ(slider->value(), c.value);
    }
}

TEST_F(UIGameInjectionTest, DoseTextHasTwoDecimalsAndTheUnit) {
    const struct {
        float dose;
        const char* text;
    } cases[] = {
        {0.0f, "0.00CC"}, {0.5f, "0.50CC"}, {2.0f, "2.00CC"}, {1.0f / 3.0f, "0.33CC"}, {0.996f, "1.00CC"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dose);
        mode->dose = c.dose;
        // The argument moves the gauge only. It is the same in every case, so the changing text
        // can come only from the mode's dose. 0.996 shows that the text is rounded and not cut
        // off.
        panel->SetDoseValue(mode->dosePer);
        EXPECT_EQ(DoseText(), c.text);
    }
    // The take's updates show the mode's current dose.
    mode->dose = 1.25f;
    mode->dosePer = 0.75f;
    // SetDoseValue is not called here: the event alone has to refresh both text and marker, which
    // moves to 325.5 - 219 = 106.5.
    EventManager::PostEvent(EventKey::UpdateTake);
    EXPECT_EQ(DoseText(), "1.25CC");
    EXPECT_FLOAT_EQ(Height(panel->lv), 0.75f * 434.0f - 219.0f);
}

TEST_F(UIGameInjectionTest, TheGaugeShowsInTheTakeAndHidesAtGameOver) {
    // The rows run on one panel in order. EndTake keeps the gauge visible, so the last row proves
    // that GameOver hides it. The state is written before each post because the listener reads it
    // during the call.
    const struct {
        InjectionModeData::EGameState state;
        const char* event;
        bool shown;
    } steps[] = {
        {InjectionModeData::EGameState::InjectionArea, EventKey::InjectionStateUpdate, false},
        {InjectionModeData::EGameState::Take, EventKey::InjectionStateUpdate, true},
        {InjectionModeData::EGameState::Take, EventKey::EndTake, true},
        {InjectionModeData::EGameState::Done, EventKey::GameOver, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.event);
        mode->GameState = s.state;
        EventManager::PostEvent(s.event);
        EXPECT_EQ(panel->takeView->activeSelf(), s.shown);
    }
}

TEST_F(UIGameInjectionTest, ItStopsListeningAndLetsGoOfMainWhenItCloses) {
    const char* keys[] = {EventKey::GameOver,
                          EventKey::StartTake,
                          EventKey::UpdateTake,
                          EventKey::EndTake,
                          EventKey::InjectionStateUpdate,
                          EventKey::ProjectorDone};
    std::vector<size_t> open;
    for (const char* key : keys) open.push_back(EventManager::ListenerCount(key));
    panel->Close();
    engine.Step();
    // Main has to be null after the close, so callers that go through it cannot reach a destroyed
    // panel.
    EXPECT_EQ(UIGameInjection::Main(), nullptr);
    for (size_t i = 0; i < std::size(keys); ++i)
        EXPECT_EQ(EventManager::ListenerCount(keys[i]) + 1, open[i]) << keys[i];
}

TEST_F(UIGameInjectionTest, WithoutAnInjectionModeThePanelOpensAndShowsNothing) {
    // The fixture's panel is closed and a frame run first, so that Main refers to the new panel
    // when the text is read through it.
    panel->Close();
    engine.Step();
    GameStateMgr::Instance()->GameModeData = nullptr;
    UIGameInjection* bare = Open<UIGameInjection>(GameDefine::UIGame_Injection);
    engine.Step();
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->Data(), nullptr);
    // With no mode there is no dose to show, so neither the direct call nor the event may change
    // the text from its zero default.
    bare->SetDoseValue(0.5f);
    EventManager::PostEvent(EventKey::UpdateTake);
    EXPECT_EQ(DoseText(), "0.00CC");
}

// The three panels that place a marker from a screen point (the injection, tattoo and wrinkle).
struct MarkerCase {
    // The panels are reached through functions because their Main pointers are null while the
    // table is being built. Each lookup happens when the function is called, after the panel has
    // been created.
    const char* path;
    std::function<void(glm::vec2)> update;
    std::function<void(bool)> active;
    std::function<GameObject*()> marker;
};

class UIGameMarkerTest : public PanelTest {};

TEST_F(UIGameMarkerTest, MarkersFollowTheScreenPointAndShowOnlyWhenAsked) {
    GameStateMgr::Instance()->GameModeData = std::make_shared<InjectionModeData>();
    const MarkerCase cases[] = {
        {GameDefine::UIGame_Injection, [](glm::vec2 p) { UIGameInjection::Main()->UpdateRayPos(p); },
         [](bool a) { UIGameInjection::Main()->RayActive(a); },
         [] { return UIGameInjection::Main()->rayImage.Get(); }},
        {GameDefine::UIGame_Tattoo, [](glm::vec2 p) { UIGame_Tattoo::Main()->UpdateRayPos(p); },
         [](bool a) { UIGame_Tattoo::Main()->RayActive(a); },
         [] { return UIGame_Tattoo::Main()->rayImage.Get(); }},
        {GameDefine::UIGame_Wrinkle, [](glm::vec2 p) { UIGame_Wrinkle::Main()->UpdateRayPos(p); },
         [](bool a) { UIGame_Wrinkle::Main()->RayActive(a); },
         [] { return UIGame_Wrinkle::Main()->rayImage.Get(); }},
    };
    for (const MarkerCase& c : cases) {
        SCOPED_TRACE(c.path);
        platform::GameObject* object = UI().CreateUIByPath(c.path);
        ASSERT_NE(object, nullptr);
        engine.Step();
        GameObject* marker = c.marker();
        ASSERT_NE(marker, nullptr);
        EXPECT_FALSE(marker->activeSelf());
        c.active(true);
        EXPECT_TRUE(marker->activeSelf());
        // The panel fills the 1080 x 1920 screen with its pivot in the middle.
        c.update({100.0f, 200.0f});
        // Local positions count from the centre: 100 - 540 = -440 and 200 - 960 = -760. Reading
        // the screen point back on the next line checks the reverse conversion.
        EXPECT_EQ(glm::vec2(marker->transform().localPosition()), glm::vec2(-440.0f, -760.0f));
        EXPECT_EQ(platform::UIFinger::ScreenPointOf(*marker).value(), glm::vec2(100.0f, 200.0f));
        c.active(false);
        c.update({540.0f, 960.0f});
        EXPECT_FALSE(marker->activeSelf());  // moving does not show it
        EXPECT_EQ(glm::vec2(marker->transform().localPosition()), glm::vec2(0.0f));
        // Each panel is closed before the next opens, so a case starts with no other panel on
        // screen and the checks after the loop can expect null Main pointers.
        UI().CloseAll();
        engine.Step();
    }
    EXPECT_EQ(UIGame_Tattoo::Main(), nullptr);
    EXPECT_EQ(UIGame_Wrinkle::Main(), nullptr);
}

class UIGameEyeBagTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        panel = Open<UIGame_EyeBag>(GameDefine::UIGame_EyeBag);
        engine.Step();
        camera = platform::Camera::main();
    }
    UIGame_EyeBag* panel = nullptr;
    platform::Camera* camera = nullptr;
};

TEST_F(UIGameEyeBagTest, TheMarkerSitsOnTheUIPlaneWhereTheCameraSeesTheTool) {
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(UIGame_EyeBag::Main(), panel);
    // The points differ in x, y and depth, so a marker that ignored the distance from the camera
    // would miss at least one of them.
    const glm::vec3 points[] = {{0.0f, 1.5f, -4.0f}, {0.08f, 1.63f, -2.78f}, {-0.3f, 1.2f, -3.0f}};
    for (const glm::vec3& w : points) {
        SCOPED_TRACE(w.x);
        panel->UpdateRayPos(w);
        // The conversion to two components drops the depth that WorldToScreenPoint returns in z.
        const glm::vec2 expected(camera->WorldToScreenPoint(w));
        const glm::vec2 shown = platform::UIFinger::ScreenPointOf(*panel->rayImage).value();
        EXPECT_NEAR(shown.x, expected.x, 0.01f);
        EXPECT_NEAR(shown.y, expected.y, 0.01f);
        // On the panel's plane.
        EXPECT_NEAR(panel->rayImage->transform().localPosition().z, 0.0f, 1e-3f);
    }
    panel->RayActive(true);
    EXPECT_TRUE(panel->rayImage->activeSelf());
}

TEST_F(UIGameEyeBagTest, EyeMarkersTakeTheLocalPointsOfTheEyes) {
    const glm::vec3 left(0.05f, 1.64f, -2.8f), right(0.11f, 1.64f, -2.8f);
    panel->UpdateEyePos(left, right);
    for (const auto& [eye, world] : {std::pair{panel->leftEye, left}, std::pair{panel->rightEye, right}}) {
        const glm::vec2 screen(camera->WorldToScreenPoint(world));
        // The anchored position counts from the middle of the 1080 x 1920 screen, so half of each
        // side is subtracted from the projected point.
        EXPECT_NEAR(eye->anchoredPosition().x, screen.x - 540.0f, 0.01f);
        EXPECT_NEAR(eye->anchoredPosition().y, screen.y - 960.0f, 0.01f);
    }
}

}  // namespace
