// Seedable process-wide randomness: integers in [min, max), floats in [min, max].
#pragma once

#include <cstdint>

namespace platform {

struct Random {
    // Reseeds the generator (--seed N). Without it the seed comes from the system.
    static void InitState(uint64_t seed);
    // A uniform integer in [min, max); min when max <= min.
    static int Range(int min, int max);
    // A uniform float in [min, max] (both ends included); min when max <= min.
    static float Range(float min, float max);
    // A uniform float in [0, 1].
    static float value();
};

}  // namespace platform
