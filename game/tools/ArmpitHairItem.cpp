// A tuft: cutting strands, their fall and fade, and the tuft's removal.
#include "game/tools/ArmpitHairItem.h"

#include <algorithm>

#include "game/character/GameSceneManager.h"
#include "game/core/GameDelayEvents.h"
#include "game/core/GameIo.h"
#include "game/tools/ArmpitHair.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/PrimitiveColliders.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace {

void SetBoxes(platform::GameObject& object, bool enabled) {
    for (platform::BoxCollider* box : object.GetComponentsInChildren<platform::BoxCollider>(true))
        box->SetEnabled(enabled);
}

}  // namespace

// Lists the renderers strand by strand in child order. A strand with two renderers takes two
// entries. The boxes of the first entry are switched on, and Cull() moves this on to the next one
// after each cut.
void ArmpitHairItem::Start() {
    child.clear();
    for (platform::Transform* strand : transform().children())
        for (platform::Renderer* renderer : strand->gameObject().GetComponentsInChildren<platform::Renderer>(true))
            child.emplace_back(renderer);
    if (!child.empty()) SetBoxes(child.front()->gameObject(), true);
}

// Cuts the given strand rather than the next in order, and leaves the child list alone; Cull()
// sorts out such entries later. The caller must pass a strand of this tuft, as that is not checked
// here.
bool ArmpitHairItem::Cull(platform::GameObject* obj) {
    const float now = platform::Time::time();
    // After a cut at 12.0 s CullCD is 12.1, so a call at 12.05 s is refused.
    if (!obj || now < CullCD) return false;
    SetBoxes(*obj, false);
    Drop(*obj, obj->GetComponent<platform::Renderer>());
    // Drop has already moved the strand to another parent, so the child count is the number of
    // strands left. Tested any earlier, it would still include this one.
    if (transform().childCount() == 0)
        if (::ArmpitHair* patch = ArmpitHair.Get()) patch->Remove(this);
    CullCD = now + kCullInterval;
    return true;
}

bool ArmpitHairItem::Cull() {
    const float now = platform::Time::time();
    // A refusal by chance leaves CullCD untouched, so the very next call may try again.
    if (now < CullCD || platform::Random::Range(0, 101) < 10) return false;
    // Strands already cut through the other Cull leave the list here.
    child.erase(std::remove_if(child.begin(), child.end(),
                               [this](const platform::Ref<platform::Renderer>& r) {
                                   // A null entry belongs to a destroyed strand. A strand cut
                                   // through the other Cull hangs under the plane or the scene
                                   // root, so it is no longer a child of this tuft.
                                   return !r || !r->transform().IsChildOf(transform());
                               }),
                child.end());
    // The clean-up above may have emptied the list. The tuft is then finished, but nothing was cut
    // by this call, so the result is false.
    if (child.empty()) {
        if (::ArmpitHair* patch = ArmpitHair.Get()) patch->Remove(this);
        return false;
    }
    platform::Renderer* first = child.front().Get();
    SetBoxes(first->gameObject(), false);
    DropAnim(first);
    child.erase(child.begin());
    CullCD = now + kCullInterval;
    // The front entry is now the next strand, and its boxes are switched on so that it can be hit.
    // With no entry left the tuft is finished.
    if (!child.empty()) {
        SetBoxes(child.front()->gameObject(), true);
    } else if (::ArmpitHair* patch = ArmpitHair.Get()) {
        patch->Remove(this);
    }
    return true;
}

void ArmpitHairItem::DropAnim(platform::Renderer* renderer) {
    if (renderer) Drop(renderer->gameObject(), renderer);
}

void ArmpitHairItem::Drop(platform::GameObject& strand, platform::Renderer* renderer) {
    platform::Transform* plane = nullptr;
    if (GameSceneManager* scene = GameIo::SceneManager())
        if (platform::GameObject* object = scene->plane.Get()) plane = &object->transform();
    // Without a scene or plane the parent is null, which still takes the strand out of this tuft.
    // The child counts in Cull rely on that.
    strand.transform().SetParent(plane, true);
    HairData data;
    data.Renderer = renderer;
    data.Strand = &strand;
    DropHairAnims.push_back(data);
}

// Moves and fades the strands this tuft has dropped. With both speeds at 2, the fade goes from 1
// to below 0.1 in about 0.45 s, in which the strand falls about 0.9 units.
void ArmpitHairItem::Update() {
    if (DropHairAnims.empty()) return;
    const float dt = platform::Time::deltaTime();
    const ::ArmpitHair* patch = ArmpitHair.Get();
    const float drop = patch ? patch->dropSpeed : 2.0f;
    const float fade = patch ? patch->fadeSpeed : 2.0f;
    // The iterator advances only when an entry stays, because erase already returns the next one.
    for (auto it = DropHairAnims.begin(); it != DropHairAnims.end();) {
        platform::GameObject* strand = it->Strand.Get();
        if (!strand) {
            it = DropHairAnims.erase(it);
            continue;
        }
        strand->transform().Translate({0.0f, -drop * dt, 0.0f}, true);
        it->startFade -= fade * dt;
        if (platform::Renderer* renderer = it->Renderer.Get())
            if (auto material = renderer->material()) material->SetFloat("_Fade", it->startFade);
        if (it->startFade < kGoneFade) {
            platform::GameObject::Destroy(strand);
            it = DropHairAnims.erase(it);
        } else {
            ++it;
        }
    }
}

// The delay leaves this component alive to run Update for the strands still falling. At a fade
// speed of 2 they need about 0.45 s of the 2 s. Below 0.45 per second some are still fading, and
// OnDestroy removes them.
void ArmpitHairItem::Dispose() {
    if (m_Disposed) return;
    m_Disposed = true;
    GameDelayEvents::CreateTime(this, kDisposeDelay, EDelayType::Time,
                                [self = platform::Ref<platform::GameObject>(&gameObject())] {
                                    platform::GameObject::Destroy(self.Get());
                                });
}

void ArmpitHairItem::OnDestroy() {
    // Strands still falling live under the plane, not under this tuft: they go with it.
    for (const HairData& data : DropHairAnims) platform::GameObject::Destroy(data.Strand.Get());
    DropHairAnims.clear();
}
