// Playing a tool with the pointer as a player does, for the road test and the benchmarks: where a
// texture coordinate of a body part shows on the screen, and a finger that steers a tool's tip
// over such points while the customer's head and the camera move.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "game/config/GameEnums.h"
#include "platform/camera/Camera.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

namespace pointerplay {

inline constexpr int32_t kToolRays = 1 << GameLayerDefine::Player;

// Where texture coordinate `uv` of `renderer` shows on the screen now: of the points of its
// current mesh with that coordinate that the camera's ray reaches first (the tools cast the same
// ray), the one nearest to `near`. Empty when every such point is hidden or off the screen.
inline std::optional<glm::vec2> ScreenPointOfUV(platform::Renderer& renderer, glm::vec2 uv, const platform::Camera& camera,
                                         glm::vec2 near = glm::vec2(0.0f)) {
    std::shared_ptr<const platform::Mesh> mesh = renderer.CurrentMesh();
    if (!mesh || mesh->uv().empty()) return std::nullopt;
    const glm::mat4 toWorld = renderer.transform().localToWorldMatrix();
    const auto& v = mesh->vertices();
    const auto& t = mesh->uv();
    const auto& tris = mesh->triangles();
    std::optional<glm::vec2> best;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const glm::vec2 a = t[tris[i]], b = t[tris[i + 1]], c = t[tris[i + 2]];
        const float det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
        if (std::fabs(det) < 1e-12f) continue;
        const float wa = ((b.y - c.y) * (uv.x - c.x) + (c.x - b.x) * (uv.y - c.y)) / det;
        const float wb = ((c.y - a.y) * (uv.x - c.x) + (a.x - c.x) * (uv.y - c.y)) / det;
        const float wc = 1.0f - wa - wb;
        if (wa < -1e-5f || wb < -1e-5f || wc < -1e-5f) continue;
        const glm::vec3 local = v[tris[i]] * wa + v[tris[i + 1]] * wb + v[tris[i + 2]] * wc;
        const glm::vec3 world = glm::vec3(toWorld * glm::vec4(local, 1.0f));
        const glm::vec3 screen = camera.WorldToScreenPoint(world);
        if (screen.z <= 0.0f || screen.x < 1 || screen.y < 1 || screen.x > platform::Screen::width() - 1 ||
            screen.y > platform::Screen::height() - 1)
            continue;
        auto hit = platform::Physics::Raycast(camera.ScreenPointToRay(glm::vec2(screen)), 5.0f, kToolRays);
        if (!hit || glm::distance(hit->point, world) >= 2e-3f) continue;
        if (!best || glm::distance(glm::vec2(screen), near) < glm::distance(*best, near)) best = glm::vec2(screen);
    }
    return best;
}

// The listed texels (every `step`-th column and row) in serpentine order, as texture coordinates.
inline std::vector<glm::vec2> Serpentine(const std::vector<glm::ivec2>& texels, glm::ivec2 size, int step) {
    std::map<int, std::vector<int>> columns;
    for (const glm::ivec2& p : texels)
        if (p.x % step == 0 && p.y % step == 0) columns[p.x].push_back(p.y);
    std::vector<glm::vec2> path;
    bool down = false;
    for (auto& [x, rows] : columns) {
        if (down) std::reverse(rows.begin(), rows.end());
        down = !down;
        for (int y : rows) path.push_back({(x + 0.5f) / size.x, (y + 0.5f) / size.y});
    }
    return path;
}

// A finger that steers a tool's tip over a series of targets: every frame it looks where the tip
// and its current target show on the screen and moves toward the target, at most `speed` pixels a
// second, as a player's eye and hand do while the customer's head and the camera move. It presses
// at the tip, holds still for `settle` seconds, visits every target it can see (each for two
// frames within 2 pixels), and lets go.
class SeekingFinger : public platform::InputSource {
public:
    std::function<std::optional<glm::vec2>()> tip;  // the tip on the screen now
    // Target `index` on the screen now (the one nearest `near` where there are several); empty
    // while it cannot be seen.
    std::function<std::optional<glm::vec2>(size_t index, glm::vec2 near)> screenOf;
    size_t targetCount = 0;
    float speed = 300.0f;
    float settle = 1.0f;

    // Targets that are texture coordinates of a body part's renderer.
    void AimAt(platform::Renderer& part, std::vector<glm::vec2> uvs) {
        auto shared = std::make_shared<std::vector<glm::vec2>>(std::move(uvs));
        targetCount = shared->size();
        platform::Ref<platform::Renderer> renderer(&part);
        screenOf = [shared, renderer](size_t index, glm::vec2 near) -> std::optional<glm::vec2> {
            platform::Camera* camera = platform::Camera::main();
            if (!renderer || !camera) return std::nullopt;
            return ScreenPointOfUV(*renderer, (*shared)[index], *camera, near);
        };
    }

    void Start() {
        m_Next = 0;
        m_Dwell = m_Blind = 0;
        m_Started = true;
    }
    bool Busy() const { return m_Started || m_Down; }

    void Poll(double realtime, int64_t, std::vector<platform::PointerEvent>& out) override {
        const float dt = m_Last < 0.0 ? 0.01f : static_cast<float>(realtime - m_Last);
        m_Last = realtime;
        if (!m_Started) return;
        if (!m_Down) {
            std::optional<glm::vec2> at = tip();
            if (!at) return;
            // On the tool, or at the screen's edge nearest to it when the tool rests off the screen.
            m_Position = glm::clamp(*at, glm::vec2(0.0f), glm::vec2(platform::Screen::width(), platform::Screen::height()));
            m_Down = true;
            m_MoveFrom = realtime + settle;
            out.push_back({platform::PointerEvent::Kind::Down, 0, m_Position});
            return;
        }
        std::optional<glm::vec2> at = tip();
        if (!at || m_Next >= targetCount) {
            out.push_back({platform::PointerEvent::Kind::Up, 0, m_Position});
            m_Down = m_Started = false;
            return;
        }
        if (realtime < m_MoveFrom && m_Next > 0) return;
        std::optional<glm::vec2> target = screenOf(m_Next, *at);
        if (!target) {
            // Hidden for now (the head turned it away): wait a little, then go on without it.
            if (++m_Blind > 20) Advance();
            return;
        }
        m_Blind = 0;
        glm::vec2 error = *target - *at;
        const float length = glm::length(error);
        if (length < 2.0f && ++m_Dwell >= 2) Advance();
        if (realtime < m_MoveFrom) return;  // the first target is reached only once settled
        const float reach = speed * dt;
        if (length > reach) error *= reach / length;
        m_Position = glm::clamp(m_Position + error, glm::vec2(0.0f),
                                glm::vec2(platform::Screen::width(), platform::Screen::height()));
        out.push_back({platform::PointerEvent::Kind::Move, 0, m_Position});
    }

private:
    void Advance() {
        ++m_Next;
        m_Dwell = m_Blind = 0;
    }
    bool m_Started = false, m_Down = false;
    size_t m_Next = 0;
    int m_Dwell = 0, m_Blind = 0;
    double m_Last = -1.0, m_MoveFrom = 0.0;
    glm::vec2 m_Position{0.0f};
};

}  // namespace pointerplay
