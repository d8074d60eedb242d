// The level-end template: a dimmed screen with the success card (banner, the reward drawn, the
// unlock views, one per unlock kind) and the buttons along the bottom, hidden until revealed.
#include "content/PanelTemplates.h"
#include "content/PanelWidgets.h"
#include "game/ui/UIGameEnd.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UI.h"

namespace {

using W = PanelWidgets;
using platform::GameObject;

// Builds the level-end panel as a tree of views and hands UIGameEnd references to them. The reward
// chips and the three unlock views are children of the win card, so they can show only while that
// card is active. The win card, the lose card and the button row are each switched off once built,
// so a fresh panel shows just its dim background until a view is activated.
constexpr glm::vec2 kTop{0.5f, 1.0f};
constexpr glm::vec2 kBottom{0.5f, 0.0f};
constexpr glm::vec2 kCentre{0.5f, 0.5f};
constexpr glm::vec2 kLeft{0.0f, 0.5f};

// What each unlock kind shows.
constexpr const char* kUnlockTitles[] = {"New gift unlocking", "New mirror unlocking",
                                         "New lipstick unlocking"};

// `text` is the name of the amount label, not the words it shows. The chip is 400 wide and centred
// on x, so the calls with -215 and 215 leave a gap of 30 in the middle of the card.
void Reward(GameObject* card, const char* name, const char* icon, const char* text, float x) {
    GameObject* chip = W::Node(name, card, {kTop, {x, -240.0f}, {400.0f, 120.0f}, kTop});
    W::AddImage(chip, "Chip");
    W::AddImage(W::Node(std::string(name) + "Icon", chip, {kLeft, {70.0f, 0.0f}, {90.0f, 90.0f}}), icon);
    W::Label(text, chip, {kLeft, {140.0f, 0.0f}, {220.0f, 90.0f}, kLeft}, "+0", 52, W::kWhite,
             platform::TextAnchor::MiddleLeft);
}

// One unlock view. Its first child holds the gauge's fill; the percentage label lies below it.
GameObject* UnlockView(GameObject* card, int kind) {
    // The views of all three kinds share this rectangle, so two active at once would overlap.
    GameObject* view =
        W::Node("Unlock" + std::to_string(kind), card, {kTop, {0.0f, -400.0f}, {860.0f, 580.0f}, kTop});
    GameObject* fill = W::Node("Fill", view, {kBottom, {0.0f, 140.0f}, {640.0f, 48.0f}, kBottom});
    platform::Image* bar = W::AddImage(fill, "BarFill");
    // A filled image draws only a share of its width, so the bar can grow from the left without
    // resizing its node.
    bar->type = platform::Image::Type::Filled;
    bar->fillMethod = platform::Image::FillMethod::Horizontal;
    bar->fillOrigin = static_cast<int>(platform::Image::OriginHorizontal::Left);
    // As a child of the fill node the frame keeps the same rectangle, but its own image is not cut
    // by the bar's fill.
    W::AddImage(W::Fill("Frame", fill), "BarFrame");
    // The percentage must be the view's first text.
    W::Label("Label", view, {kBottom, {0.0f, 30.0f}, {300.0f, 90.0f}, kBottom}, "0%", 60, W::kInk);
    // `kind` indexes three titles, so it must stay within 0 to 2, as the loop in BuildEndPanel
    // does.
    W::Label("UnlockTitle", view, {kTop, {0.0f, 0.0f}, {860.0f, 70.0f}, kTop}, kUnlockTitles[kind], 44,
             W::kInk);
    W::AddImage(W::Node("Icon", view, {kTop, {0.0f, -90.0f}, {220.0f, 220.0f}, kTop}),
                "Unlock" + std::to_string(kind));
    view->SetActive(false);
    return view;
}

}  // namespace

platform::GameObject* BuildEndPanel() {
    GameObject* root = W::Root("UIGameEnd");
    // Takes touches, so that they do not reach what lies behind the panel.
    W::AddImage(root, "", {0.09f, 0.1f, 0.16f, 0.6f}, true);

    GameObject* win = W::Node("WinView", root, {kCentre, {0.0f, 140.0f}, {940.0f, 1080.0f}});
    W::AddImage(win, "CardEnd");
    GameObject* banner = W::Node("Banner", win, {kTop, {0.0f, -10.0f}, {760.0f, 190.0f}});
    W::AddImage(banner, "Banner");
    W::Label("WinTitle", banner, {kCentre, {0.0f, 16.0f}, {620.0f, 110.0f}}, "Well done!", 76);
    W::Label("RewardTitle", win, {kTop, {0.0f, -150.0f}, {860.0f, 70.0f}, kTop}, "Your reward", 46, W::kInk);
    Reward(win, "GoldReward", "Coin", "GoldAward", -215.0f);
    Reward(win, "CouponReward", "Coupon", "CouponAward", 215.0f);
    std::vector<GameObject*> views;
    for (int kind = 0; kind < 3; ++kind) views.push_back(UnlockView(win, kind));
    win->SetActive(false);

    GameObject* lose = W::Node("LoseView", root, {kCentre, {0.0f, 140.0f}, {900.0f, 400.0f}});
    W::AddImage(lose, "CardSmall");
    W::Label("LoseTitle", lose, {kCentre, {0.0f, 0.0f}, {800.0f, 120.0f}}, "Try again", 76, W::kInk);
    lose->SetActive(false);

    GameObject* buttons = W::Node("Buttons", root, {kBottom, {0.0f, 120.0f}, {1000.0f, 420.0f}, kBottom});
    // The row is 420 high: NEXT takes the top 180 and the pair below the bottom 150, which leaves
    // 90 between them.
    W::MakeButton("Next", buttons, {kTop, {0.0f, 0.0f}, {620.0f, 180.0f}, kTop}, "ButtonBig", "NEXT", 72);
    W::MakeButton("Update", buttons, {kBottom, {-240.0f, 0.0f}, {440.0f, 150.0f}, kBottom}, "ButtonTeal",
                  "HOME", 56);
    W::MakeButton("AD", buttons, {kBottom, {240.0f, 0.0f}, {440.0f, 150.0f}, kBottom}, "ButtonTeal", "AD",
                  56);
    buttons->SetActive(false);

    auto* panel = root->AddComponent<UIGameEnd>();
    panel->winView = platform::Ref<GameObject>(win);
    panel->loseView = platform::Ref<GameObject>(lose);
    // Views were collected in order of kind, so the index in unlockAnim is the kind.
    for (GameObject* view : views) panel->unlockAnim.emplace_back(view);
    panel->btRoot = platform::Ref<GameObject>(buttons);
    return root;
}
