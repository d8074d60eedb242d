// What pointer handlers are told: where the pointer is, what it pressed, what it drags, and the
// raycast hits that decided it.
#pragma once

#include <climits>
#include <vector>

#include <glm/glm.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace platform {

class BaseRaycaster;
class Camera;

// One hit of a raycaster. Results are ordered topmost first (see EventSystem::RaycastAll).
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<BaseRaycaster> module;
    float distance = 0.0f;
    glm::vec3 worldPosition{0.0f};
    glm::vec3 worldNormal{0.0f};
    glm::vec2 screenPosition{0.0f};
    // Canvas order of the hit (0 for hits outside canvases) and its root canvas's enable order.
    int sortingOrder = 0;
    uint64_t renderOrder = 0;
    // Sibling indices from the root down to the hit object: a later path draws on top.
    std::vector<int> hierarchy;
    int index = 0;

    bool isValid() const { return static_cast<bool>(gameObject); }
    void Clear() { *this = RaycastResult{}; }
};

class PointerEventData {
public:
    enum class InputButton { Left, Right, Middle };

    int pointerId = 0;
    InputButton button = InputButton::Left;
    glm::vec2 position{0.0f};
    glm::vec2 delta{0.0f};
    glm::vec2 pressPosition{0.0f};

    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;

    // The object under the pointer, the press and click receiver, the object first hit at the press,
    // and the drag receiver.
    Ref<GameObject> pointerEnter;
    Ref<GameObject> pointerPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;

    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0.0f;

    // Whether the pointer moved since the previous frame.
    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
    // The cameras of the raycasters that produced the press hit and the current hit (none for
    // overlay canvases).
    Camera* pressEventCamera() const;
    Camera* enterEventCamera() const;
};

}  // namespace platform
