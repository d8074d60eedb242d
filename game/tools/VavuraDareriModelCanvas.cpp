// Placeholder bodies: to be written.
#include "game/tools/VavuraDareriModelCanvas.h"

void VavuraDareriModelCanvas::InitData(platform::Renderer*, EGameLevelMode) {}
void VavuraDareriModelCanvas::OnDestroy() {}
