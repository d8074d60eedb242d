// Clicks by name through the scripted pointer.
#include "platform/ui/UIFinger.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"
#include "platform/ui/Selectable.h"

namespace platform {

namespace {

// Taps controls by name through one scripted pointer. Find picks the object, ScreenPointOf turns
// its centre into a screen point, and ClickAt queues a press and release there; nothing reaches a
// control until the engine runs frames, which ClickAndRun does itself. The pointer is kept in a
// static slot together with the id of the engine run it was made for.
struct FingerSlot {
    uint64_t run = 0;
    std::shared_ptr<ScriptedPointer> finger;
};

}  // namespace

std::shared_ptr<ScriptedPointer> UIFinger::Finger() {
    static FingerSlot slot;
    Engine& engine = Engine::Current();
    // A new run id means the kept finger was registered during an earlier run, so a fresh one is
    // made and added to the input.
    if (!slot.finger || slot.run != engine.runId()) {
        slot.finger = std::make_shared<ScriptedPointer>();
        slot.run = engine.runId();
        Input::AddSource(slot.finger);
        EventSystem::Install();
    }
    return slot.finger;
}

GameObject* UIFinger::Find(std::string_view name) {
    Engine& engine = Engine::Current();
    for (Selectable* s : engine.FindObjectsOfType<Selectable>())
        if (s->isActiveAndEnabled() && s->gameObject().name() == name) return &s->gameObject();
    return engine.Find(name);
}

std::optional<glm::vec2> UIFinger::ScreenPointOf(const GameObject& object) {
    RectTransform* rt = RectTransform::Of(object);
    Canvas* canvas = Canvas::Of(object);
    if (!rt || !canvas) return std::nullopt;
    // Canvases are brought up to date first, so a rectangle changed earlier in this frame is read
    // at its current size and place.
    Canvas::ForceUpdateCanvases();
    Rect r = rt->rect();
    glm::vec3 world = rt->transform().TransformPoint(glm::vec3(r.center(), 0.0f));
    return RectTransformUtility::WorldToScreenPoint(canvas->eventCamera(), world);
}

bool UIFinger::CanClick(std::string_view name) {
    GameObject* object = Find(name);
    if (!object) return false;
    std::optional<glm::vec2> point = ScreenPointOf(*object);
    if (!point) return false;
    GameObject* hit = EventSystem::current().RaycastTop(*point);
    if (!hit) return false;
    // The topmost hit may be another object than the control, such as a label on a button, so the
    // handler found from the hit is compared.
    GameObject* receiver = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit);
    // A Slider handles pointer-down but not clicks, so without this second lookup it could not
    // match.
    if (!receiver) receiver = ExecuteEvents::GetEventHandler<IPointerDownHandler>(hit);
    return receiver == object;
}

void UIFinger::ClickAt(glm::vec2 screenPoint) { Finger()->Press(screenPoint).Release(); }

// Does not ask CanClick: a covered control still gets its tap queued, and whatever lies on top
// receives it.
bool UIFinger::Click(std::string_view name) {
    GameObject* object = Find(name);
    if (!object) return false;
    std::optional<glm::vec2> point = ScreenPointOf(*object);
    if (!point) return false;
    ClickAt(*point);
    return true;
}

// Find and Finger work on Engine::Current() while the frames run on the engine passed in, so both
// must be the same one.
bool UIFinger::ClickAndRun(Engine& engine, std::string_view name, int maxFrames) {
    if (!Click(name)) return false;
    std::shared_ptr<ScriptedPointer> finger = Finger();
    for (int i = 0; i < maxFrames; ++i) {
        engine.Step();
        // The release is routed in the frame it is sampled; one more frame settles a release that
        // the input holds back to the frame after the press.
        if (finger->Finished() && !Input::GetPointer() && !Input::GetPointerUp()) return true;
    }
    return false;
}

}  // namespace platform
