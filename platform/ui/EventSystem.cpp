// Pointer routing from the sampled primary pointer to the handlers under it.
#include "platform/ui/EventSystem.h"

#include <algorithm>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/BaseRaycaster.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/InputField.h"

namespace platform {

namespace {

// After input sampling (which runs first in the Input phase) so routing sees this frame's pointer.
constexpr int kEventSystemOrder = 100;
constexpr float kDoubleClickSeconds = 0.3f;


// True when `a` lies on top of `b`.
bool OnTop(const RaycastResult& a, const RaycastResult& b) {
    BaseRaycaster* ma = a.module.Get();
    BaseRaycaster* mb = b.module.Get();
    if (ma != mb && ma && mb) {
        Camera* ca = ma->eventCamera();
        Camera* cb = mb->eventCamera();
        // Camera depth decides only between two different cameras; if either module has none, the
        // modules' own priorities come next.
        if (ca && cb && ca != cb && ca->depth() != cb->depth()) return ca->depth() > cb->depth();
        if (ma->sortOrderPriority() != mb->sortOrderPriority()) return ma->sortOrderPriority() > mb->sortOrderPriority();
        if (ma->renderOrderPriority() != mb->renderOrderPriority())
            return ma->renderOrderPriority() > mb->renderOrderPriority();
    }
    // Reached for hits of one module, or when the modules tie. Higher sorting order, render order
    // and hierarchy win; for distance and index the smaller value wins.
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
    if (a.renderOrder != b.renderOrder) return a.renderOrder > b.renderOrder;
    if (a.hierarchy != b.hierarchy) return a.hierarchy > b.hierarchy;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.index < b.index;
}

}  // namespace

// Uses the raycast stored at the press, so it keeps answering for the pressed canvas after the
// pointer has moved elsewhere. Null when the press hit nothing or that raycaster is gone.
Camera* PointerEventData::pressEventCamera() const {
    BaseRaycaster* m = pointerPressRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

// Uses the raycast that Process() renews, so it follows the pointer from canvas to canvas.
Camera* PointerEventData::enterEventCamera() const {
    BaseRaycaster* m = pointerCurrentRaycast.module.Get();
    return m ? m->eventCamera() : nullptr;
}

EventSystem::EventSystem(Engine& engine) {
    m_SystemId = engine.AddSystem(SystemPhase::Input, [this] { Process(); }, kEventSystemOrder);
    Input::Install();
}

EventSystem& EventSystem::current() { return Engine::CurrentModule<EventSystem>(); }

// Null without an engine, which lets BaseRaycaster::OnDisable skip unregistering then.
EventSystem* EventSystem::existing() {
    Engine* engine = Engine::TryCurrent();
    return engine ? engine->FindModule<EventSystem>() : nullptr;
}

void EventSystem::AddRaycaster(BaseRaycaster* raycaster) {
    if (!raycaster) return;
    // A raycaster listed twice would report each of its hits twice.
    for (const auto& r : m_Raycasters)
        if (r.Get() == raycaster) return;
    m_Raycasters.emplace_back(raycaster);
}

void EventSystem::RemoveRaycaster(BaseRaycaster* raycaster) {
    std::erase_if(m_Raycasters, [raycaster](const Ref<BaseRaycaster>& r) { return !r || r.Get() == raycaster; });
}

// Returns a copy, so a raycaster that registers or unregisters during RaycastAll does not disturb
// the loop there.
std::vector<BaseRaycaster*> EventSystem::raycasters() const {
    std::vector<BaseRaycaster*> out;
    for (const auto& r : m_Raycasters)
        if (BaseRaycaster* b = r.Get(); b && b->isActiveAndEnabled()) out.push_back(b);
    return out;
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    results.clear();
    for (BaseRaycaster* r : raycasters()) {
        // Each raycaster runs under its own guard and appends to the shared results.
        Engine::Guard("Raycast", r, [&] { r->Raycast(eventData, results); });
    }
    // A stable sort keeps hits that tie on every key in the order they were appended.
    std::stable_sort(results.begin(), results.end(), OnTop);
}

GameObject* EventSystem::RaycastTop(glm::vec2 screenPoint) const {
    // A separate probe leaves the live pointer's press and drag state untouched.
    PointerEventData probe;
    probe.position = screenPoint;
    std::vector<RaycastResult> results;
    RaycastAll(probe, results);
    return results.empty() ? nullptr : results.front().gameObject.Get();
}

bool EventSystem::IsPointerOverGameObject() const {
    return RaycastTop(glm::vec2(Input::pointerPosition())) != nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
    if (m_Selected.Get() == object) return;
    GameObject* old = m_Selected.Get();
    // Stored before the callbacks run, so handlers that ask for the selection already see the new
    // object, and selecting it again from a handler returns early. The old object hears Deselect
    // before the new one hears Select.
    m_Selected = Ref<GameObject>(object);
    if (old) ExecuteEvents::Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
    if (object) ExecuteEvents::Execute<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

void EventSystem::SendText(std::string_view text) {
    GameObject* selected = m_Selected.Get();
    if (!selected) return;
    for (InputField* field : selected->GetComponents<InputField>())
        if (field->isActiveAndEnabled()) field->AppendText(text);
}

void EventSystem::Process() {
    // Runs even when routing is disabled, so canvases still follow the screen size. It must come
    // before the raycast, which needs the current placement.
    Canvas::ForceUpdateCanvases();
    if (!enabled) return;
    bool down = Input::GetPointerDown();
    bool held = Input::GetPointer();
    bool up = Input::GetPointerUp();
    // Nothing touches the screen and nothing is pressed: no raycast needed.
    if (!down && !held && !up && !m_Data.pointerPress && !m_Data.pointerDrag && !m_Held) return;

    m_Data.position = glm::vec2(Input::pointerPosition());
    // On the press frame the distance from the previous touch is not movement, so the delta is
    // zero.
    m_Data.delta = down ? glm::vec2(0.0f) : Input::pointerDelta();
    std::vector<RaycastResult> results;
    RaycastAll(m_Data, results);
    if (results.empty()) m_Data.pointerCurrentRaycast.Clear();
    else m_Data.pointerCurrentRaycast = results.front();
    m_Data.pointerEnter = m_Data.pointerCurrentRaycast.gameObject;

    // Press, drag, release in this order lets a tap that goes down and up within one frame run
    // through all its steps.
    if (down) ProcessPress();
    // The release frame's movement is still part of the drag, so the last position reaches OnDrag.
    if ((held || up) && m_Held) ProcessDrag();
    // m_Held is set only by ProcessPress, so a pointer already down when routing is switched on
    // causes no drag or release events.
    if (up && m_Held) ProcessRelease();
}

void EventSystem::ProcessPress() {
    PointerEventData& d = m_Data;
    m_Held = true;
    d.eligibleForClick = true;
    d.delta = glm::vec2(0.0f);
    d.dragging = false;
    d.useDragThreshold = true;
    d.pressPosition = d.position;
    // Kept for the whole press, while pointerCurrentRaycast is replaced as the pointer moves.
    d.pointerPressRaycast = d.pointerCurrentRaycast;
    GameObject* over = d.pointerCurrentRaycast.gameObject.Get();

    // A press elsewhere ends the selection (an input field stops editing).
    GameObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
    // Done before the pointer-down handlers, so an object that selects itself in OnPointerDown is
    // not deselected again here.
    if (selectable != m_Selected.Get()) SetSelectedGameObject(nullptr);

    GameObject* pressed =
        ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(over, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
    // An object that handles clicks but not presses still becomes the press target, which
    // ProcessRelease needs to send it the click.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);

    float now = Time::realtimeSinceStartup();
    if (pressed && pressed == d.pointerPress.Get() && now - d.clickTime < kDoubleClickSeconds) ++d.clickCount;
    else d.clickCount = 1;
    d.clickTime = now;
    d.pointerPress = Ref<GameObject>(pressed);
    // The object actually hit; the press target may be one of its parents.
    d.rawPointerPress = Ref<GameObject>(over);

    // Looked up apart from the press target: with a button inside a draggable panel, the button
    // gets the press and the panel the drag.
    d.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler<IDragHandler>(over));
    // Sent at the press, before any movement is measured, so a handler can clear useDragThreshold
    // and have the drag start on the first movement.
    if (GameObject* drag = d.pointerDrag.Get())
        ExecuteEvents::Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(d); });
}

void EventSystem::ProcessDrag() {
    PointerEventData& d = m_Data;
    GameObject* drag = d.pointerDrag.Get();
    // A pointer held still sends no drag events.
    if (!drag || !d.IsPointerMoving()) return;
    if (!d.dragging) {
        // Straight-line distance from the press point, not the path length. With a threshold of 10
        // and a press at (0, 0), (6, 6) is about 8.5 away and waits, while (8, 6) is exactly 10
        // and starts the drag.
        float travelled = glm::length(d.position - d.pressPosition);
        if (d.useDragThreshold && travelled < static_cast<float>(pixelDragThreshold)) return;
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(d); });
        // Set after OnBeginDrag, so that handler still sees dragging as false.
        d.dragging = true;
    }
    // A drag taken by another object than the press receiver cancels the press: no click.
    if (GameObject* press = d.pointerPress.Get(); press && press != drag) {
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
        d.eligibleForClick = false;
        // Clearing the target makes this cancel happen once and keeps ProcessRelease from sending
        // a second pointer-up.
        d.pointerPress.Reset();
        d.rawPointerPress.Reset();
    }
    // Read again because the handlers above may have destroyed the dragged object.
    if (GameObject* still = d.pointerDrag.Get())
        ExecuteEvents::Execute<IDragHandler>(still, [&](IDragHandler& h) { h.OnDrag(d); });
}

// Sends pointer-up, click, drop and end-drag in that order, clearing the press state before
// end-drag and the drag state after it.
void EventSystem::ProcessRelease() {
    PointerEventData& d = m_Data;
    m_Held = false;
    if (GameObject* press = d.pointerPress.Get())
        ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    GameObject* over = d.pointerCurrentRaycast.gameObject.Get();
    // A click needs the nearest click handler under the release point to be the press target.
    // Pressing a button's image and releasing over its label still counts, as both lead up to the
    // button.
    GameObject* upHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
    // Read again, since the pointer-up handler may have destroyed the target.
    if (GameObject* press = d.pointerPress.Get(); press && press == upHandler && d.eligibleForClick)
        ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
    // The drop goes to whatever is under the pointer, and comes before end-drag so the receiver
    // can act while the drag is still in progress.
    if (d.pointerDrag && d.dragging)
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(over, [&](IDropHandler& h) { h.OnDrop(d); });
    d.eligibleForClick = false;
    d.pointerPress.Reset();
    d.rawPointerPress.Reset();
    // Only a drag that passed the threshold gets an end, so begin and end stay paired.
    if (GameObject* drag = d.pointerDrag.Get(); drag && d.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(d); });
    // Cleared after OnEndDrag, so that handler still sees dragging as true.
    d.dragging = false;
    d.pointerDrag.Reset();
}

}  // namespace platform
