// Render targets, the active target and the temporary pool.
#include "platform/render/RenderTexture.h"

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Keeps render targets as pixel arrays in memory, with one static state holding the active target
// and the pool of temporaries. GetTemporary takes a matching target out of the pool or makes a new
// one, and ReleaseTemporary puts it back once the caller was its last owner. The state has no
// lock.
struct TargetState {
    std::shared_ptr<RenderTexture> active;
    std::vector<std::shared_ptr<RenderTexture>> pool;
};

TargetState& State() {
    static TargetState state;
    return state;
}

// Enough for the few temporaries a frame uses; more are simply freed.
constexpr size_t kPoolLimit = 8;

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depth, RenderTextureFormat format,
                             RenderTextureReadWrite readWrite)
    : Texture(width, height), m_Depth(depth), m_Format(format), m_ReadWrite(readWrite) {}

bool RenderTexture::Create() {
    if (!m_Created) {
        ResizeStorage(m_Width, m_Height);
        m_Created = true;
    }
    return true;
}

// Blanks the pixels but keeps the vector's size; a second call returns early and marks no change.
void RenderTexture::Release() {
    if (!m_Created) return;
    std::fill(m_Pixels.begin(), m_Pixels.end(), Color32{});
    m_Created = false;
    MarkChanged();
}

void RenderTexture::Clear(const glm::vec4& color) {
    std::fill(m_Pixels.begin(), m_Pixels.end(), Color32::FromColor(color));
    MarkChanged();
}

std::shared_ptr<RenderTexture> RenderTexture::active() { return State().active; }

void RenderTexture::SetActive(std::shared_ptr<RenderTexture> target) { State().active = std::move(target); }

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depth, RenderTextureFormat format,
                                                           RenderTextureReadWrite readWrite) {
    auto& pool = State().pool;
    for (auto it = pool.begin(); it != pool.end(); ++it) {
        RenderTexture& t = **it;
        if (t.width() == width && t.height() == height && t.m_Depth == depth && t.m_Format == format &&
            t.m_ReadWrite == readWrite) {
            // Moving the pointer out first keeps the target alive when erase removes its slot.
            std::shared_ptr<RenderTexture> found = std::move(*it);
            pool.erase(it);
            // A target may have had Release() called before it was pooled; for one still created
            // this does nothing.
            found->Create();
            return found;
        }
    }
    return std::make_shared<RenderTexture>(width, height, depth, format, readWrite);
}

void RenderTexture::ReleaseTemporary(std::shared_ptr<RenderTexture>& target) {
    std::shared_ptr<RenderTexture> released = std::move(target);
    target.reset();
    if (!released) return;
    auto& state = State();
    // A target still held elsewhere (or still active) must not be handed out again.
    if (released.use_count() > 1) return;
    // The front entry is the oldest, so with eight pooled it is dropped before the ninth goes in.
    if (state.pool.size() >= kPoolLimit) state.pool.erase(state.pool.begin());
    state.pool.push_back(std::move(released));
}

// Targets that callers still hold stay alive, since only the references kept here are dropped.
void RenderTexture::ResetPool() {
    State().pool.clear();
    State().active.reset();
}

}  // namespace platform
