// Canvases: the roots UI is drawn and touched through, with their sorting order, placement on the
// screen and scale factor.
//
// A root canvas sizes its rectangle to the screen divided by the scale factor (its CanvasScaler's,
// when it has one) and places itself: in overlay mode screen pixels are world units (z 0), in camera
// mode it faces `worldCamera` at `planeDistance` and fills its view. World-space canvases keep
// whatever rectangle and pose they were given. A nested canvas sorts with its parent unless
// `overrideSorting` is on. Canvases refresh their placement each frame before pointer routing
// (see EventSystem) and when enabled.
#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "platform/ui/UIBehaviour.h"

namespace platform {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public UIBehaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100.0f;
    // Used by image native sizes: sprite pixels per canvas unit at scale 1.
    float referencePixelsPerUnit = 100.0f;

    int sortingOrder() const { return m_SortingOrder; }
    void SetSortingOrder(int order) { m_SortingOrder = order; }
    bool overrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool on) { m_OverrideSorting = on; }

    // The nearest enabled canvas above this one, or nullptr for a root canvas.
    Canvas* parentCanvas() const;
    bool isRootCanvas() const { return parentCanvas() == nullptr; }
    Canvas* rootCanvas() const;
    // The order this canvas draws and takes touches in: its own for a root canvas or one with
    // override sorting, else its parent's.
    int effectiveSortingOrder() const;
    // Order among root canvases with the same sorting order: later-enabled ones are on top.
    uint64_t renderOrder() const { return rootCanvas()->m_RenderOrder; }

    // Root canvases: the factor from canvas units to screen pixels.
    float scaleFactor() const;
    // Without a CanvasScaler the scale factor is this value (1 by default).
    void SetScaleFactor(float factor) { m_ScaleFactor = factor; }
    // The camera touches are converted through: none in overlay mode (and in camera mode without a
    // camera); the world camera, else the main camera, for world-space canvases.
    Camera* eventCamera() const;

    // Re-places this canvas when it is a root canvas (size, pose, scale).
    void Refresh();
    // Refreshes every enabled root canvas of the current engine.
    static void ForceUpdateCanvases();
    // Enabled canvases of the current engine, in the order they were enabled.
    static std::vector<Canvas*> EnabledCanvases();
    // The nearest enabled canvas on `object` or above it.
    static Canvas* Of(const GameObject& object);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    int m_SortingOrder = 0;
    bool m_OverrideSorting = false;
    float m_ScaleFactor = 1.0f;
    uint64_t m_RenderOrder = 0;
};

}  // namespace platform
