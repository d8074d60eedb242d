// The erase-mode canvas of a brush step.
#include "game/tools/VavuraDareriModelCanvas.h"

#include <string>

#include "platform/log/Log.h"
#include "platform/paint/PaintCanvas.h"
#include "platform/render/Renderer.h"

// Puts a paint canvas on the renderer's object, in erase mode with one paint set per material
// slot, and removes it when this component is destroyed. The weak handle paintCanvas links the two
// halves, and it stays empty when InitData gets no renderer.
void VavuraDareriModelCanvas::InitData(platform::Renderer* renderer, EGameLevelMode mode) {
    if (!renderer) {
        platform::Log::Warning("VavuraDareriModelCanvas on '" + gameObject().name() + "': no renderer for the " +
                               std::string(EnumName(mode)) + " step's part; nothing can be painted");
        return;
    }
    const std::string property = "_" + std::string(EnumName(mode)) + "Tex";
    auto* canvas = renderer->gameObject().AddComponent<platform::PaintCanvas>();
    canvas->eraseMode = true;
    canvas->paintSets.clear();
    const int slots = static_cast<int>(renderer->sharedMaterials().size());
    for (int slot = 0; slot < slots; ++slot) {
        platform::PaintSet set;
        set.materialIndex = slot;
        set.mainTextureName = property;
        set.useMainPaint = true;
        canvas->paintSets.push_back(set);
    }
    paintCanvas = canvas;
}

void VavuraDareriModelCanvas::OnDestroy() {
    // The canvas lives on the renderer's object, which need not be this one, so it is destroyed
    // explicitly.
    if (platform::PaintCanvas* canvas = paintCanvas.Get()) platform::GameObject::Destroy(canvas);
}
