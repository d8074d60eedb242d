// The player's eyes: projections, camera rays, texel reads and UI hit tests.
#include "game/autoplay/ScreenLook.h"

#include <algorithm>
#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Aabb.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventHandlers.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RectTransformUtility.h"

namespace autoplay {

platform::Camera* ScreenLook::Camera() { return platform::Camera::main(); }

std::optional<glm::vec2> ScreenLook::OnScreen(const glm::vec3& world) {
    platform::Camera* camera = Camera();
    if (!camera) return std::nullopt;
    const glm::vec3 screen = camera->WorldToScreenPoint(world);
    if (screen.z <= 0.0f) return std::nullopt;
    return glm::vec2(screen);
}

ScreenRect ScreenLook::RectOf(const platform::Aabb& box) {
    ScreenRect rect{glm::vec2(std::numeric_limits<float>::max()), glm::vec2(std::numeric_limits<float>::lowest())};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 p{corner & 1 ? box.max.x : box.min.x, corner & 2 ? box.max.y : box.min.y,
                          corner & 4 ? box.max.z : box.min.z};
        if (auto s = OnScreen(p)) {
            rect.min = glm::min(rect.min, *s);
            rect.max = glm::max(rect.max, *s);
        }
    }
    const platform::Engine& engine = platform::Engine::Current();
    rect.min = glm::max(rect.min, glm::vec2(0.0f));
    rect.max = glm::min(rect.max, glm::vec2(engine.screenWidth() - 1, engine.screenHeight() - 1));
    return rect;
}

std::optional<SurfacePoint> ScreenLook::Look(glm::vec2 screen, const platform::Collider& target, int layerMask,
                                             float maxDistance) {
    platform::Camera* camera = Camera();
    if (!camera) return std::nullopt;
    platform::Ray ray = camera->ScreenPointToRay(screen);
    ray.direction = glm::normalize(ray.direction);
    // The target alone first (most rays of a look miss it), then whether anything lies before it.
    auto onTarget = target.Raycast(ray, maxDistance);
    if (!onTarget) return std::nullopt;
    auto first = platform::Physics::Raycast(ray, onTarget->distance + 1e-4f, layerMask);
    if (first && first->collider.Get() != &target) return std::nullopt;
    return SurfacePoint{screen, onTarget->point, onTarget->textureCoord};
}

std::vector<SurfacePoint> ScreenLook::Survey(const ScreenRect& rect, float step, const platform::Collider& target,
                                             int layerMask, float maxDistance) {
    std::vector<SurfacePoint> seen;
    if (rect.empty() || step <= 0.0f) return seen;
    // Centred in the rectangle, so that a small part still gets a sample in its middle.
    const glm::vec2 size = rect.max - rect.min;
    const int columns = static_cast<int>(size.x / step) + 1;
    const int rows = static_cast<int>(size.y / step) + 1;
    const glm::vec2 origin = rect.min + (size - glm::vec2(columns - 1, rows - 1) * step) * 0.5f;
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            if (auto point = Look(origin + glm::vec2(column, row) * step, target, layerMask, maxDistance))
                seen.push_back(*point);
    return seen;
}

glm::ivec2 ScreenLook::TexelIndex(const platform::Texture& texture, glm::vec2 uv) {
    const float u = uv.x - std::floor(uv.x), v = uv.y - std::floor(uv.y);
    return {std::clamp(static_cast<int>(u * texture.width()), 0, texture.width() - 1),
            std::clamp(static_cast<int>(v * texture.height()), 0, texture.height() - 1)};
}

std::optional<glm::u8vec4> ScreenLook::TexelAt(const platform::Material& material, std::string_view property,
                                               glm::vec2 uv) {
    const std::shared_ptr<platform::Texture> texture = material.GetTexture(property);
    if (!texture || texture->width() <= 0 || texture->height() <= 0 || texture->PixelCount() == 0) return std::nullopt;
    const glm::vec2 placed = uv * material.GetTextureScale(property) + material.GetTextureOffset(property);
    const glm::ivec2 texel = TexelIndex(*texture, placed);
    const auto& c = texture->RawPixels()[static_cast<size_t>(texel.x) + static_cast<size_t>(texel.y) * texture->width()];
    return glm::u8vec4(c.r, c.g, c.b, c.a);
}

std::optional<glm::vec2> ScreenLook::TapPoint(const platform::GameObject& control) {
    if (!control.activeInHierarchy() || control.IsDestroying()) return std::nullopt;
    platform::RectTransform* rect = platform::RectTransform::Of(control);
    platform::Canvas* canvas = platform::Canvas::Of(control);
    if (!rect || !canvas) return std::nullopt;
    const glm::vec3 centre = rect->transform().TransformPoint(glm::vec3(rect->rect().center(), 0.0f));
    const glm::vec2 point = platform::RectTransformUtility::WorldToScreenPoint(canvas->eventCamera(), centre);
    platform::GameObject* top = platform::EventSystem::current().RaycastTop(point);
    if (!top) return std::nullopt;
    platform::GameObject* receiver = platform::ExecuteEvents::GetEventHandler<platform::IPointerClickHandler>(top);
    if (!receiver) receiver = platform::ExecuteEvents::GetEventHandler<platform::IPointerDownHandler>(top);
    if (receiver != &control) return std::nullopt;
    return point;
}

}  // namespace autoplay
