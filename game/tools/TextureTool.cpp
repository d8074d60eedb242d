// Texture read-back through a temporary render target, blending on a worker, the dominant colour.
#include "game/tools/TextureTool.h"

#include <array>
#include <map>
#include <vector>

#include "game/core/Loom.h"
#include "game/core/Util.h"
#include "platform/render/Graphics.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"

// Copies textures into readable form, blends two of them off the main thread, and samples one down
// to a single opaque colour. The read-back goes through a temporary render target, because
// ReadPixels takes its pixels from the active target. Blending splits in three: pixels are copied
// out on the calling thread, mixed by ColorBlend on a worker, and turned into a texture back on
// the main thread.
std::shared_ptr<platform::Texture2D> TextureTool::RenderTexture2Texture2D(
    const std::shared_ptr<platform::Texture>& texture) {
    if (!texture) return nullptr;
    const int width = texture->width();
    const int height = texture->height();
    std::shared_ptr<platform::RenderTexture> temporary = platform::RenderTexture::GetTemporary(
        width, height, 0, platform::RenderTextureFormat::Default, platform::RenderTextureReadWrite::Linear);
    platform::Graphics::Blit(*texture, temporary.get());
    std::shared_ptr<platform::RenderTexture> previous = platform::RenderTexture::active();
    platform::RenderTexture::SetActive(temporary);
    auto readable = std::make_shared<platform::Texture2D>(width, height, platform::TextureFormat::RGBA32, false);
    readable->name = texture->name;
    readable->ReadPixels({0, 0, width, height}, 0, 0);
    readable->Apply();
    // Restored before the release, so that the active target is not one already handed back.
    platform::RenderTexture::SetActive(previous);
    platform::RenderTexture::ReleaseTemporary(temporary);
    return readable;
}

void TextureTool::BlendTextureAsync(const std::shared_ptr<platform::Texture2D>& baseTex,
                                    const std::shared_ptr<platform::Texture2D>& subTex,
                                    std::function<void(std::shared_ptr<platform::Texture2D>)> res) {
    // Pixels are paired by index, so both sizes must match. On this path res is not called, and a
    // caller waiting for it gets no answer.
    if (!baseTex || !subTex || baseTex->width() != subTex->width() || baseTex->height() != subTex->height()) {
        Util::EditorDisplayDialog("混合贴图失败：TextureTool.BlendTexture()", "", nullptr, nullptr);
        return;
    }
    struct Job {
        std::vector<glm::vec4> base, sub, result;
        int width = 0, height = 0;
    };
    // Shared so that the pixel data outlives this call; the worker uses these copies and never
    // touches a texture.
    auto job = std::make_shared<Job>();
    job->base = baseTex->GetPixels();
    job->sub = subTex->GetPixels();
    job->result.resize(job->base.size());
    job->width = baseTex->width();
    job->height = baseTex->height();
    Loom::Current();
    Loom::RunAsync([job, res = std::move(res)]() mutable {
        // An unreadable texture gives no pixels; the missing ones blend as transparent black.
        for (size_t i = 0; i < job->result.size(); ++i)
            job->result[i] = ColorBlend(job->base[i], i < job->sub.size() ? job->sub[i] : glm::vec4(0.0f), 1.0f);
        // Textures are created and filled on the main thread, so only the finished pixel array
        // crosses over.
        Loom::QueueOnMainThread([job = std::move(job), res = std::move(res)] {
            auto texture = std::make_shared<platform::Texture2D>(job->width, job->height,
                                                                 platform::TextureFormat::RGBA32, false);
            // An unreadable base leaves the result empty; the fill is then skipped, but res still
            // receives a texture of the right size.
            if (job->result.size() == static_cast<size_t>(job->width) * static_cast<size_t>(job->height))
                texture->SetPixels(job->result);
            texture->Apply();
            if (res) res(texture);
        });
    });
}

// With fade 1, red (1, 0, 0, 1) under blue (0, 0, 1, 0.5) gives k = 0.5 and the result (0.5, 0,
// 0.5, 1). The base alpha is put back, so a blend never changes the base's transparency.
glm::vec4 TextureTool::ColorBlend(glm::vec4 baseColor, glm::vec4 BlendColor, float BlendFade) {
    const float k = BlendColor.a * BlendFade;
    glm::vec4 result = baseColor * (1.0f - k) + BlendColor * k;
    result.a = baseColor.a;
    return result;
}

glm::vec4 TextureTool::ReadBrushColor(const std::shared_ptr<platform::Texture2D>& baseTex) {
    if (!baseTex) return {0.0f, 0.0f, 0.0f, 1.0f};
    const std::vector<glm::vec4> pixels = baseTex->GetPixels();
    using Key = std::array<float, 4>;
    std::map<Key, size_t> slot;                   // colour -> index in `seen`
    std::vector<std::pair<Key, int>> seen;        // insertion order, with the repeat count
    // Reads every fourth pixel to save work: ten pixels give indices 0, 4 and 8.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        // Keys compare exact floats, so two nearly equal shades count as different colours.
        const Key key{pixels[i].r, pixels[i].g, pixels[i].b, pixels[i].a};
        auto [it, added] = slot.emplace(key, seen.size());
        if (added) seen.push_back({key, 0});
        else seen[it->second].second += 1;
    }
    glm::vec4 color(0.0f, 0.0f, 0.0f, 1.0f);
    for (const auto& [key, count] : seen)
        if (count > 0) color = {key[0], key[1], key[2], 1.0f};
    return color;
}
