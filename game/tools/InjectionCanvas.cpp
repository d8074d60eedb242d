// The target area: placement, the strict inside test, the blood colour under a coordinate.
#include "game/tools/InjectionCanvas.h"

#include <algorithm>

#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "platform/log/Log.h"
#include "platform/render/Graphics.h"
#include "platform/render/Material.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture2D.h"

namespace {

// The function-local static is built on first use, so the slot is ready whichever canvas wakes
// first.
platform::Ref<InjectionCanvas>& Current() {
    static platform::Ref<InjectionCanvas> current;
    return current;
}

}  // namespace

InjectionCanvas* InjectionCanvas::curInjectionCanvas() { return Current().Get(); }

// An authored material wins; otherwise the first material on the renderer with the right shader
// name is taken. With neither, a warning is logged and the canvas still registers, but the methods
// that need the material do nothing, or return false or zero.
void InjectionCanvas::Awake() {
    Current() = platform::Ref<InjectionCanvas>(this);
    if (!MainMaterial) {
        Renderer = GetComponent<platform::Renderer>();
        if (platform::Renderer* renderer = Renderer.Get())
            for (const auto& material : renderer->materials())
                if (material && material->shader() && material->shader()->name() == shaderNmae) {
                    MainMaterial = material;
                    break;
                }
        if (!MainMaterial)
            platform::Log::Warning("InjectionCanvas on '" + gameObject().name() + "': no material with the shader " +
                                   shaderNmae);
    }
    EventManager::RegisterEvent(EventKey::EndTake, EventListener::Of(this, &InjectionCanvas::OnEndTake));
    // Comes after the search because HideArea returns at once while MainMaterial is null.
    HideArea();
}

void InjectionCanvas::OnDestroy() {
    EventManager::UnregisterEvent(EventKey::EndTake, EventListener::Of(this, &InjectionCanvas::OnEndTake));
    // A canvas created later may already hold the slot, and destroying this one must not clear it.
    if (Current().Get() == this) Current().Reset();
}

// Zeroes only the sizes held by the material; the centre and the static sizes that CheckUV uses
// stay as they are.
void InjectionCanvas::HideArea() {
    if (!MainMaterial) return;
    MainMaterial->SetFloat("_AreaWight", 0.0f);
    MainMaterial->SetFloat("_AreaHeight", 0.0f);
}

void InjectionCanvas::OnEndTake(EventMessageArgs*) { HideArea(); }

void InjectionCanvas::SetArea(glm::vec2 uv) {
    if (MainMaterial) MainMaterial->SetVector(mainAreaUVProertyID, {uv.x, uv.y, 0.0f, 0.0f});
}

void InjectionCanvas::SetHeight(float height) {
    if (!MainMaterial) return;
    // The centre is stored nowhere but in the material, so it is read back, shifted in v and
    // written whole, which keeps u. The result is not clamped to [0, 1].
    glm::vec4 area = MainMaterial->GetVector(mainAreaUVProertyID);
    area.y += height;
    MainMaterial->SetVector(mainAreaUVProertyID, area);
}

// With the default sizes and a centre of (0.5, 0.5), the half sizes are 0.075 and 0.1, so u must
// lie between 0.425 and 0.575 and v between 0.4 and 0.6.
bool InjectionCanvas::CheckUV(glm::vec2 uv) const {
    if (!MainMaterial) return false;
    const glm::vec4 c = MainMaterial->GetVector(mainAreaUVProertyID);
    const float w = _AreaWight * 0.5f, h = _AreaHeight * 0.5f;
    return c.x - w < uv.x && uv.x < c.x + w && c.y - h < uv.y && uv.y < c.y + h;
}

glm::vec4 InjectionCanvas::GetBloodColor(glm::vec2 uv) const {
    if (!MainMaterial) return glm::vec4(0.0f);
    std::shared_ptr<platform::Texture> sub = MainMaterial->GetTexture("_SubTex");
    if (!sub || sub->width() <= 0 || sub->height() <= 0) {
        platform::Log::Warning("InjectionCanvas on '" + gameObject().name() + "': no \"_SubTex\" to read");
        return glm::vec4(0.0f);
    }
    // On a texture 256 wide, u = 0.5 gives column 128, while u = 1 gives 256 and is clamped to
    // 255, the last valid column.
    const int x = std::clamp(static_cast<int>(uv.x * static_cast<float>(sub->width())), 0, sub->width() - 1);
    const int y = std::clamp(static_cast<int>(uv.y * static_cast<float>(sub->height())), 0, sub->height() - 1);
    if (auto* readable = dynamic_cast<platform::Texture2D*>(sub.get())) return readable->GetPixel(x, y);
    // Other texture types are read from a flat array, row after row: at width 256, texel (10, 2)
    // is element 522.
    return sub->RawPixels()[x + y * sub->width()].ToColor();
}

std::shared_ptr<platform::RenderTexture> InjectionCanvas::CreateRenderTexture(
    const std::shared_ptr<platform::Texture>& baseTex, const std::string& propertyID, platform::Material& material) {
    if (!baseTex) return nullptr;
    auto target = std::make_shared<platform::RenderTexture>(baseTex->width(), baseTex->height(), 0,
                                                            platform::RenderTextureFormat::ARGB32,
                                                            platform::RenderTextureReadWrite::Linear);
    target->filterMode = baseTex->filterMode;
    platform::Graphics::Blit(*baseTex, target.get());
    material.SetTexture(propertyID, target);
    return target;
}
