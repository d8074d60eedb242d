// The relay of collision and trigger notifications.
#include "game/tools/ColliderInterface.h"

// Hands each collision or trigger notification to the callback of the same name. A slot holds one
// function, so a new assignment replaces the old one, and the test before each call is needed
// because calling an empty std::function throws.
void ColliderInterface::OnCollisionEnter(const platform::Collision& collision) {
    if (CollisionEnter) CollisionEnter(collision);
}
void ColliderInterface::OnCollisionStay(const platform::Collision& collision) {
    if (CollisionStay) CollisionStay(collision);
}
void ColliderInterface::OnCollisionExit(const platform::Collision& collision) {
    if (CollisionExit) CollisionExit(collision);
}
void ColliderInterface::OnTriggerEnter(platform::Collider& other) {
    if (TriggerEnter) TriggerEnter(other);
}
void ColliderInterface::OnTriggerStay(platform::Collider& other) {
    if (TriggerStay) TriggerStay(other);
}
void ColliderInterface::OnTriggerExit(platform::Collider& other) {
    if (TriggerExit) TriggerExit(other);
}
