// Windowed play: the game in a window on the real clock until the window closes (or --frames).
#pragma once

#include "app/salon/Options.h"

int RunWindowed(const SalonOptions& options);
