// Panel templates with a named widget missing: the panel still opens, a content warning names the
// panel and the widget, and the rest of the panel works.
#include "content/PanelTemplates.h"

#include <gtest/gtest.h>

#include <vector>

#include "PanelTestSupport.h"
#include "game/config/AccountData.h"
#include "game/config/UserData.h"
#include "game/core/GameDefine.h"
#include "game/ui/UIGameEnd.h"
#include "game/ui/UIHall.h"
#include "platform/core/Time.h"
#include "platform/log/Log.h"

using paneltest::PanelTest;
using platform::GameObject;

namespace {

// Collects warnings through a log hook that is added after the game has booted, so `warnings`
// holds nothing from the start-up itself.
class PanelTemplatesTest : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        m_Hook = platform::Log::AddHook(
            [this](const std::string& message, const std::string&, platform::LogLevel level) {
                if (level == platform::LogLevel::Warning) warnings.push_back(message);
            });
    }
    void TearDown() override {
        // The hook's lambda holds `this`, so it has to go before the fixture does; a later log
        // line would otherwise write into a destroyed vector.
        platform::Log::RemoveHook(m_Hook);
        PanelTest::TearDown();
    }
    // Registers `build` under `path` with the object `name` renamed away.
    static void WithoutWidget(const char* path, platform::GameObject* (*build)(), const std::string& name) {
        // The template runs later, when the panel is created, so `build` and `name` are captured
        // by value. Renaming leaves the object and its children in place and makes only the lookup
        // by name fail. If `name` is not in the panel nothing changes, and the test then fails for
        // want of a warning.
        platform::Resources::RegisterTemplate(path, [build, name] {
            GameObject* root = build();
            if (platform::Transform* t = root->transform().FindDeep(name)) t->gameObject().SetName("Renamed");
            return root;
        });
    }
    // Both names have to stand in the same message. The widget is searched for with its quotes, so
    // "AD" does not match inside a longer name.
    bool Warned(const std::string& panel, const std::string& widget) const {
        for (const std::string& w : warnings)
            if (w.find(panel) != std::string::npos && w.find("\"" + widget + "\"") != std::string::npos)
                return true;
        return false;
    }

    std::vector<std::string> warnings;

private:
    int m_Hook = 0;
};

TEST_F(PanelTemplatesTest, AHallWithoutOneCurrencyWarnsAndTheRestWorks) {
    // The boot has already opened a hall from the shipped template. It has to be closed first, as
    // the new template affects only panels created after it is registered.
    UI().CloseAll(true);
    engine.Step();
    WithoutWidget(GameDefine::UIHall, BuildHallPanel, "Game_Star");
    ASSERT_NE(UI().CreateUIByPath(GameDefine::UIHall), nullptr);
    engine.Step();
    EXPECT_TRUE(Warned("UIHall", "Game_Star"));
    // The currency labels that were found still have to follow the account.
    UserData::Instance()->AccountData->UpdateGold(8);
    EXPECT_EQ(engine.Find("Game_Gold")->GetComponent<platform::Text>()->text(), "$8");
    ASSERT_TRUE(Click("OpenMenu"));
    EXPECT_TRUE(engine.Find("Menu")->activeSelf());
    ASSERT_TRUE(Click("Start"));
    EXPECT_EQ(UI().GetUIByPath(GameDefine::UIHall), nullptr);
}

TEST_F(PanelTemplatesTest, PanelsWithoutANamedWidgetStillOpenAndNameWhatIsMissing) {
    struct Case {
        const char* path;
        platform::GameObject* (*build)();
        const char* widget;
        // The name the warning has to give, which is not always that of the template: "music" and
        // "Haptic" are both in the hall's template but are reported under "UISet" and "UIWG".
        const char* panel;
    };
    const Case cases[] = {
        {GameDefine::UIHall, BuildHallPanel, "OpenMenu", "UIHall"},
        {GameDefine::UIHall, BuildHallPanel, "music", "UISet"},
        {GameDefine::UIHall, BuildHallPanel, "Haptic", "UIWG"},
        {GameDefine::UIGame_Injection, BuildInjectionPanel, "TakeSlider", "UIGame_Injection"},
        {GameDefine::UIGame_Injection, BuildInjectionPanel, "DoseText", "UIGame_Injection"},
        {GameDefine::UIGameEnd, BuildEndPanel, "AD", "UIGameEnd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " without " + c.widget);
        UI().CloseAll(true);
        engine.Step();
        // Cleared for each case, so that a warning from an earlier one cannot satisfy this one.
        warnings.clear();
        // Each case starts again from the full build function, so only one widget is missing at a
        // time even when a path comes up repeatedly.
        WithoutWidget(c.path, c.build, c.widget);
        GameObject* panel = UI().CreateUIByPath(c.path);
        ASSERT_NE(panel, nullptr);
        engine.Step();
        // The debug panel is part of the hall and is switched on here before its warning is
        // expected.
        if (std::string(c.panel) == "UIWG") {
            UIHall* hall = panel->GetComponent<UIHall>();
            hall->ToggleDebugPanel();
            engine.Step();
        }
        EXPECT_TRUE(Warned(c.panel, c.widget));
        RunSeconds(2.0f);  // timed parts (the end panel's reveal) still run
        EXPECT_NE(UI().GetUIByPath(c.path), nullptr);
    }
    // The end panel without "AD" still reveals and takes "Next".
    EXPECT_TRUE(platform::UIFinger::CanClick("Next"));
}

}  // namespace
