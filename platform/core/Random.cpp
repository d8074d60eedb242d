// One 64-bit Mersenne Twister for the main thread's game randomness.
#include "platform/core/Random.h"

#include <random>

namespace platform {
namespace {
std::mt19937_64& Generator() {
    static std::mt19937_64 generator{std::random_device{}()};
    return generator;
}
}  // namespace

void Random::InitState(uint64_t seed) { Generator().seed(seed); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Generator());
}

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    // 24 random bits over [0, 2^24] inclusive, so both ends can come up.
    std::uniform_int_distribution<uint32_t> d(0, 1u << 24);
    const float t = static_cast<float>(d(Generator())) / static_cast<float>(1u << 24);
    return min + (max - min) * t;
}

float Random::value() { return Range(0.0f, 1.0f); }

}  // namespace platform
