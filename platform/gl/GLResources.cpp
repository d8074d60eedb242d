// Texture and mesh uploads. Pixels are stored bottom row first, which is GL's row order too.
#include "platform/gl/GLResources.h"

#include <vector>

#include <GLES3/gl3.h>

#include "platform/gl/GLProgram.h"

namespace platform {

namespace {

// Keeps one GL object per CPU image or mesh, found by the object's address. Get looks the entry
// up, starts it over when its weak reference no longer leads to the object asked for, and calls
// Upload only when the recorded revision (or, for images, the size) differs. Entries hold weak
// references, so the caches keep no image or mesh alive; the copies of dead ones stay until
// Collect, a reused address or the destructor frees them. Texture uploads leave their texture
// bound to GL_TEXTURE_2D, so a caller must bind again what it draws with.
unsigned SolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    const uint8_t pixel[4] = {r, g, b, a};
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // GL's default minifying filter reads mipmaps; with only level 0 present the texture would be
    // incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return id;
}

// Repeat, and a value outside the listed modes, leave the switch and take the final return.
GLint WrapOf(TextureWrapMode mode) {
    switch (mode) {
        case TextureWrapMode::Clamp: return GL_CLAMP_TO_EDGE;
        case TextureWrapMode::Mirror: return GL_MIRRORED_REPEAT;
        case TextureWrapMode::Repeat: break;
    }
    return GL_REPEAT;
}

}  // namespace

GLTextureCache::GLTextureCache() {
    m_White = SolidTexture(255, 255, 255, 255);
    m_Transparent = SolidTexture(0, 0, 0, 0);
}

GLTextureCache::~GLTextureCache() {
    for (auto& [key, entry] : m_Entries) glDeleteTextures(1, &entry.id);
    for (auto& [key, id] : m_Solids) glDeleteTextures(1, &id);
    glDeleteTextures(1, &m_White);
    glDeleteTextures(1, &m_Transparent);
}

// Each colour is made once and kept until the destructor; Collect leaves these alone, as no CPU
// image stands behind them.
unsigned GLTextureCache::Solid(Color32 color) {
    // One byte per channel, red lowest: (1, 2, 0, 255) becomes 0xFF000201, so different colours
    // can't share a key.
    const uint32_t key = uint32_t(color.r) | uint32_t(color.g) << 8 | uint32_t(color.b) << 16 | uint32_t(color.a) << 24;
    auto [it, fresh] = m_Solids.try_emplace(key, 0u);
    if (fresh) it->second = SolidTexture(color.r, color.g, color.b, color.a);
    return it->second;
}

// Pixels and sampling are tracked apart: a changed filter or wrap mode only resets parameters,
// while a changed revision or size goes through Upload, which then forces the parameters to be set
// again.
unsigned GLTextureCache::Get(const std::shared_ptr<const Texture>& texture) {
    if (!texture) return 0;
    auto [it, fresh] = m_Entries.try_emplace(texture.get());
    Entry& entry = it->second;
    // An address reused by a new image after the old one died: start over.
    if (!fresh && entry.source.lock() != texture) {
        glDeleteTextures(1, &entry.id);
        // The blank entry has size 0x0, so Upload allocates storage for the new id instead of
        // writing into storage it does not have.
        entry = Entry{};
        fresh = true;
    }
    if (fresh) {
        entry.source = texture;
        glGenTextures(1, &entry.id);
        Upload(*texture, entry);
    } else if (entry.updateCount != texture->updateCount() || entry.width != texture->width() ||
               entry.height != texture->height()) {
        Upload(*texture, entry);
    }
    const int filter = static_cast<int>(texture->filterMode);
    const int wrap = static_cast<int>(texture->wrapMode);
    if (entry.filter != filter || entry.wrap != wrap) {
        glBindTexture(GL_TEXTURE_2D, entry.id);
        const GLint f = texture->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, WrapOf(texture->wrapMode));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, WrapOf(texture->wrapMode));
        entry.filter = filter;
        entry.wrap = wrap;
    }
    return entry.id;
}

void GLTextureCache::Upload(const Texture& texture, Entry& entry) {
    glBindTexture(GL_TEXTURE_2D, entry.id);
    // Unpack alignment is context-wide state, so it is set before each upload. Rows of 4-byte
    // pixels are always a multiple of 4 long, hence no padding is expected between them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const int w = texture.width(), h = texture.height();
    // An image without pixels still gets a valid texture, one transparent texel. The real size is
    // recorded below, so Get does not upload again on each call, and a later non-empty size
    // differs and allocates.
    if (w <= 0 || h <= 0) {
        const uint8_t none[4] = {0, 0, 0, 0};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, none);
    } else if (w == entry.width && h == entry.height) {
        // Same size as the last upload: the pixels are overwritten in the existing storage,
        // without a new allocation.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, texture.RawPixels());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.RawPixels());
    }
    entry.width = w;
    entry.height = h;
    entry.updateCount = texture.updateCount();
    entry.filter = -1;  // a new image takes its sampling parameters afresh
    ++m_Counters.textureUploads;
}

// erase returns the next entry, so the iterator advances by hand only when the entry is kept.
void GLTextureCache::Collect() {
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        if (it->second.source.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = m_Entries.erase(it);
        } else {
            ++it;
        }
    }
}

GLMeshCache::~GLMeshCache() {
    for (auto& [key, entry] : m_Entries) Free(entry.gl);
}

// Resetting to zeros matters as much as deleting: Upload takes a zero vao as the sign to create
// objects, and zero capacities make it allocate before writing.
void GLMeshCache::Free(GLMesh& gl) {
    if (gl.vao) glDeleteVertexArrays(1, &gl.vao);
    if (gl.vertexBuffer) glDeleteBuffers(1, &gl.vertexBuffer);
    if (gl.indexBuffer) glDeleteBuffers(1, &gl.indexBuffer);
    gl = GLMesh{};
}

// The returned pointer leads into the map's node, so adding other meshes does not move it; it ends
// when Collect erases the entry.
const GLMesh* GLMeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (!mesh) return nullptr;
    auto [it, fresh] = m_Entries.try_emplace(mesh.get());
    Entry& entry = it->second;
    if (!fresh && entry.source.lock() != mesh) {
        Free(entry.gl);
        entry = Entry{};
    }
    // The flag is needed besides the version: a new entry starts at version 0, which a mesh's own
    // version could equal before anything was uploaded.
    if (!entry.uploaded || entry.version != mesh->version()) {
        entry.source = mesh;
        Upload(*mesh, entry.gl);
        entry.version = mesh->version();
        entry.uploaded = true;
    }
    return &entry.gl;
}

void GLMeshCache::Upload(const Mesh& mesh, GLMesh& gl) {
    // Objects and attribute layout are set up once per entry; later uploads change only the
    // buffers' contents. The vertex array remembers the layout and the index buffer binding.
    if (!gl.vao) {
        glGenVertexArrays(1, &gl.vao);
        glGenBuffers(1, &gl.vertexBuffer);
        glGenBuffers(1, &gl.indexBuffer);
        glBindVertexArray(gl.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.indexBuffer);
        // Eight floats, 32 bytes a vertex: position at byte 0, normal at 12, texture coordinate at
        // 24. The order must match the insert below.
        const GLsizei stride = 8 * sizeof(float);
        glEnableVertexAttribArray(kAttribPosition);
        glVertexAttribPointer(kAttribPosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(kAttribNormal);
        glVertexAttribPointer(kAttribNormal, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(kAttribUV);
        glVertexAttribPointer(kAttribUV, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    }
    const auto& positions = mesh.vertices();
    const auto& normals = mesh.normals();
    const auto& uv = mesh.uv();
    std::vector<float> data;
    data.reserve(positions.size() * 8);
    // Positions decide the vertex count; shorter normal or coordinate lists are filled with zeros,
    // and surplus entries are ignored.
    for (size_t i = 0; i < positions.size(); ++i) {
        const glm::vec3 n = i < normals.size() ? normals[i] : glm::vec3(0.0f);  // no normal: drawn unlit
        const glm::vec2 t = i < uv.size() ? uv[i] : glm::vec2(0.0f);
        data.insert(data.end(), {positions[i].x, positions[i].y, positions[i].z, n.x, n.y, n.z, t.x, t.y});
    }
    const auto& indices = mesh.triangles();
    // Binding the vertex array also brings back its index buffer. The GL_ARRAY_BUFFER binding is
    // not part of that state, so it is bound separately.
    glBindVertexArray(gl.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl.vertexBuffer);
    const size_t vertexBytes = data.size() * sizeof(float);
    // Storage is reallocated when too small or more than twice what is needed. With 960 bytes
    // allocated (30 vertices), 15 vertices need 480 and reuse it; 14 need 448, and 896 < 960
    // shrinks it. An emptied mesh shrinks to zero bytes.
    if (vertexBytes > gl.vertexCapacity || vertexBytes * 2 < gl.vertexCapacity) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), data.data(), GL_DYNAMIC_DRAW);
        gl.vertexCapacity = vertexBytes;
    } else if (vertexBytes > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(vertexBytes), data.data());
    }
    const size_t indexBytes = indices.size() * sizeof(int);
    if (indexBytes > gl.indexCapacity || indexBytes * 2 < gl.indexCapacity) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexBytes), indices.data(), GL_DYNAMIC_DRAW);
        gl.indexCapacity = indexBytes;
    } else if (indexBytes > 0) {
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(indexBytes), indices.data());
    }
    // Unbound so that a later index buffer binding elsewhere does not replace the one recorded in
    // this vertex array.
    glBindVertexArray(0);
    gl.vertexCount = static_cast<int>(positions.size());
    gl.indexCount = static_cast<int>(indices.size());
    ++m_Counters.meshUploads;
}

void GLMeshCache::Collect() {
    for (auto it = m_Entries.begin(); it != m_Entries.end();) {
        if (it->second.source.expired()) {
            Free(it->second.gl);
            it = m_Entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace platform
