// Canvases: registry, sorting and placement of root canvases.
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/RectTransform.h"

namespace platform {

namespace {

// Canvases enabled on one engine run; tests make engines one after another.
struct CanvasRegistry {
    uint64_t run = 0;
    std::vector<Ref<Canvas>> canvases;
    // Last order given out; it counts up on each enable.
    uint64_t nextOrder = 0;
};

// Compares the run id on each call, so canvases and order numbers left from an earlier engine are
// dropped before they are read. Without an engine the run id is 0.
CanvasRegistry& Registry() {
    static CanvasRegistry registry;
    Engine* engine = Engine::TryCurrent();
    uint64_t run = engine ? engine->runId() : 0;
    if (registry.run != run) registry = CanvasRegistry{run, {}, 0};
    return registry;
}

}  // namespace

// Looks at the object itself first, then its parents. Disabled canvases are passed over, so the
// walk goes on to an enabled one higher up.
Canvas* Canvas::Of(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        for (Canvas* c : t->gameObject().GetComponents<Canvas>())
            if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

Canvas* Canvas::parentCanvas() const {
    Transform* parent = transform().parent();
    return parent ? Of(parent->gameObject()) : nullptr;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    while (Canvas* p = c->parentCanvas()) c = p;
    return const_cast<Canvas*>(c);
}

// Climbs until a canvas overrides sorting or has no parent canvas. A nested canvas with order 5
// and no override under a root of order 2 gives 2.
int Canvas::effectiveSortingOrder() const {
    const Canvas* c = this;
    while (!c->m_OverrideSorting) {
        Canvas* p = c->parentCanvas();
        if (!p) break;
        c = p;
    }
    return c->m_SortingOrder;
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    // World-space canvases ignore both the scaler and the set factor.
    if (root->renderMode == RenderMode::WorldSpace) return 1.0f;
    if (CanvasScaler* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->ScaleFactorFor(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    return root->m_ScaleFactor;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera.Get();
        case RenderMode::WorldSpace:
        default: return root->worldCamera ? root->worldCamera.Get() : Camera::main();
    }
}

void Canvas::Refresh() {
    if (!isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
    RectTransform* rt = RectTransform::Ensure(gameObject());
    float width = static_cast<float>(Screen::width());
    float height = static_cast<float>(Screen::height());
    float scale = scaleFactor();
    // The scale is a divisor below, so zero or less falls back to 1.
    if (scale <= 0) scale = 1.0f;
    // With both anchors on one point the size delta is the whole size: a 1080x1920 screen at scale
    // 2 gives 540x960 units. The centred pivot lets the pose below be given as the screen's
    // centre.
    if (rt->anchorMin() != glm::vec2(0.0f)) rt->SetAnchorMin(glm::vec2(0.0f));
    if (rt->anchorMax() != glm::vec2(0.0f)) rt->SetAnchorMax(glm::vec2(0.0f));
    if (rt->pivot() != glm::vec2(0.5f)) rt->SetPivot(glm::vec2(0.5f));
    rt->SetSizeDelta({width / scale, height / scale});

    Transform& t = transform();
    Camera* camera = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
    // Camera mode without a camera is placed like an overlay.
    if (!camera) {
        // Overlay: one canvas unit is `scale` screen pixels, world units are pixels.
        t.SetPositionAndRotation({width * 0.5f, height * 0.5f, 0.0f}, glm::quat(1, 0, 0, 0));
        t.SetLocalScale(glm::vec3(scale));
        return;
    }
    // Facing the camera at planeDistance and filling its view: the camera's screen x and y are its
    // right and up, so the canvas takes the camera's rotation.
    float d = planeDistance;
    glm::vec3 center = camera->ScreenToWorldPoint({width * 0.5f, height * 0.5f, d});
    glm::vec3 rightEdge = camera->ScreenToWorldPoint({width, height * 0.5f, d});
    // Centre to right edge is half the view's width at this distance.
    float worldWidth = 2.0f * glm::length(rightEdge - center);
    // World units per canvas unit: a view 10 wide over 1000 pixels at scale 2 spans 500 units, so
    // each is 0.02.
    float unit = worldWidth / (width / scale);
    t.SetPositionAndRotation(center, camera->transform().rotation());
    t.SetLocalScale(glm::vec3(unit));
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* c : EnabledCanvases())
        if (c->isRootCanvas()) c->Refresh();
}

std::vector<Canvas*> Canvas::EnabledCanvases() {
    CanvasRegistry& r = Registry();
    // Refs whose canvas is gone are dropped first, so the returned copy holds no null pointers.
    std::erase_if(r.canvases, [](const Ref<Canvas>& c) { return !c; });
    std::vector<Canvas*> out;
    out.reserve(r.canvases.size());
    for (const Ref<Canvas>& c : r.canvases) out.push_back(c.Get());
    return out;
}

void Canvas::Awake() { RectTransform::Ensure(gameObject()); }

void Canvas::OnEnable() {
    CanvasRegistry& r = Registry();
    // Enabling again gives a higher number, which lifts a root canvas above others of equal
    // sorting order.
    m_RenderOrder = ++r.nextOrder;
    r.canvases.push_back(Ref<Canvas>(this));
    Refresh();
}

void Canvas::OnDisable() {
    CanvasRegistry& r = Registry();
    std::erase_if(r.canvases, [this](const Ref<Canvas>& c) { return !c || c.Get() == this; });
}

}  // namespace platform
