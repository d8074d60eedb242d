// The face volumes' table of events.
#include "game/character/FaceCollider.h"

#include <cstring>

#include "game/core/EventKey.h"
#include "game/core/EventManager.h"
#include "platform/core/Time.h"

namespace {
// Indexed by the enum's value, so the order must match FaceColliderTag; a new tag needs its name
// at the same position.
constexpr const char* kTagNames[] = {"center", "leftFace", "rightFace", "leftEye",
                                     "rightEye", "rotLeft", "rotRight", "rotCenter"};

bool IsEye(FaceColliderTag tag) { return tag == FaceColliderTag::leftEye || tag == FaceColliderTag::rightEye; }
}  // namespace

const char* FaceColliderTagName(FaceColliderTag tag) {
    // The cast turns a negative value into a huge one, so the single comparison below rejects
    // values on both sides of the range.
    const auto i = static_cast<size_t>(tag);
    return i < std::size(kTagNames) ? kTagNames[i] : "";
}

// On failure out keeps its old value. The name must not be null, as strcmp reads it.
bool ParseFaceColliderTag(const char* name, FaceColliderTag& out) {
    for (size_t i = 0; i < std::size(kTagNames); ++i) {
        if (std::strcmp(kTagNames[i], name) == 0) {
            out = static_cast<FaceColliderTag>(i);
            return true;
        }
    }
    return false;
}

// Posts the event of the volume's tag, and then, for volumes other than the eyes, the one that
// opens the eyes. Contact with an eye closes them until OnTriggerExit.
void FaceCollider::OnTriggerEnter(platform::Collider&) {
    const float now = platform::Time::time();
    switch (tag) {
        case FaceColliderTag::center: EventManager::PostEvent(EventKey::GameRoleEyeLookIder); break;
        case FaceColliderTag::leftFace: EventManager::PostEvent(EventKey::GameRoleEyeLookLeft); break;
        case FaceColliderTag::rightFace: EventManager::PostEvent(EventKey::GameRoleEyeLookRight); break;
        case FaceColliderTag::leftEye:
        case FaceColliderTag::rightEye: EventManager::PostEvent(EventKey::GameRoleCloseAllEyes); break;
        case FaceColliderTag::rotLeft:
            // Returning, rather than breaking, also skips the open-eyes event at the end. With cd
            // 1, a turn at 10 s silences this volume until 11 s; an entry at exactly 11 s counts
            // again. Left and right keep separate times.
            if (now < leftTime) return;
            leftTime = now + cd;
            EventManager::PostEvent(EventKey::GameRoleRotHeadLeft);
            break;
        case FaceColliderTag::rotRight:
            if (now < rightTime) return;
            rightTime = now + cd;
            EventManager::PostEvent(EventKey::GameRoleRotHeadRight);
            break;
        // Has no event of its own but still reaches the open-eyes event below.
        case FaceColliderTag::rotCenter: break;
    }
    if (!IsEye(tag)) EventManager::PostEvent(EventKey::GameRoleOpenAllEyes);
}

// Only the eye volumes react to leaving: they undo the closing done on entry.
void FaceCollider::OnTriggerExit(platform::Collider&) {
    if (IsEye(tag)) EventManager::PostEvent(EventKey::GameRoleOpenAllEyes);
}
