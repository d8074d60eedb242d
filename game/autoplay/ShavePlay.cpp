// The shaving step: the head follows the finger over the strands left on the skin.
#include "game/autoplay/ShavePlay.h"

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
#include "platform/core/GameObject.h"
#include "platform/physics/Aabb.h"
#include "platform/physics/Collider.h"

namespace autoplay {

namespace {
constexpr int kSearchEvery = 10;  // frames between two looks for the hair patch under the spine
constexpr int kStillFrames = 3;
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
    auto head = ScreenLook::OnScreen(cutter ? cutter->worldBounds().center() : shaver->transform().position());
    if (!head) return;
    if (!finger.down()) {
        auto grip = ScreenLook::OnScreen(shaver->transform().position());
        finger.Press(grip ? *grip : *head);
        return;
    }
    platform::GameObject* strand = NearestStrand(*head);
    if (!strand) return;
    auto target = ScreenLook::OnScreen(strand->transform().position());
    if (!target) return;
    glm::vec2 move = *target - *head;
    const float length = glm::length(move);
    if (length > kDragStep) move *= kDragStep / length;
    finger.MoveBy(move);
}

}  // namespace autoplay
