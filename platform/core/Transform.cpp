// Transform hierarchy and pose arithmetic.
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"

namespace platform {

namespace {
// Brings an angle into [0, 360). fmod keeps the sign of its input, so -30 stays -30 and then
// becomes 330.
float Wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    if (d < 0) d += 360.0f;
    // Snaps rounding noise just below a full turn to zero: -0.0001 would otherwise read as
    // 359.9999, or even round up to 360 itself, outside the promised range.
    if (d >= 359.9995f) d = 0.0f;
    return d;
}
}  // namespace

glm::quat EulerToQuat(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // In a quaternion product the rightmost factor acts first, so this order is Z, X, Y.
    // QuatToEuler depends on the same order, so change both together.
    return glm::normalize(qy * qx * qz);
}

glm::vec3 QuatToEuler(const glm::quat& q) {
    // Inverse of qy * qx * qz: the rotation matrix's third column and second row give the angles.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Rounding can push this entry slightly past 1, where asin would return NaN.
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    // Away from straight up or down, cos(x) is a common positive factor of both atan2 arguments
    // and cancels out. Near the poles it approaches zero and the ratios lose meaning.
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // At the poles yaw and roll turn about the same axis, so only their combination can be
        // recovered. Roll is set to 0 and yaw takes it all: (90, 50, 20) comes back as about (90,
        // 30, 0), the same rotation.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    // asin yields only -90 to 90, so a pitch of 120 comes back as 60 with yaw and roll each turned
    // by 180.
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_Children[static_cast<size_t>(index)];
}

bool Transform::IsChildOf(const Transform& other) const {
    // The walk starts at this transform itself, so a transform counts as its own child; SetParent
    // relies on that to refuse itself as parent.
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == &other) return true;
    return false;
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Setting the same parent again changes nothing: sibling order stays and OnParentChanged is
    // not called.
    if (parent == m_Parent) return true;
    // A cycle in the parent links would make root() and the world getters run forever.
    if (parent && parent->IsChildOf(*this)) return false;
    Transform* const oldParent = m_Parent;
    // World values are derived from the parent chain, so they must be read before the link
    // changes.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    if (m_Parent) {
        auto& siblings = m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    // The new link must be in place before the setters below, which convert world values through
    // m_Parent.
    m_Parent = parent;
    if (parent) parent->m_Children.push_back(this);
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const glm::vec3 parentScale = parent ? parent->lossyScale() : glm::vec3(1.0f);
        // World scale 2 under a parent scale of 4 gives local 0.5. An axis where the parent's
        // scale is zero takes the world value instead of dividing by it.
        m_LocalScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                 parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                                 parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
    }
    m_Owner->OnParentChanged(oldParent);
    return true;
}

void Transform::DetachForDestroy(const std::vector<Transform*>& roots) {
    std::vector<Transform*> parents;
    for (Transform* root : roots)
        if (root->m_Parent) parents.push_back(root->m_Parent);
    // Sorting brings equal pointers together so unique can drop them, leaving one entry per parent
    // however many of its children go.
    std::sort(parents.begin(), parents.end());
    parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
    // Children are dropped by their alive flag, not by comparison with the roots, hence the need
    // to mark the objects first.
    for (Transform* parent : parents)
        std::erase_if(parent->m_Children, [](Transform* child) { return !child->gameObject().Life()->alive; });
    for (Transform* root : roots) root->m_Parent = nullptr;
}

// Walks one name per pass and takes the first matching sibling without backtracking: with two
// "Body" children, "Body/Hand" searches only the first. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->m_Children)
            if (child->gameObject().name() == name) {
                next = child;
                break;
            }
        if (!next) return nullptr;
        current = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// Tests each child before its descendants, so a deep match under the first child wins over a
// direct second child. The starting transform is not tested.
Transform* Transform::FindDeep(std::string_view name) const {
    for (Transform* child : m_Children) {
        if (child->gameObject().name() == name) return child;
        if (Transform* found = child->FindDeep(name)) return found;
    }
    return nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->m_Parent) t = t->m_Parent;
    return t;
}

int Transform::GetSiblingIndex() const {
    if (!m_Parent) return 0;
    const auto& s = m_Parent->m_Children;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!m_Parent) return;
    auto& s = m_Parent->m_Children;
    // Removal comes first, so the index counts positions among the other siblings: moving A to 1
    // in A, B, C gives B, A, C.
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    index = std::clamp(index, 0, static_cast<int>(s.size()));
    s.insert(s.begin() + index, this);
}

void Transform::SetAsLastSibling() {
    // childCount still includes this child, so the index is one too high and the clamp in
    // SetSiblingIndex brings it to the end.
    if (m_Parent) SetSiblingIndex(m_Parent->childCount());
}

glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(m_LocalRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { m_LocalRotation = EulerToQuat(degrees); }

glm::mat4 Transform::localToWorldMatrix() const {
    // Points are scaled, then rotated, then moved; the parent's matrix goes on the left so that it
    // acts last.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), m_LocalPosition) * glm::mat4_cast(m_LocalRotation) *
                      glm::scale(glm::mat4(1.0f), m_LocalScale);
    return m_Parent ? m_Parent->localToWorldMatrix() * local : local;
}

glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const {
    return m_Parent ? m_Parent->TransformPoint(m_LocalPosition) : m_LocalPosition;
}

glm::quat Transform::rotation() const {
    return m_Parent ? glm::normalize(m_Parent->rotation() * m_LocalRotation) : m_LocalRotation;
}

glm::vec3 Transform::lossyScale() const {
    return m_Parent ? m_Parent->lossyScale() * m_LocalScale : m_LocalScale;
}

void Transform::SetPosition(const glm::vec3& world) {
    m_LocalPosition = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
}

void Transform::SetRotation(const glm::quat& world) {
    // World rotation is parent * local, so local is inverse(parent) * world.
    m_LocalRotation = m_Parent ? glm::normalize(glm::inverse(m_Parent->rotation()) * world) : glm::normalize(world);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    SetPosition(p);
    SetRotation(r);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    // w = 1 lets the translation apply; TransformVector uses 0 to keep rotation and scale but drop
    // it.
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const { return rotation() * local; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(rotation()) * world;
}
glm::vec3 Transform::TransformVector(const glm::vec3& local) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(local, 0.0f));
}

void Transform::Rotate(const glm::vec3& degrees, bool worldSpace) {
    const glm::quat delta = EulerToQuat(degrees);
    // A delta on the left turns about the world axes, one on the right about the object's own
    // axes.
    if (worldSpace)
        SetRotation(delta * rotation());
    else
        m_LocalRotation = glm::normalize(m_LocalRotation * delta);
}

void Transform::Translate(const glm::vec3& delta, bool worldSpace) {
    // A local delta is rotated but not scaled, so a step of 1 covers one world unit whatever the
    // object's scale.
    SetPosition(position() + (worldSpace ? delta : TransformDirection(delta)));
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    const glm::vec3 dir = target - position();
    // A target at the object's own position gives no direction to normalize, so the rotation is
    // left alone.
    if (glm::length(dir) < 1e-6f) return;
    // quatLookAtLH makes +Z face the direction (our forward is +Z).
    SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

}  // namespace platform
