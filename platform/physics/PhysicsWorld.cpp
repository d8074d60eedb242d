// The physics world of each engine: registration, raycasts, and the pair step with its notifications.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Overlap.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

namespace {

// Runs raycasts and the pair step over the colliders registered with one engine. Raycasts filter
// by layer, trigger flag and world box before they ask the shape itself. Step sorts the boxes
// along x, tests the candidates, compares the touching pairs with those kept from the step before,
// stores the new set and then tells both sides through Notify. Registered colliders are plain
// pointers and must be unregistered before they die, while pairs and receivers are held by Ref,
// because a callback may destroy objects.
enum class Phase { Enter, Stay, Exit };

// Calls `fn` on every live component of `self`'s object, and of its body's object when that differs.
void ForEachReceiver(Collider& self, const std::function<void(Component&)>& fn) {
    // Gathered before the first call, since a callback may change the component list that is being
    // walked.
    std::vector<Ref<Component>> receivers;
    auto collect = [&](GameObject& object) {
        for (const auto& c : object.components()) receivers.emplace_back(c.get());
    };
    collect(self.gameObject());
    // A body on an ancestor hears of the contact too; the address test keeps a body on the same
    // object from being told twice.
    if (Rigidbody* body = self.attachedRigidbody(); body && &body->gameObject() != &self.gameObject())
        collect(body->gameObject());
    for (const auto& ref : receivers) {
        Component* c = ref.Get();
        if (!c || c->IsDestroying()) continue;
        fn(*c);
    }
}

void Notify(Collider& self, Collider& other, bool trigger, Phase phase, const glm::vec3& contact) {
    if (trigger) {
        Ref<Collider> otherRef(&other);
        ForEachReceiver(self, [&](Component& c) {
            // Looked up again for each receiver, because the one before may have destroyed the
            // other collider.
            Collider* o = otherRef.Get();
            if (!o) return;
            const char* what = phase == Phase::Enter ? "OnTriggerEnter" : phase == Phase::Stay ? "OnTriggerStay"
                                                                                                : "OnTriggerExit";
            Engine::Guard(what, &c, [&] {
                if (phase == Phase::Enter)
                    c.OnTriggerEnter(*o);
                else if (phase == Phase::Stay)
                    c.OnTriggerStay(*o);
                else
                    c.OnTriggerExit(*o);
            });
        });
        return;
    }
    Collision collision;
    collision.collider = Ref<Collider>(&other);
    collision.rigidbody = Ref<Rigidbody>(other.attachedRigidbody());
    collision.contactPoint = contact;
    ForEachReceiver(self, [&](Component& c) {
        const char* what = phase == Phase::Enter ? "OnCollisionEnter" : phase == Phase::Stay ? "OnCollisionStay"
                                                                                             : "OnCollisionExit";
        Engine::Guard(what, &c, [&] {
            if (phase == Phase::Enter)
                c.OnCollisionEnter(collision);
            else if (phase == Phase::Stay)
                c.OnCollisionStay(collision);
            else
                c.OnCollisionExit(collision);
        });
    });
}

bool InMask(const Collider& c, int32_t layerMask) {
    // The unsigned cast shifts in zeros, and & 31 keeps the shift within the 32 bits. With the
    // mask ~(1 << 2), layer 2 gives 0 and layer 3 gives 1.
    return (static_cast<uint32_t>(layerMask) >> static_cast<uint32_t>(c.gameObject().layer() & 31)) & 1u;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Engine& engine) {
    // The lambda keeps a pointer to this world, which must therefore live as long as the engine
    // runs its systems.
    engine.AddSystem(SystemPhase::Physics, [this] { Step(); });
}

PhysicsWorld& PhysicsWorld::Current() { return Engine::CurrentModule<PhysicsWorld>(); }

void PhysicsWorld::Register(Collider& collider) {
    // A second registration is ignored; a duplicate entry would appear twice in RaycastAll.
    if (std::find(m_Colliders.begin(), m_Colliders.end(), &collider) == m_Colliders.end())
        m_Colliders.push_back(&collider);
}

// Pairs that name the collider stay in m_Pairs. The next step no longer finds them and so sends
// their exits, if both colliders still exist.
void PhysicsWorld::Unregister(Collider& collider) { std::erase(m_Colliders, &collider); }

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance, int32_t layerMask,
                                                bool hitTriggers) const {
    const float len = glm::length(ray.direction);
    // The negated comparisons also turn away NaN, which fails every ordered comparison.
    if (!(len > 0.0f) || !(maxDistance >= 0.0f)) return std::nullopt;
    // With a unit direction the ray parameter is a world distance: direction (0, 0, 2) with
    // maxDistance 10 reaches 10 units, not 20.
    const Ray unit{ray.origin, ray.direction / len};
    const glm::vec3 invDir(1.0f / unit.direction.x, 1.0f / unit.direction.y, 1.0f / unit.direction.z);
    std::optional<RaycastHit> best;
    // Shrinks to the nearest hit so far. After a hit at 5, a box first entered at 7 is dropped
    // without testing its shape.
    float limit = maxDistance;
    for (Collider* c : m_Colliders) {
        if (!InMask(*c, layerMask) || (!hitTriggers && c->isTrigger)) continue;
        float enter;
        const Aabb box = c->worldBounds();
        if (box.IsEmpty() || !box.IntersectRay(unit.origin, invDir, 0.0f, limit, enter)) continue;
        if (auto hit = c->Raycast(unit, limit)) {
            limit = hit->distance;
            best = std::move(hit);
        }
    }
    return best;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask,
                                                 bool hitTriggers) const {
    std::vector<RaycastHit> hits;
    const float len = glm::length(ray.direction);
    if (!(len > 0.0f) || !(maxDistance >= 0.0f)) return hits;
    const Ray unit{ray.origin, ray.direction / len};
    const glm::vec3 invDir(1.0f / unit.direction.x, 1.0f / unit.direction.y, 1.0f / unit.direction.z);
    for (Collider* c : m_Colliders) {
        if (!InMask(*c, layerMask) || (!hitTriggers && c->isTrigger)) continue;
        float enter;
        const Aabb box = c->worldBounds();
        // The limit stays at maxDistance, because colliders behind the nearest one count here as
        // well.
        if (box.IsEmpty() || !box.IntersectRay(unit.origin, invDir, 0.0f, maxDistance, enter)) continue;
        if (auto hit = c->Raycast(unit, maxDistance)) hits.push_back(std::move(*hit));
    }
    // Hits at equal distance come in no fixed order, as std::sort isn't stable.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

void PhysicsWorld::Step() {
    // Broad phase: sweep the world boxes along x.
    struct Entry {
        Collider* collider;
        Aabb box;
    };
    std::vector<Entry> entries;
    entries.reserve(m_Colliders.size());
    for (Collider* c : m_Colliders) {
        const Aabb box = c->worldBounds();
        if (!box.IsEmpty()) entries.push_back({c, box});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.box.min.x < b.box.min.x; });

    std::map<PairKey, Pair> current;
    for (size_t i = 0; i < entries.size(); ++i) {
        // The entries are sorted by min.x, so the first box that starts past the end of box i
        // closes the loop: if i spans 0 to 2, a box starting at 3 and those after it can't reach
        // it.
        for (size_t j = i + 1; j < entries.size() && entries[j].box.min.x <= entries[i].box.max.x; ++j) {
            if (!entries[i].box.Intersects(entries[j].box)) continue;
            Collider* a = entries[i].collider;
            Collider* b = entries[j].collider;
            Rigidbody* bodyA = a->attachedRigidbody();
            Rigidbody* bodyB = b->attachedRigidbody();
            if ((!bodyA && !bodyB) || bodyA == bodyB) continue;
            const bool trigger = a->isTrigger || b->isTrigger;
            // A solid pair needs at least one body that isn't kinematic; a trigger pair is
            // reported for kinematic bodies too.
            if (!trigger && !((bodyA && !bodyA->isKinematic) || (bodyB && !bodyB->isKinematic))) continue;
            glm::vec3 contact;
            if (!CollidersOverlap(*a, *b, contact)) continue;
            // Lower id first gives a pair the same key whichever way the sweep met it: ids 7 and 3
            // become (3, 7). The map's order then makes the order of notifications independent of
            // positions.
            if (a->ColliderId() > b->ColliderId()) std::swap(a, b);
            current[{a->ColliderId(), b->ColliderId()}] = Pair{Ref<Collider>(a), Ref<Collider>(b), trigger, contact};
        }
    }

    std::vector<Pair> exits, enters, stays;
    for (const auto& [key, pair] : m_Pairs) {
        auto it = current.find(key);
        // The old pair is sent, with the contact and trigger flag it had last. If the flag
        // changed, the pair exits as its old kind here and enters as the new kind below.
        if (it == current.end() || it->second.trigger != pair.trigger) exits.push_back(pair);
    }
    for (const auto& [key, pair] : current) {
        auto it = m_Pairs.find(key);
        if (it == m_Pairs.end() || it->second.trigger != pair.trigger)
            enters.push_back(pair);
        else
            stays.push_back(pair);
    }
    // Stored before anything is sent, so callbacks already see this step's pairs. The three lists
    // hold copies and don't depend on the map.
    m_Pairs = std::move(current);

    // A pair whose collider was destroyed ends silently (there is no collider left to name); one
    // whose collider was disabled or deactivated ends with an exit on both sides.
    auto send = [](const std::vector<Pair>& pairs, Phase phase) {
        for (const Pair& p : pairs) {
            if (Collider* a = p.a.Get(); a && p.b.Get()) Notify(*a, *p.b.Get(), p.trigger, phase, p.contact);
            // Both Refs are read again, because the notification of the first side may have
            // destroyed either collider.
            if (Collider* b = p.b.Get(); b && p.a.Get()) Notify(*b, *p.a.Get(), p.trigger, phase, p.contact);
        }
    };
    // Exits go first, so a pair that switched between trigger and solid leaves the old state
    // before it enters the new one.
    send(exits, Phase::Exit);
    send(enters, Phase::Enter);
    send(stays, Phase::Stay);
}

}  // namespace platform
