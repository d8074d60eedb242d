// The GL copies of CPU-side textures and meshes: made on first use, refreshed when the CPU side's
// revision changes (Texture::updateCount, Mesh::version), dropped when the CPU object is gone.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/render/Mesh.h"
#include "platform/render/Texture.h"

namespace platform {

// Counts since the last ResetCounters, for tests and benchmarks.
struct UploadCounters {
    int textureUploads = 0;
    int meshUploads = 0;
};

// Needs a current GL context, which must outlive it. Main thread only.
class GLTextureCache {
public:
    GLTextureCache();
    ~GLTextureCache();
    GLTextureCache(const GLTextureCache&) = delete;
    GLTextureCache& operator=(const GLTextureCache&) = delete;

    // The GL texture that shows `texture` as it is now (uploaded when its pixels changed since the
    // last call). Null gives 0.
    unsigned Get(const std::shared_ptr<const Texture>& texture);
    // 1x1 stand-ins for unbound texture properties: opaque white, transparent black, any colour.
    unsigned White() const { return m_White; }
    unsigned Transparent() const { return m_Transparent; }
    unsigned Solid(Color32 color);
    // Frees the GL textures whose CPU image has been destroyed.
    void Collect();
    size_t size() const { return m_Entries.size(); }

    UploadCounters& counters() { return m_Counters; }

private:
    struct Entry {
        std::weak_ptr<const Texture> source;
        unsigned id = 0;
        uint64_t updateCount = 0;
        int width = 0, height = 0;
        int filter = -1, wrap = -1;
    };
    void Upload(const Texture& texture, Entry& entry);

    std::unordered_map<const Texture*, Entry> m_Entries;
    std::unordered_map<uint32_t, unsigned> m_Solids;
    unsigned m_White = 0, m_Transparent = 0;
    UploadCounters m_Counters;
};

// A mesh as vertex and index buffers: interleaved position, normal and texture coordinate.
struct GLMesh {
    unsigned vao = 0, vertexBuffer = 0, indexBuffer = 0;
    int vertexCount = 0;
    int indexCount = 0;
    size_t vertexCapacity = 0, indexCapacity = 0;  // bytes allocated
};

class GLMeshCache {
public:
    GLMeshCache() = default;
    ~GLMeshCache();
    GLMeshCache(const GLMeshCache&) = delete;
    GLMeshCache& operator=(const GLMeshCache&) = delete;

    // The buffers of `mesh` as it is now (uploaded when its version changed); null for no mesh.
    const GLMesh* Get(const std::shared_ptr<const Mesh>& mesh);
    void Collect();
    size_t size() const { return m_Entries.size(); }

    UploadCounters& counters() { return m_Counters; }

private:
    struct Entry {
        std::weak_ptr<const Mesh> source;
        uint64_t version = 0;
        bool uploaded = false;
        GLMesh gl;
    };
    void Upload(const Mesh& mesh, GLMesh& gl);
    static void Free(GLMesh& gl);

    std::unordered_map<const Mesh*, Entry> m_Entries;
    UploadCounters m_Counters;
};

}  // namespace platform
