// Relative dragging within the screen margins.
#include "game/character/ScreenDrag.h"

#include <algorithm>

#include "platform/camera/Camera.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"

// Turns pointer movement into object movement: Update measures the change since the last frame,
// and SetMove applies it in screen space, clamps it and converts back to world space.
platform::Camera* ScreenDrag::Camera() const { return platform::Camera::main(); }

void ScreenDrag::Update() {
    using platform::Input;
    if (Input::GetPointerDown()) {
        // The first frame of a touch only records the pointer, as the stored position still
        // belongs to the previous touch.
        isTouch = true;
    } else if (isTouch && Input::GetPointer()) {
        SetMove(Input::pointerPosition() - lastInputPos);
    } else {
        if (Input::GetPointerUp()) isTouch = false;
        return;
    }
    lastInputPos = Input::pointerPosition();
}

void ScreenDrag::SetMove(const glm::vec3& offset) {
    platform::Camera* camera = Camera();
    if (!camera) return;
    glm::vec3 screen = camera->WorldToScreenPoint(transform().position()) + offset;
    const float width = static_cast<float>(platform::Screen::width());
    const float height = static_cast<float>(platform::Screen::height());
    // Margins wider than the screen leave the left and bottom ones in force.
    screen.x = std::max(LeftWigth, std::min(screen.x, width - RightWigth));
    // Only x and y are clamped; z carries the depth needed for the way back. On a screen 1080 high
    // with a top margin of 100, y = 1050 becomes 980.
    screen.y = std::max(DownHeight, std::min(screen.y, height - TopHeight));
    lastScreenPos = screen;
    transform().SetPosition(camera->ScreenToWorldPoint(screen));
    if (OnMove) OnMove();
}
