// A headless run: the game booted through start-up on the simulated clock for a number of frames.
#pragma once

#include "app/salon/Options.h"

int RunHeadless(const SalonOptions& options);
