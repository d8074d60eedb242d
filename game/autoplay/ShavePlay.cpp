// The shaving step: the head follows the finger over the strands left on the skin.
#include "game/autoplay/ShavePlay.h"

#include <cmath>
#include <limits>

#include "game/autoplay/Finger.h"
#include "game/autoplay/ScreenLook.h"
#include "game/character/AvatarNode.h"
#include "game/core/GameStateMgr.h"
#include "game/core/ShaveArmpitsData.h"
#include "game/tools/ArmpitHair.h"
#include "game/tools/ArmpitHairItem.h"
#include "game/tools/ColliderInterface.h"
#include "game/tools/ShaverControl.h"
#include "platform/camera/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Aabb.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PrimitiveColliders.h"

namespace autoplay {

namespace {
constexpr int kSearchEvery = 10;  // frames between two looks for the hair patch under the spine
constexpr int kStillFrames = 3;
// A strand this far into the cutter's cross-section (a share of its half-width and half-height)
// is where the shaver can rest.
constexpr float kInside = 0.6f;
}  // namespace

ShavePlay::ShavePlay(const std::shared_ptr<GameModeDataBase>& step)
    : m_Data(std::dynamic_pointer_cast<ShaveArmpitsData>(step)) {}

std::string ShavePlay::Doing() const {
    switch (m_Stage) {
        case Stage::WaitShaver: return "waiting for the shaver";
        case Stage::Arriving: return "waiting for the shaver to come to rest";
        case Stage::Shaving: return m_Hair ? "shaving (" + std::to_string(m_Hair->items.size()) + " tufts left)"
                                           : "looking for the hair";
        case Stage::Left: return "done";
    }
    return "";
}

void ShavePlay::FindHair() {
    if (m_Hair || --m_SearchCountdown > 0) return;
    m_SearchCountdown = kSearchEvery;
    platform::GameObject* role = GameStateMgr::Instance()->Role.Get();
    AvatarNode* nodes = role ? role->GetComponent<AvatarNode>() : nullptr;
    platform::GameObject* spine = nodes ? nodes->spine2.Get() : nullptr;
    if (ArmpitHair* hair = spine ? spine->GetComponentInChildren<ArmpitHair>() : nullptr)
        m_Hair = platform::Ref<ArmpitHair>(hair);
}

platform::GameObject* ShavePlay::NearestStrand(glm::vec2 head) const {
    ArmpitHair* hair = m_Hair.Get();
    if (!hair) return nullptr;
    platform::GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& ref : hair->items) {
        ArmpitHairItem* tuft = ref.Get();
        if (!tuft) continue;
        // A tuft's children are the strands still on the skin (a cut one is moved away).
        const platform::Transform& t = tuft->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            platform::GameObject& strand = t.GetChild(i)->gameObject();
            auto at = ScreenLook::OnScreen(strand.transform().position());
            if (!at) continue;
            const float d = glm::length(*at - head);
            if (d < bestDistance) {
                bestDistance = d;
                best = &strand;
            }
        }
    }
    return best;
}

void ShavePlay::Think(Finger& finger) {
    if (m_Done) return;
    if (m_Stage == Stage::WaitShaver) {
        platform::GameObject* object = m_Data ? m_Data->Shaver.Get() : nullptr;
        ShaverControl* shaver = object ? object->GetComponent<ShaverControl>() : nullptr;
        if (!shaver) return;
        m_Shaver = platform::Ref<ShaverControl>(shaver);
        m_LastPos = object->transform().position();
        m_Stage = Stage::Arriving;
        return;
    }
    ShaverControl* shaver = m_Shaver.Get();
    // The mode sends the shaver away in the frame the last hair is cut.
    if (!shaver || shaver->isDestroy) {
        finger.Release();
        m_Stage = Stage::Left;
        m_Done = true;
        return;
    }
    if (m_Stage == Stage::Arriving) {
        const glm::vec3 at = shaver->transform().position();
        m_StillFrames = glm::length(at - m_LastPos) < 1e-5f ? m_StillFrames + 1 : 0;
        m_LastPos = at;
        if (m_StillFrames < kStillFrames) return;
        m_Stage = Stage::Shaving;
    }
    FindHair();
    ::ColliderInterface* relay = shaver->ColliderInterface.Get();
    platform::Collider* cutter = relay ? relay->GetComponent<platform::Collider>() : nullptr;
    platform::Camera* camera = ScreenLook::Camera();
    if (!cutter || !camera) return;
    if (!finger.down()) {
        // The drag follows the finger's movement wherever it presses: the middle leaves the most room.
        const platform::Engine& engine = platform::Engine::Current();
        finger.Press({engine.screenWidth() * 0.5f, engine.screenHeight() * 0.5f});
        return;
    }
    const glm::vec3 head = cutter->worldBounds().center();
    auto headOnScreen = ScreenLook::OnScreen(head);
    if (!headOnScreen) return;
    platform::GameObject* strand = NearestStrand(*headOnScreen);
    if (!strand) return;
    // The cutter reaches along its own length (toward the customer): the strand has to come inside
    // its cross-section, well inside; then the shaver is held there until the strand is cut.
    const platform::Transform& blade = relay->transform();
    const glm::vec3 along = glm::normalize(blade.forward());
    glm::vec3 shift = strand->transform().position() - head;
    shift -= along * glm::dot(shift, along);
    if (auto* box = dynamic_cast<platform::BoxCollider*>(cutter)) {
        const glm::vec3 local = blade.InverseTransformPoint(strand->transform().position()) - box->center;
        const glm::vec3 half = glm::abs(box->size) * 0.5f;
        if (std::abs(local.x) < half.x * kInside && std::abs(local.y) < half.y * kInside && std::abs(local.z) < half.z)
            return;
    }
    const glm::vec3 from = camera->WorldToScreenPoint(shaver->transform().position());
    const glm::vec3 to = camera->WorldToScreenPoint(shaver->transform().position() + shift);
    glm::vec2 move = glm::vec2(to) - glm::vec2(from);
    const float length = glm::length(move);
    if (length > kDragStep) move *= kDragStep / length;
    const glm::vec2 wanted = finger.position() + move;
    const platform::Engine& engine = platform::Engine::Current();
    if (wanted.x < 0.0f || wanted.y < 0.0f || wanted.x > engine.screenWidth() - 1 || wanted.y > engine.screenHeight() - 1) {
        // The finger has reached the screen's edge before the shaver its place: lift it and take
        // the shaver again from the middle.
        finger.Release();
        return;
    }
    finger.MoveBy(move);
}

}  // namespace autoplay
