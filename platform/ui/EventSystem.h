// Pointer routing: each frame, after the input is sampled, the EventSystem of the current engine
// raycasts the primary pointer through every enabled raycaster, picks the topmost hit (highest canvas
// sorting order first; within a canvas, the graphic drawn last) and sends the pointer events:
//   press   -> PointerDown on the first handler from the hit object upward, remembers the press and
//              click receiver and the drag receiver (InitializePotentialDrag);
//   move    -> BeginDrag once the pointer has moved more than the drag threshold, then Drag each frame;
//   release -> PointerUp, Click when the release lands on the same click receiver as the press, Drop on
//              the object under the pointer while dragging, then EndDrag.
// Graphics that catch touches (raycast targets) block everything under them, invisible ones included.
// The system installs itself on the current engine when the first raycaster is enabled.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/PointerEventData.h"

namespace platform {

class BaseRaycaster;
class Engine;
class GameObject;

// An engine module: one per engine.
class EventSystem {
public:
    explicit EventSystem(Engine& engine);
    // The EventSystem of the current engine, made (and its frame work registered) on first use.
    static EventSystem& current();
    // The current engine's EventSystem if it has been made, else nullptr (never makes one).
    static EventSystem* existing();
    // Makes sure the current engine routes the pointer.
    static void Install() { current(); }

    // Pixels the pointer must travel from the press before a drag begins.
    int pixelDragThreshold = 10;
    // Routing on or off.
    bool enabled = true;

    // Every hit under `eventData.position`, topmost first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // The topmost object under a screen point, or nullptr.
    GameObject* RaycastTop(glm::vec2 screenPoint) const;
    // Whether the primary pointer is over an object that catches touches.
    bool IsPointerOverGameObject() const;

    // The selected object (an input field being edited). Changing it sends Deselect to the old one
    // and Select to the new one.
    GameObject* currentSelectedGameObject() const { return m_Selected.Get(); }
    void SetSelectedGameObject(GameObject* object);

    // Typed text (the windowed app's text events) for the selected input field; ignored when
    // nothing is being edited.
    void SendText(std::string_view text);

    // The primary pointer's state as last routed.
    const PointerEventData& pointerData() const { return m_Data; }

    // Raycasters register while enabled.
    void AddRaycaster(BaseRaycaster* raycaster);
    void RemoveRaycaster(BaseRaycaster* raycaster);
    std::vector<BaseRaycaster*> raycasters() const;

    // The frame's routing (run by the engine's Input phase after sampling).
    void Process();

private:
    void ProcessPress();
    void ProcessDrag();
    void ProcessRelease();

    std::vector<Ref<BaseRaycaster>> m_Raycasters;
    PointerEventData m_Data;
    Ref<GameObject> m_Selected;
    bool m_Held = false;
    int m_SystemId = 0;
};

}  // namespace platform
