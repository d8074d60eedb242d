// The step strip: one item per step of the level, sliding from the upcoming slots to the centre
// (the current step) and on to the done slots as the level flow enters and leaves the steps.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/ui/UIBase.h"
#include "platform/core/Ref.h"

class EventMessageArgs;
class Gamelevel;
class UIProcessItem;
namespace platform {
class GameObject;
class Template;
class Transform;
}  // namespace platform

class UIGameProcess : public TavoBasic::UI::UIBase {
public:
    // Seconds an item takes to reach its slot.
    static constexpr float kMoveTime = 1.0f;

    // Scene references set by the panel template.
    platform::Ref<platform::GameObject> root;       // the strip's container; shown on the first step
    platform::Ref<platform::GameObject> intiPos;    // where new items wait, hidden
    platform::Ref<platform::GameObject> centerPos;  // the current item's slot
    std::vector<platform::Ref<platform::GameObject>> leftPos;   // done items, one slot each in order
    std::vector<platform::Ref<platform::GameObject>> rightPos;  // the next two upcoming items
    bool onecOpen = false;
    platform::Ref<platform::GameObject> itemParent;
    std::shared_ptr<platform::Template> item;  // the item template
    platform::Ref<platform::GameObject> BG;    // shown only with more than one item

    std::vector<platform::Ref<UIProcessItem>> UIProcessItems;  // in step order
    std::vector<platform::Ref<UIProcessItem>> DoneList;        // in finishing order
    platform::Ref<UIProcessItem> enterItem;
    std::vector<platform::Ref<UIProcessItem>> NoEnterList;  // not entered yet, in step order

    const std::shared_ptr<Gamelevel>& CurLevelData() const;

    void Start() override;
    void OnDestroy() override;

    void OnEnterGameMode(EventMessageArgs* args);
    void OnExitGameMode(EventMessageArgs* args);
    void OnUpdateGameModePro(EventMessageArgs* args) { (void)args; }

    void InAnim(int CurIndex);
    void OutAnim(int CurIndex);
    void UpdateNoEnterList();

private:
    UIProcessItem* ItemAt(int index) const;
    static void MoveTo(UIProcessItem& item, const platform::Ref<platform::GameObject>& slot);
};
