// The injection step, as a person plays it: scan, aim, push.
#include "game/autoplay/InjectionPlay.h"

#include <algorithm>
#include <cmath>

#include "game/autoplay/Finger.h"
#include "game/config/GameConfig.h"
#include "game/config/LevelConfig.h"
#include "game/core/GameIo.h"
#include "game/core/GameStateMgr.h"
#include "game/core/InjectionModeData.h"
#include "game/tools/GameProjector1.h"
#include "game/tools/GameShader.h"
#include "game/tools/Injector.h"
#include "game/tools/ProjectorControl.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"

namespace autoplay {

namespace {

// The projector is made by a delay of the mode with no handle to it: it is looked for every this
// many frames until it is there.
constexpr int kSearchEvery = 10;
constexpr double kLookInterval = 0.25;  // game seconds between two looks for the spot
constexpr double kScanPatience = 2.0;   // game seconds of looking before the scan is ended blind
// A spot's point counts as seen when the camera's ray meets the skin this close to it.
constexpr float kSeenTolerance = 0.002f;
// Texels of a spot looked at past those passed over, before giving up for this look.
constexpr int kLookLimit = 64;

bool SameColor(const glm::vec4& a, const glm::vec4& b) {
    const glm::vec4 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

}  // namespace

InjectionPlay::InjectionPlay(const std::shared_ptr<GameModeDataBase>& step)
    : m_Step(step), m_Data(std::dynamic_pointer_cast<InjectionModeData>(step)) {
    if (m_Data && m_Data->curConfig()) m_PartType = m_Data->curConfig()->partType;
}

std::string InjectionPlay::Doing() const {
    switch (m_Stage) {
        case Stage::FindProjector: return "waiting for the projector";
        case Stage::Scan: return m_Spot ? "sliding the projector over the blood spot" : "looking for the blood spot on the hand";
        case Stage::ScanRelease: return "waiting for the scan to end";
        case Stage::WaitSyringe: return "waiting for the syringe";
        case Stage::Aim: return m_Spot ? "bringing the syringe onto the blood spot" : "looking for the blood spot under the syringe";
        case Stage::Inserting: return "waiting for the needle to go in";
        case Stage::Push: return "holding the plunger";
        case Stage::Pushed: return "waiting for the injection to end";
    }
    return "";
}

bool InjectionPlay::IsBlood(const SurfacePoint& point) const {
    ::GameConfig* config = GameIo::GameConfig();
    platform::Renderer* renderer = m_Hand.renderer.Get();
    return config && renderer && SameColor(Injector::GetRayColor(renderer, point.uv), config->BloodColor);
}

std::optional<SurfacePoint> InjectionPlay::LookForSpot() {
    auto* collider = dynamic_cast<platform::MeshCollider*>(m_Hand.Collider());
    const std::shared_ptr<platform::Texture> blood =
        m_Hand.material ? m_Hand.material->GetTexture(GameShader::Beauty::_BloodTex) : nullptr;
    ::GameConfig* config = GameIo::GameConfig();
    if (!collider || !blood || !config || blood->width() <= 0 || blood->height() <= 0 ||
        blood->PixelCount() < static_cast<size_t>(blood->width()) * blood->height())
        return std::nullopt;
    // The spot's texels: those of the blood colour, by their distance from the spot's middle (the
    // middle of a round spot first).
    const int width = blood->width(), height = blood->height();
    std::vector<glm::ivec2> texels;
    glm::vec2 middle(0.0f);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (SameColor(blood->RawPixels()[x + y * width].ToColor(), config->BloodColor)) {
                texels.push_back({x, y});
                middle += glm::vec2(x, y);
            }
    if (texels.empty()) return std::nullopt;
    middle /= static_cast<float>(texels.size());
    std::sort(texels.begin(), texels.end(), [&](glm::ivec2 a, glm::ivec2 b) {
        const float da = glm::length(glm::vec2(a) - middle), db = glm::length(glm::vec2(b) - middle);
        return da != db ? da < db : (a.y != b.y ? a.y < b.y : a.x < b.x);
    });
    // The first of them the camera sees (those of a spot that missed are passed over).
    const glm::mat4 toWorld = collider->transform().localToWorldMatrix();
    int tried = 0;
    for (const glm::ivec2& t : texels) {
        const glm::vec2 uv((static_cast<float>(t.x) + 0.5f) / static_cast<float>(width),
                           (static_cast<float>(t.y) + 0.5f) / static_cast<float>(height));
        for (const glm::vec3& local : m_Uv.Find(collider->sharedMesh(), uv)) {
            const glm::vec3 world = glm::vec3(toWorld * glm::vec4(local, 1.0f));
            auto screen = ScreenLook::OnScreen(world);
            auto seen = screen ? ScreenLook::Look(*screen, *collider, kCustomerLayers, kToolReach) : std::nullopt;
            if (!seen || glm::length(seen->world - world) > kSeenTolerance || !IsBlood(*seen)) continue;
            if (tried++ < m_Misses) continue;
            return seen;
        }
        if (tried > m_Misses + kLookLimit) break;
    }
    return std::nullopt;
}

void InjectionPlay::FindProjector() {
    if (--m_SearchCountdown > 0) return;
    m_SearchCountdown = kSearchEvery;
    if (ProjectorControl* projector = platform::Engine::Current().FindObjectOfType<ProjectorControl>())
        m_Projector = platform::Ref<ProjectorControl>(projector);
}

void InjectionPlay::Scan(Finger& finger) {
    ProjectorControl* projector = m_Projector.Get();
    GameProjector1* beam = projector ? projector->GameProjector.Get() : nullptr;
    const platform::Transform* box = beam && beam->ProjectorArea ? beam->ProjectorArea.Get() : nullptr;
    if (!projector || !box) return;
    const double now = platform::Time::timeAsDouble();
    if (m_ScanSince < 0.0) m_ScanSince = now;
    if (!m_Spot && now >= m_NextLook) {
        if (!m_Hand) m_Hand = CustomerPart::Of(m_PartType);
        m_Spot = LookForSpot();
        m_NextLook = now + kLookInterval;
    }
    if (!m_Spot) {
        // No spot in sight: a tap ends the scan where the device stands, and the spot is looked
        // for again once the syringe is there to be dragged onto it.
        if (now - m_ScanSince < kScanPatience) return;
        if (!finger.down()) {
            const platform::Engine& engine = platform::Engine::Current();
            finger.Press({engine.screenWidth() * 0.5f, engine.screenHeight() * 0.5f});
            return;
        }
        finger.Release();
        m_Stage = Stage::ScanRelease;
        return;
    }
    // The box rides with the device along the rail: the spot's distance from the box, measured
    // along the rail, says how far to slide.
    const glm::vec3 rail = projector->v2 - projector->v1;
    const float railLength = glm::length(rail);
    if (railLength <= 0.0f) return;
    const glm::vec3 along = rail / railLength;
    const float t = std::clamp(2.0f * projector->lerp, 0.0f, 1.0f);
    const float wantedT = std::clamp(t + glm::dot(m_Spot->world - box->position(), along) / railLength, 0.0f, 1.0f);
    const float error = (wantedT - t) * railLength;
    if (!finger.down()) {
        // A press in the middle of the screen: the slide follows the finger's height only.
        const platform::Engine& engine = platform::Engine::Current();
        finger.Press({engine.screenWidth() * 0.5f, engine.screenHeight() * 0.5f});
        return;
    }
    if (std::abs(error) <= kScanTolerance || (wantedT != t && (wantedT == 0.0f || wantedT == 1.0f) && std::abs(error) < 1e-4f)) {
        finger.Release();
        m_Stage = Stage::ScanRelease;
        return;
    }
    // The rail's whole length is half the screen's height of finger travel.
    const float pixels = (wantedT - t) * 0.5f * static_cast<float>(platform::Engine::Current().screenHeight());
    finger.MoveBy({0.0f, std::clamp(pixels, -kDragStep, kDragStep)});
}

void InjectionPlay::Aim(Finger& finger, Injector& syringe) {
    auto at = ScreenLook::OnScreen(syringe.transform().position());
    platform::Collider* collider = m_Hand.Collider();
    if (!at || !collider) return;
    const double now = platform::Time::timeAsDouble();
    if (m_Releasing) {
        // The game reads the colour under the syringe in the last frame the finger was held.
        finger.Release();
        m_Releasing = false;
        ++m_Misses;
        m_Spot.reset();
        m_NextLook = now + kLookInterval;
        return;
    }
    if (!m_Spot) {
        if (now < m_NextLook) return;
        m_Spot = LookForSpot();
        m_NextLook = now + kLookInterval;
        if (!m_Spot) return;
    }
    if (!finger.down()) {
        finger.Press(*at);
        return;
    }
    auto target = ScreenLook::OnScreen(m_Spot->world);
    if (!target) return;
    const glm::vec2 move = *target - *at;
    if (glm::length(move) < 0.5f) {
        auto under = ScreenLook::Look(*at, *collider, kCustomerLayers, kToolReach);
        if (under && IsBlood(*under)) {
            m_Releasing = true;
            return;
        }
        // What was taken for the spot is not under the syringe: look again, past this point.
        ++m_Misses;
        m_Spot.reset();
        return;
    }
    const float length = glm::length(move);
    finger.MoveBy(length > kDragStep ? move * (kDragStep / length) : move);
}

void InjectionPlay::Think(Finger& finger) {
    if (m_Done) return;
    if (!m_Data || GameStateMgr::Instance()->GameModeData != m_Data ||
        m_Data->GameState == InjectionModeData::EGameState::Done) {
        finger.Release();
        m_Done = true;
        return;
    }
    switch (m_Stage) {
        case Stage::FindProjector:
            FindProjector();
            if (ProjectorControl* projector = m_Projector.Get(); projector && projector->isInit) m_Stage = Stage::Scan;
            return;
        case Stage::Scan:
            if (!m_Projector) {
                m_Stage = Stage::WaitSyringe;
                return;
            }
            Scan(finger);
            return;
        case Stage::ScanRelease:
            if (!m_Projector) m_Stage = Stage::WaitSyringe;
            return;
        case Stage::WaitSyringe:
            if (Injector* syringe = Injector::GameInjector(); syringe && syringe->State() == EInjectorState::drag) {
                m_Spot.reset();
                m_Stage = Stage::Aim;
            }
            return;
        case Stage::Aim: {
            Injector* syringe = Injector::GameInjector();
            if (!syringe) return;
            if (syringe->State() != EInjectorState::drag) {
                finger.Release();
                m_Stage = Stage::Inserting;
                return;
            }
            Aim(finger, *syringe);
            return;
        }
        case Stage::Inserting:
            if (Injector* syringe = Injector::GameInjector(); syringe && syringe->State() == EInjectorState::injection)
                m_Stage = Stage::Push;
            return;
        case Stage::Push:
            if (!finger.down()) {
                const platform::Engine& engine = platform::Engine::Current();
                finger.Press({engine.screenWidth() * 0.5f, engine.screenHeight() * 0.5f});
                return;
            }
            // Let go once the gauge has reached the expected dose's mark.
            if (m_Data->GameState == InjectionModeData::EGameState::Take && m_Data->dosePer >= m_Data->expectValue) {
                finger.Release();
                m_Stage = Stage::Pushed;
            }
            return;
        case Stage::Pushed: return;
    }
}

}  // namespace autoplay
