// 8-bit RGBA texels and their conversion to and from colours with channels in 0..1.
#pragma once

#include <algorithm>
#include <cstdint>

#include <glm/vec4.hpp>

namespace platform {

struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color32() = default;
    constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}

    // Rounds to the nearest byte and clamps outside 0..1, as an 8-bit target stores a colour.
    static Color32 FromColor(const glm::vec4& c) {
        auto q = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return {q(c.r), q(c.g), q(c.b), q(c.a)};
    }
    glm::vec4 ToColor() const {
        constexpr float k = 1.0f / 255.0f;
        return {r * k, g * k, b * k, a * k};
    }

    friend constexpr bool operator==(const Color32&, const Color32&) = default;
};
static_assert(sizeof(Color32) == 4, "texels are packed RGBA bytes");

}  // namespace platform
