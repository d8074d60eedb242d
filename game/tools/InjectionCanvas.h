// The rectangular target area on a projector material of the body, with its texture-coordinate test.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

class EventMessageArgs;
namespace platform {
class Material;
class Renderer;
class RenderTexture;
class Texture;
}  // namespace platform

// On a body part whose material uses "Game/GameProjector". Main thread only.
class InjectionCanvas : public platform::Component {
public:
    static constexpr const char* shaderNmae = "Game/GameProjector";
    // The area's size in texture-coordinate units (what CheckUV tests).
    static inline float _AreaWight = 0.15f;
    static inline float _AreaHeight = 0.2f;

    std::string mainAreaUVProertyID = "_PaintUV";
    platform::Ref<platform::Renderer> Renderer;
    std::shared_ptr<platform::Material> MainMaterial;  // authored, else found when created

    // The canvas created last, or null.
    static InjectionCanvas* curInjectionCanvas();

    // Centres the area on `uv`.
    void SetArea(glm::vec2 uv);
    // Moves the area's centre by `height` in v.
    void SetHeight(float height);
    // Inside the area, borders excluded.
    bool CheckUV(glm::vec2 uv) const;
    // The texel of the material's "_SubTex" under `uv`.
    glm::vec4 GetBloodColor(glm::vec2 uv) const;
    // A paintable render-target copy of `baseTex` (its size, 8-bit, linear, its filter) bound to
    // `propertyID` on `material`.
    static std::shared_ptr<platform::RenderTexture> CreateRenderTexture(const std::shared_ptr<platform::Texture>& baseTex,
                                                                        const std::string& propertyID,
                                                                        platform::Material& material);

    void OnEndTake(EventMessageArgs* args);

    void Awake() override;
    void OnDestroy() override;

private:
    void HideArea();
};
