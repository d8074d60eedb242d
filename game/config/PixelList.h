// The texel positions of a mask texture whose alpha is above 0: what a paint step must clear.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/serial/Fields.h"

namespace platform {
class Texture2D;
}

class PixelList {
public:
    int32_t count = 0;               // number of points when the list was built
    std::vector<glm::ivec2> list;    // (column, row); by column ascending, then row ascending

    PixelList() = default;
    // Builds the list from `tex` (null gives an empty list). A texture that cannot be read on the
    // CPU gives an empty list and reports "图片像素不可读：" with its name through the editor dialog.
    explicit PixelList(const platform::Texture2D* tex);

    // Both copies are full copies: C++ value semantics already keep the lists apart, so the shared
    // list of a shallow copy would only invite aliasing faults.
    PixelList Copy() const { return *this; }
    PixelList Clone() const { return *this; }

    friend bool operator==(const PixelList&, const PixelList&) = default;

    static constexpr auto Fields() {
        return platform::FieldList(SALON_FIELD(PixelList, count), SALON_FIELD(PixelList, list));
    }
};
