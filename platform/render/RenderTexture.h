// Render targets: images that drawing, copies and painting write into, the active target that
// read-back reads from, and a pool of temporary targets.
#pragma once

#include <memory>

#include "platform/render/Texture.h"

namespace platform {

enum class RenderTextureFormat { Default, ARGB32, ARGBHalf, Depth };
enum class RenderTextureReadWrite { Default, Linear, sRGB };

// Main thread only, like everything the renderer owns.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, int depth = 0, RenderTextureFormat format = RenderTextureFormat::Default,
                  RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);

    int depth() const { return m_Depth; }
    RenderTextureFormat format() const { return m_Format; }
    RenderTextureReadWrite readWrite() const { return m_ReadWrite; }

    // The image exists from construction; Create and Release exist for callers that manage GPU
    // memory explicitly. A released target reads as transparent black until created again.
    bool Create();
    void Release();
    bool IsCreated() const { return m_Created; }

    // Fills the whole target with one colour.
    void Clear(const glm::vec4& color);

    // The target that read-back (Texture2D::ReadPixels) reads from; null means the screen, which has
    // no image on the CPU side.
    static std::shared_ptr<RenderTexture> active();
    static void SetActive(std::shared_ptr<RenderTexture> target);

    // A target from a small pool of released ones of the same size and format, or a new one.
    // The content of a reused target is undefined, as it would be on a GPU.
    static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depth = 0,
                                                       RenderTextureFormat format = RenderTextureFormat::Default,
                                                       RenderTextureReadWrite readWrite = RenderTextureReadWrite::Default);
    // Empties `target`; the target goes back to the pool only when nothing else still holds it.
    static void ReleaseTemporary(std::shared_ptr<RenderTexture>& target);
    // Drops the pooled targets (and the active target); tests call it between engines.
    static void ResetPool();

private:
    int m_Depth;
    RenderTextureFormat m_Format;
    RenderTextureReadWrite m_ReadWrite;
    bool m_Created = true;
};

}  // namespace platform
