// Step strip.
#include "game/ui/UIGameProcess.h"

#include <algorithm>

#include "game/config/GameData.h"
#include "game/config/Gamelevel.h"
#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "game/core/GameIo.h"
#include "game/core/GameManager.h"
#include "game/core/GameStateMgr.h"
#include "game/core/Util.h"
#include "game/ui/UIPanelTools.h"
#include "game/ui/UIProcessItem.h"
#include "platform/core/GameObject.h"
#include "platform/resources/Asset.h"
#include "platform/tween/Tweens.h"

namespace {

// Start creates the items in step order and puts each into UIProcessItems, whose indexes stay
// fixed, and into NoEnterList, which shrinks as steps begin. After that the flow's events drive
// the strip: the first enter event brings in item 0, and each exit event retires the finished item
// and brings in the next. This works only while item indexes match the order in which the flow
// enters its steps.
constexpr const char* kPanel = "UIGameProcess";

void Place(platform::GameObject& object, const platform::Ref<platform::GameObject>& slot) {
    if (slot) object.transform().SetPosition(slot->transform().position());
}

}  // namespace

const std::shared_ptr<Gamelevel>& UIGameProcess::CurLevelData() const {
    return GameIo::GameData()->curLevel();
}

void UIGameProcess::Start() {
    UIPanelTools::Require(root.Get(), kPanel, "root");
    UIPanelTools::Require(centerPos.Get(), kPanel, "centerPos");
    const std::shared_ptr<Gamelevel>& level = CurLevelData();
    const ::GameManager* manager = GameIo::GameManager();
    // Without a manager the game counts as active, so injection steps keep their items.
    const bool gameActive = !manager || manager->GameActive();
    if (level && item && UIPanelTools::Require(itemParent.Get(), kPanel, "itemParent")) {
        for (const LevelConfig& step : level->Config) {
            // The flow skips injection steps while the game is not active; so does the strip, so
            // that item n stays the n-th step entered.
            if (!gameActive && step.GameMode() == EGameLevelMode::Injection) continue;
            platform::GameObject* object = item->Instantiate();
            UIProcessItem* entry = object ? object->GetComponent<UIProcessItem>() : nullptr;
            if (!entry) {
                if (object) platform::GameObject::Destroy(object);
                Util::EditorDisplayDialog(std::string(kPanel) + ": the item template has no UIProcessItem",
                                          "UI", nullptr, nullptr);
                // Further copies of the same template would fail the same way, so building stops
                // after one report.
                break;
            }
            platform::Transform& t = object->transform();
            t.SetParent(&itemParent->transform(), false);
            t.SetLocalPosition(glm::vec3(0.0f));
            t.SetLocalRotation(glm::quat(1, 0, 0, 0));
            t.SetLocalScale(glm::vec3(1.0f));
            entry->InitData(step, false);
            platform::Ref<UIProcessItem> ref(entry);
            UIProcessItems.push_back(ref);
            NoEnterList.push_back(ref);
            // Place sets a world position, so it has to follow the parenting and the local reset,
            // which would otherwise overwrite it.
            Place(*object, intiPos);
            object->SetActive(false);
        }
    } else if (!item) {
        UIPanelTools::Require(nullptr, kPanel, "item");
    }
    if (BG) BG->SetActive(UIProcessItems.size() > 1);
    // The handlers index into UIProcessItems, so they are registered once the items exist.
    EventManager::RegisterEvent(EventKey::EnterGameMode,
                                EventListener::Of(this, &UIGameProcess::OnEnterGameMode));
    EventManager::RegisterEvent(EventKey::ExitGameMode,
                                EventListener::Of(this, &UIGameProcess::OnExitGameMode));
    EventManager::RegisterEvent(EventKey::UpdateGameModePro,
                                EventListener::Of(this, &UIGameProcess::OnUpdateGameModePro));
}

void UIGameProcess::OnDestroy() {
    EventManager::UnregisterEvent(EventKey::EnterGameMode,
                                  EventListener::Of(this, &UIGameProcess::OnEnterGameMode));
    EventManager::UnregisterEvent(EventKey::ExitGameMode,
                                  EventListener::Of(this, &UIGameProcess::OnExitGameMode));
    EventManager::UnregisterEvent(EventKey::UpdateGameModePro,
                                  EventListener::Of(this, &UIGameProcess::OnUpdateGameModePro));
}

void UIGameProcess::OnEnterGameMode(EventMessageArgs*) {
    // Only the first enter event acts; later items are brought in by OnExitGameMode.
    if (onecOpen) return;
    if (root && !root->activeSelf()) root->SetActive(true);
    onecOpen = true;
    InAnim(0);
}

void UIGameProcess::OnExitGameMode(EventMessageArgs*) {
    // The count is read as the number of steps finished. With three items, n = 1 retires item 0
    // and brings in item 1, while n = 3 retires item 2 and brings in nothing.
    const int n = GameStateMgr::Instance()->CurModeCount;
    OutAnim(n - 1);
    if (n <= static_cast<int>(UIProcessItems.size()) - 1) InAnim(n);
}

UIProcessItem* UIGameProcess::ItemAt(int index) const {
    // Callers may pass an index out of range, such as -1 from a count of zero, and get null. A
    // destroyed item also gives null.
    if (index < 0 || index >= static_cast<int>(UIProcessItems.size())) return nullptr;
    return UIProcessItems[static_cast<size_t>(index)].Get();
}

void UIGameProcess::MoveTo(UIProcessItem& entry, const platform::Ref<platform::GameObject>& slot) {
    if (!slot) return;
    platform::Tweens::Move(entry.transform(), slot->transform().position(), kMoveTime);
}

void UIGameProcess::InAnim(int CurIndex) {
    UIProcessItem* entry = ItemAt(CurIndex);
    if (!entry) return;
    entry->SetState(UIProcessItem::kCurrent);
    enterItem = platform::Ref<UIProcessItem>(entry);
    entry->gameObject().SetActive(true);
    // The entry must leave the waiting list before UpdateNoEnterList runs, or it would be sent to
    // a right slot as well as to the centre.
    std::erase_if(NoEnterList, [entry](const platform::Ref<UIProcessItem>& r) { return r.Get() == entry; });
    MoveTo(*entry, centerPos);
    UpdateNoEnterList();
}

void UIGameProcess::UpdateNoEnterList() {
    // Destroyed items are left out, so the next two live ones fill the slots.
    std::vector<UIProcessItem*> upcoming;
    for (const auto& ref : NoEnterList)
        if (UIProcessItem* entry = ref.Get()) upcoming.push_back(entry);
    auto show = [this](UIProcessItem& entry, size_t slot) {
        // An item without a matching slot is still shown, but stays where it is.
        if (slot < rightPos.size()) MoveTo(entry, rightPos[slot]);
        entry.gameObject().SetActive(true);
    };
    if (upcoming.size() >= 2) {
        show(*upcoming[0], 0);
        show(*upcoming[1], 1);
    } else if (upcoming.size() == 1) {
        // The last waiting item takes slot 1, not slot 0. With items A to D, entering B puts C on
        // slot 0 and D on slot 1; when C enters, D keeps its place.
        show(*upcoming[0], 1);
    }
}

void UIGameProcess::OutAnim(int CurIndex) {
    UIProcessItem* entry = ItemAt(CurIndex);
    if (!entry) return;
    entry->SetState(UIProcessItem::kDone);
    // Added before the slot is worked out, so that size - 1 is this item's own place in finishing
    // order.
    DoneList.push_back(platform::Ref<UIProcessItem>(entry));
    // A strip with a single item leaves it in the centre, only marked as done.
    if (UIProcessItems.size() <= 1 || leftPos.empty()) return;
    // A level with more steps than done slots stacks the extra ones on the last slot.
    const size_t slot = std::min(DoneList.size() - 1, leftPos.size() - 1);
    // With three left slots, the second finished item goes to slot 1 and the fifth to min(4, 2) =
    // 2.
    MoveTo(*entry, leftPos[slot]);
}
