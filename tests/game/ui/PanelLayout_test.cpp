// The panel templates as a phone shows them, at 1080 x 1920 and at 9:19.5 (1080 x 2340): every text
// and control of each screen lies on the screen, no two of them overlap, texts fit their rectangles
// at a readable size, and controls are big enough for a thumb.
//
// With SALON_PANEL_PICTURES=DIR set (and a GL renderer built) each screen is also drawn into
// DIR/<screen>-<width>x<height>.png, to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "PanelTestSupport.h"
#include "framework/ui/UIPanelData.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameDefine.h"
#include "game/core/InjectionModeData.h"
#include "game/ui/UIGameEnd.h"
#include "game/ui/UIGameInjection.h"
#include "game/ui/UIGameProcess.h"
#include "game/ui/UIHall.h"
#include "platform/core/Time.h"
#ifdef SALON_PANEL_PICTURES_GL
#include "platform/gl/GL.h"
#endif

using paneltest::PanelTest;
using platform::GameObject;

namespace {

// It is compared with the text's own `fontSize`, not with the height of the glyphs on the screen.
constexpr float kMinFontSize = 32.0f;
constexpr float kMinControlSide = 120.0f;  // canvas units: about 9 mm on a 1080-wide phone

struct ScreenSize {
    int width, height;
};
// GoogleTest finds this overload through the type's namespace, so a failing parameter prints as
// "1080x1920" and not as raw bytes.
void PrintTo(const ScreenSize& s, std::ostream* os) { *os << s.width << "x" << s.height; }

struct Box {
    glm::vec2 min, max;
    // The intersection runs from the larger minimum to the smaller maximum, and its size turns
    // negative when the boxes are apart. More than half a pixel is needed on both axes, so
    // neighbours that share an edge pass: spans 0 to 100 and 100 to 200 give 100 - 100 = 0.
    bool Overlaps(const Box& o) const {
        const glm::vec2 lo = glm::max(min, o.min), hi = glm::min(max, o.max);
        return hi.x - lo.x > 0.5f && hi.y - lo.y > 0.5f;
    }
};

// The object's rectangle on the screen (overlay canvas: world units are pixels).
Box ScreenBox(const platform::RectTransform& rect) {
    glm::vec3 c[4];
    rect.GetWorldCorners(c);
    // Starting from a corner and not from zero keeps the screen's origin out of the box. Taking
    // the minimum and maximum over all four corners also gives a rotated rectangle its upright
    // bounding box.
    Box b{glm::vec2(c[0]), glm::vec2(c[0])};
    for (const glm::vec3& p : c) {
        b.min = glm::min(b.min, glm::vec2(p));
        b.max = glm::max(b.max, glm::vec2(p));
    }
    return b;
}

// Walks up the parents and puts each name in front, so the path reads from the root down and tells
// apart widgets of the same name in failure messages.
std::string PathOf(const GameObject& object) {
    std::string path = object.name();
    for (const platform::Transform* t = object.transform().parent(); t; t = t->parent())
        path = t->gameObject().name() + "/" + path;
    return path;
}

bool IsAncestor(const GameObject& a, const GameObject& b) { return b.transform().IsChildOf(a.transform()); }

// The size goes in through the constructor because the engine is a member of the base fixture and
// has to have it before `SetUp` loads the first scene. GoogleTest sets the parameter before it
// constructs the fixture, so `GetParam()` may be used here.
class PanelLayoutTest : public PanelTest, public ::testing::WithParamInterface<ScreenSize> {
protected:
    PanelLayoutTest() : PanelTest(platform::EngineOptions{true, GetParam().width, GetParam().height}) {}

    // The screen made of these panel roots: checks it, and draws it when asked.
    void CheckScreen(const std::string& screen, const std::vector<GameObject*>& roots) {
        // One test checks several screens, so each failure needs the screen's name with it.
        SCOPED_TRACE(screen);
        // Callers have just changed texts or opened panels. The layout has to be brought up to
        // date before any corner is read.
        platform::Canvas::ForceUpdateCanvases();
        const Box screenBox{{0.0f, 0.0f},
                            {static_cast<float>(GetParam().width), static_cast<float>(GetParam().height)}};
        struct Widget {
            GameObject* object;
            Box box;
        };
        // Widgets of all the roots go into one list, so a step panel is also compared with the
        // strip above or below it.
        std::vector<Widget> widgets;
        for (GameObject* root : roots) {
            // A fatal assertion leaves only this function: the missing root is reported, the
            // screen is not drawn, and the calling test goes on.
            ASSERT_NE(root, nullptr);
            // Each active graphic has to stay on the screen, but only texts that show something
            // join the overlap check. Backgrounds and other images may therefore lie under the
            // widgets.
            for (platform::Graphic* g : root->GetComponentsInChildren<platform::Graphic>()) {
                if (!g->isActiveAndEnabled() || !g->rectTransform()) continue;
                const Box box = ScreenBox(*g->rectTransform());
                const std::string path = PathOf(g->gameObject());
                EXPECT_TRUE(box.min.x >= -0.5f && box.min.y >= -0.5f && box.max.x <= screenBox.max.x + 0.5f &&
                            box.max.y <= screenBox.max.y + 0.5f)
                    << path << " leaves the screen: (" << box.min.x << ", " << box.min.y << ") - ("
                    << box.max.x << ", " << box.max.y << ")";
                if (auto* text = dynamic_cast<platform::Text*>(g)) {
                    // An empty text has already had its bounds checked, but it shows nothing that
                    // could be too small or cover a neighbour.
                    if (text->text().empty()) continue;
                    CheckText(*text, path);
                    widgets.push_back({&g->gameObject(), box});
                }
            }
            // Disabled controls are left out because they take no thumb. The shorter side decides:
            // a 300 x 100 button fails, since 100 is below 120.
            for (platform::Selectable* s : root->GetComponentsInChildren<platform::Selectable>()) {
                if (!s->isActiveAndEnabled() || !s->IsInteractable()) continue;
                const Box box = ScreenBox(*s->rectTransform());
                const glm::vec2 size = box.max - box.min;
                EXPECT_GE(std::min(size.x, size.y), kMinControlSide)
                    << PathOf(s->gameObject()) << " is too small";
                widgets.push_back({&s->gameObject(), box});
            }
        }
        for (size_t i = 0; i < widgets.size(); ++i)
            for (size_t j = i + 1; j < widgets.size(); ++j) {
                const Widget &a = widgets[i], &b = widgets[j];
                // An object with both a text and a control is listed twice, and a button's label
                // lies inside the button by design. Neither counts as an overlap.
                if (a.object == b.object || IsAncestor(*a.object, *b.object) ||
                    IsAncestor(*b.object, *a.object))
                    continue;
                EXPECT_FALSE(a.box.Overlaps(b.box)) << PathOf(*a.object) << " overlaps " << PathOf(*b.object);
            }
        // The checks above record failures without returning, so a screen with a broken layout is
        // still drawn and can be looked at.
        Draw(screen);
    }

    static void CheckText(const platform::Text& text, const std::string& path) {
        EXPECT_GE(static_cast<float>(text.fontSize), kMinFontSize) << path << " is too small to read";
        const platform::Rect r = text.rectTransform()->rect();
        const auto lines = text.Lines();
        // The block's height is the line count times the font's line height and the text's
        // spacing. Height and width are checked apart, because a text can have few enough lines
        // and still hold one that is too wide. Both allow one unit for rounding.
        const float height = static_cast<float>(lines.size()) *
                             text.font()->LineHeight(static_cast<float>(text.fontSize)) * text.lineSpacing;
        EXPECT_LE(height, r.height + 1.0f) << path << " needs " << lines.size() << " lines";
        for (const auto& line : lines)
            EXPECT_LE(text.font()->MeasureLine(line, static_cast<float>(text.fontSize)), r.width + 1.0f)
                << path << " \"" << text.text() << "\" is wider than its rectangle";
    }

    // Without the variable or a GL context it returns quietly, so the layout checks do not depend
    // on a renderer.
    void Draw(const std::string& screen) {
#ifdef SALON_PANEL_PICTURES_GL
        const char* folder = std::getenv("SALON_PANEL_PICTURES");
        if (!folder) return;
        std::string why;
        // Created at the first drawn screen and kept for the whole run. A failed attempt is kept
        // too, and later screens then return at the next line.
        static std::unique_ptr<platform::EglContext> context = platform::EglContext::Create(&why);
        if (!context) return;
        platform::GLRenderer renderer;
        platform::GLFramebuffer picture(GetParam().width, GetParam().height);
        picture.Bind();
        renderer.Render(GetParam().width, GetParam().height);
        std::filesystem::create_directories(folder);
        picture.SavePng(std::string(folder) + "/" + screen + "-" + std::to_string(GetParam().width) + "x" +
                        std::to_string(GetParam().height) + ".png");
#else
        (void)screen;
#endif
    }

    // A name that is not found fails the test but returns only from this helper.
    void SetText(GameObject* root, const char* name, const std::string& text) {
        platform::Transform* t = root->transform().FindDeep(name);
        ASSERT_NE(t, nullptr) << name;
        t->gameObject().GetComponent<platform::Text>()->SetText(text);
    }
};

TEST_P(PanelLayoutTest, Hall) {
    GameObject* hall = &UI().GetUIByPath(GameDefine::UIHall)->gameObject();
    // Long amounts make the currency texts wide, so fit and overlap are not judged on a new
    // account's short ones.
    for (const char* name : {"Game_Gold", "Game_Coupon", "Game_Star"}) SetText(hall, name, "$99999");
    RunSeconds(1.2f);  // past the start button's first shake
    CheckScreen("hall", {hall});
    ASSERT_TRUE(Click("OpenMenu"));
    RunSeconds(0.5f);
    CheckScreen("hall-menu", {hall});
    ASSERT_TRUE(Click("OpenMenu"));
    // Taking the count from `UIHall` keeps the taps in step with the game. Only the debug panel is
    // passed on as a root, so its widgets are not compared with the hall's behind it.
    for (int i = 0; i < UIHall::kDebugTaps; ++i) ASSERT_TRUE(Click("Version"));
    CheckScreen("debug", {engine.Find("UIWG")});
}

TEST_P(PanelLayoutTest, StripWithEachStepPanel) {
    UI().GetUIByPath(GameDefine::UIHall)->Close();  // the level has begun
    LoadLevel(4);                                   // four steps: done, current and upcoming items at once
    auto* strip = Open<UIGameProcess>(GameDefine::UIGameProcess);
    engine.Step();
    GameStateMgr::Instance()->CurModeCount = 1;
    // The strip is opened and the step count set before these events, so it is there to receive
    // them and they find the new count.
    EventManager::PostEvent(EventKey::EnterGameMode);
    EventManager::PostEvent(EventKey::ExitGameMode);
    RunSeconds(1.1f);
    auto mode = std::make_shared<InjectionModeData>();
    mode->dose = 3.0f;
    // The test keeps its own pointer to this object, so the state written in the loop reaches the
    // game without setting it again.
    GameStateMgr::Instance()->GameModeData = mode;
    const std::pair<const char*, const char*> panels[] = {{GameDefine::UIGame_Injection, "injection"},
                                                          {GameDefine::UIGame_Tattoo, "tattoo"},
                                                          {GameDefine::UIGame_Wrinkle, "wrinkle"},
                                                          {GameDefine::UIGame_EyeBag, "eyebag"}};
    for (const auto& [path, name] : panels) {
        GameObject* panel = UI().CreateUIByPath(path);
        engine.Step();
        if (auto* injection = panel->GetComponent<UIGameInjection>()) {
            // The event carries no data, so the state has to be written before it is posted.
            mode->GameState = InjectionModeData::EGameState::Take;
            EventManager::PostEvent(EventKey::InjectionStateUpdate);
            injection->SetDoseValue(1.0f);
        }
        CheckScreen(std::string("strip-") + name, {&strip->gameObject(), panel});
        // Each step panel is closed, and a frame run, before the next one opens, so two never
        // share a picture.
        panel->GetComponent<TavoBasic::UI::UIBase>()->Close();
        engine.Step();
    }
}

TEST_P(PanelLayoutTest, LevelEnd) {
    UI().GetUIByPath(GameDefine::UIHall)->Close();
    LoadLevel(2);  // with the unlock gauge
    auto* end = Open<UIGameEnd>(GameDefine::UIGameEnd);
    RunSeconds(2.6f);
    // The panel writes its own random awards when it opens, so these go in afterwards. They are
    // the longest a draw can give: gold ends at 49 and coupons at 9.
    SetText(&end->gameObject(), "GoldAward", "+49");
    SetText(&end->gameObject(), "CouponAward", "+9");
    CheckScreen("end", {&end->gameObject()});
}

INSTANTIATE_TEST_SUITE_P(Phones, PanelLayoutTest,
                         ::testing::Values(ScreenSize{1080, 1920}, ScreenSize{1080, 2340}),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so the sizes are joined by a plain "x".
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

}  // namespace
