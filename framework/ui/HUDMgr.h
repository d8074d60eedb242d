// Keeps screen-space UI objects glued to world objects: each item moves its follower to where its
// target appears on screen, at the follower's own depth.
#pragma once

#include <map>
#include <string>

#include "framework/common/MonoSingletion.h"
#include "platform/core/Ref.h"

namespace platform {
class Camera;
class GameObject;
class Transform;
}  // namespace platform

namespace TavoBasic::UI {

class HUDMgr : public TavoBasic::Common::MonoSingletion<HUDMgr> {
public:
    struct Item {
        std::string key;
        platform::Ref<platform::Camera> targetCamera;
        platform::Ref<platform::GameObject> target;
        platform::Ref<platform::Camera> followCamera;
        platform::Ref<platform::GameObject> follow;
        // The follower's depth in followCamera's screen space, taken when the item is made.
        float followZ = 0.0f;
    };

    std::map<std::string, Item> itemDic;

    // Adds an item unless `key` is present (then nothing changes). Null arguments add nothing.
    void Add(const std::string& key, platform::Camera* tc, platform::Transform* tt, platform::Camera* fc,
             platform::Transform* ft);
    void Remove(const std::string& key) { itemDic.erase(key); }
    // Changes the followed world object of an existing item; unknown keys are ignored.
    void SetTarget(const std::string& key, platform::Transform* target);
    void Clear() { itemDic.clear(); }

    // After the frame's animation, so followers track the targets' final pose of the frame.
    void LateUpdate() override;
};

}  // namespace TavoBasic::UI
