// Placeholder bodies: to be written.
#include "game/tools/BrushControl.h"

void BrushControl::ExitGameMode() {}
