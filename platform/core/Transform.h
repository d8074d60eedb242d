// A scene object's place in the hierarchy: parent, children, local and world position, rotation, scale.
#pragma once

#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

class GameObject;

// Rotations are unit quaternions; Euler angles are degrees, applied Z, then X, then Y (yaw last),
// so a yaw of 90 turns +Z (forward) toward +X (right). The world is right-handed with Y up; "forward"
// is +Z. World values are computed from the parent chain on demand.
class Transform {
public:
    explicit Transform(GameObject& owner) : m_Owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *m_Owner; }

    // Hierarchy. Children are kept in order; a destroyed child leaves the list when its destruction
    // takes effect.
    Transform* parent() const { return m_Parent; }
    // Re-parents. With worldPositionStays the world pose is kept, else the local values are.
    // Refuses (and returns false) a parent that is this transform or one of its descendants.
    bool SetParent(Transform* parent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(m_Children.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return m_Children; }
    // A direct child by name, or a path of names separated by '/' ("Body/Hand"); nullptr if none.
    Transform* Find(std::string_view path) const;
    // Depth-first search of all descendants by name.
    Transform* FindDeep(std::string_view name) const;
    Transform* root();
    bool IsChildOf(const Transform& other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();

    // Local pose.
    const glm::vec3& localPosition() const { return m_LocalPosition; }
    const glm::quat& localRotation() const { return m_LocalRotation; }
    const glm::vec3& localScale() const { return m_LocalScale; }
    void SetLocalPosition(const glm::vec3& p) { m_LocalPosition = p; }
    void SetLocalRotation(const glm::quat& r) { m_LocalRotation = glm::normalize(r); }
    void SetLocalScale(const glm::vec3& s) { m_LocalScale = s; }
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World pose.
    glm::vec3 position() const;
    glm::quat rotation() const;
    glm::vec3 lossyScale() const;
    void SetPosition(const glm::vec3& world);
    void SetRotation(const glm::quat& world);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& position, const glm::quat& rotation);

    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;
    glm::vec3 TransformVector(const glm::vec3& local) const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    // Rotates by Euler degrees about the local axes (or world axes when worldSpace).
    void Rotate(const glm::vec3& degrees, bool worldSpace = false);
    void Translate(const glm::vec3& delta, bool worldSpace = true);
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));

    // Engine use, once per destruction pass: detaches every root of a destroyed tree from its parent
    // without touching local values. Each parent's child list is compacted once, whatever the number
    // of its children that go, so destroying many siblings costs as much as destroying many roots.
    // The roots' objects must already read as destroyed.
    static void DetachForDestroy(const std::vector<Transform*>& roots);

private:
    GameObject* m_Owner;
    Transform* m_Parent = nullptr;
    std::vector<Transform*> m_Children;
    glm::vec3 m_LocalPosition{0.0f};
    glm::quat m_LocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 m_LocalScale{1.0f};
};

// Euler degrees (Z, then X, then Y) to a rotation and back; angles come back in [0, 360).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& rotation);

}  // namespace platform
