// The step plays' factory and the customer's parts.
#include "game/autoplay/StepPlay.h"

#include "game/autoplay/BrushPlay.h"
#include "game/autoplay/InjectionPlay.h"
#include "game/autoplay/ShavePlay.h"
#include "game/core/GameStateMgr.h"
#include "game/tools/RoleProperty.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/render/Renderer.h"

namespace autoplay {

// Each call makes a new play, which the caller owns. The brush play serves three procedures and is
// therefore told which one it plays; the other two need only the step's data.
std::unique_ptr<StepPlay> MakeStepPlay(EGameLevelMode mode, const std::shared_ptr<GameModeDataBase>& step) {
    switch (mode) {
        case EGameLevelMode::Tattoo:
        case EGameLevelMode::Wrinkle:
        case EGameLevelMode::EyeBag: return std::make_unique<BrushPlay>(mode, step);
        case EGameLevelMode::Injection: return std::make_unique<InjectionPlay>(step);
        case EGameLevelMode::ShaveArmpits: return std::make_unique<ShavePlay>(step);
        case EGameLevelMode::None: break;
    }
    // Reached for None and for a value outside the cases above, so callers have to check for null.
    return nullptr;
}

// The two lookups are independent: a part listed in only one table comes back half filled and
// tests false, as does the empty result when there is no customer or no RoleProperty on it.
CustomerPart CustomerPart::Of(EPartType part) {
    CustomerPart out;
    platform::GameObject* role = GameStateMgr::Instance()->Role.Get();
    RoleProperty* materials = role ? role->GetComponent<RoleProperty>() : nullptr;
    if (!materials) return out;
    if (auto r = materials->RendererDic.find(part); r != materials->RendererDic.end()) out.renderer = r->second;
    if (auto m = materials->MatTypeDic.find(part); m != materials->MatTypeDic.end()) out.material = m->second;
    return out;
}

platform::Collider* CustomerPart::Collider() const {
    platform::Renderer* r = renderer.Get();
    if (!r) return nullptr;
    // The colliders are looked up afresh on each call, so one that has been disabled or is being
    // destroyed is passed over and the next usable one is taken.
    for (platform::Collider* c : r->gameObject().GetComponents<platform::Collider>())
        if (c->isActiveAndEnabled() && !c->IsDestroying() && !c->isTrigger) return c;
    return nullptr;
}

}  // namespace autoplay
