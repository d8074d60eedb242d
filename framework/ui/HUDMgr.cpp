// HUD followers.
#include "framework/ui/HUDMgr.h"

#include "platform/camera/Camera.h"
#include "platform/core/GameObject.h"

namespace TavoBasic::UI {

// Projects each target through its own camera every LateUpdate and places the follower at the same
// screen point through the follower's camera. Add gathers the cameras, objects and depth this
// needs, and SetTarget swaps only the target.
void HUDMgr::Add(const std::string& key, platform::Camera* tc, platform::Transform* tt, platform::Camera* fc,
                 platform::Transform* ft) {
    if (itemDic.count(key) || !tc || !tt || !fc || !ft) return;
    Item item;
    item.key = key;
    item.targetCamera = platform::Ref<platform::Camera>(tc);
    item.target = platform::Ref<platform::GameObject>(&tt->gameObject());
    item.followCamera = platform::Ref<platform::Camera>(fc);
    item.follow = platform::Ref<platform::GameObject>(&ft->gameObject());
    // Measured once, so a follower at depth 10 stays at 10 whether its target is 5 or 500 away.
    item.followZ = fc->WorldToScreenPoint(ft->position()).z;
    itemDic.emplace(key, std::move(item));
}

void HUDMgr::SetTarget(const std::string& key, platform::Transform* target) {
    auto it = itemDic.find(key);
    if (it == itemDic.end()) return;
    // A null target keeps the item but idles it: the follower stays where it was until another
    // target is set.
    it->second.target = platform::Ref<platform::GameObject>(target ? &target->gameObject() : nullptr);
}

void HUDMgr::LateUpdate() {
    for (auto& [key, item] : itemDic) {
        platform::Camera* tc = item.targetCamera.Get();
        platform::Camera* fc = item.followCamera.Get();
        platform::GameObject* target = item.target.Get();
        platform::GameObject* follow = item.follow.Get();
        // Skipped items are not erased, so their key stays taken and Add ignores it until Remove
        // or Clear.
        if (!tc || !fc || !target || !follow) continue;
        glm::vec3 screen = tc->WorldToScreenPoint(target->transform().position());
        follow->transform().SetPosition(fc->ScreenToWorldPoint({screen.x, screen.y, item.followZ}));
    }
}

}  // namespace TavoBasic::UI
