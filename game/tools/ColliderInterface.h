// A relay that lets other components receive the collision and trigger notifications of its object.
#pragma once

#include <functional>

#include "platform/core/Component.h"

class ColliderInterface : public platform::Component {
public:
    std::function<void(const platform::Collision&)> CollisionEnter, CollisionStay, CollisionExit;
    std::function<void(platform::Collider&)> TriggerEnter, TriggerStay, TriggerExit;

    void OnCollisionEnter(const platform::Collision& collision) override;
    void OnCollisionStay(const platform::Collision& collision) override;
    void OnCollisionExit(const platform::Collision& collision) override;
    void OnTriggerEnter(platform::Collider& other) override;
    void OnTriggerStay(platform::Collider& other) override;
    void OnTriggerExit(platform::Collider& other) override;
};
