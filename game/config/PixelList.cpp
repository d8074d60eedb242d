// Building a pixel list from a mask texture.
#include "game/config/PixelList.h"

#include "game/core/Util.h"
#include "platform/render/Texture2D.h"

// Collects the mask's non-transparent texels. Pixels lie row by row (x + y * width), but x is the
// outer loop, which gives the list its column-first order. Both early returns leave it empty with
// count 0.
PixelList::PixelList(const platform::Texture2D* tex) {
    if (!tex) return;
    if (!tex->isReadable()) {
        Util::EditorDisplayDialog("图片像素不可读：" + tex->name, "", nullptr, nullptr);
        return;
    }
    const int width = tex->width();
    const int height = tex->height();
    const platform::Color32* pixels = tex->RawPixels();
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (pixels[x + y * width].a > 0) list.emplace_back(x, y);
    count = static_cast<int32_t>(list.size());
}
