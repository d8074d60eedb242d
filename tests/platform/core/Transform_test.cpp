// Transform arithmetic: Euler round trips, parenting with and without keeping the world pose.
#include <gtest/gtest.h>

#include "platform/core/Engine.h"

using namespace platform;

namespace {

// Compares vectors channel by channel within a tolerance, for checks of rotations and of poses
// under a turned and scaled parent. One test turns Euler angles into a quaternion and back; the
// other moves a child in and out of a parent.
void ExpectVec(const glm::vec3& a, const glm::vec3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, EulerRoundTrip) {
    const glm::vec3 cases[] = {{0, 0, 0}, {10, 20, 30}, {45, 90.5f, 0}, {300, 10, 350}, {0, 180, 0}, {-30, 0, 0}};
    for (const glm::vec3& c : cases) {
        SCOPED_TRACE(c.x);
        const glm::quat q = EulerToQuat(c);
        const glm::quat back = EulerToQuat(QuatToEuler(q));
        // q and -q are the same rotation, hence the absolute dot product. Angles are not compared,
        // as one rotation has several Euler triples.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f);
    }
    // A yaw of 90 turns forward (+Z) toward +X.
    ExpectVec(EulerToQuat({0, 90, 0}) * glm::vec3(0, 0, 1), {1, 0, 0});
}

TEST(TransformTest, ParentingKeepsOrMovesTheWorldPose) {
    Engine engine;
    GameObject* parent = GameObject::Create("P");
    GameObject* child = GameObject::Create("C");
    parent->transform().SetPosition({1, 2, 3});
    parent->transform().SetEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetPosition({5, 0, 0});
    child->transform().SetParent(&parent->transform(), true);
    ExpectVec(child->transform().position(), {5, 0, 0});
    // Under a parent scaled by 2, a world scale of 1 needs a local scale of 0.5.
    ExpectVec(child->transform().lossyScale(), {1, 1, 1});
    child->transform().SetParent(nullptr, false);
    child->transform().SetParent(&parent->transform(), false);
    ExpectVec(parent->transform().InverseTransformPoint(child->transform().position()),
              child->transform().localPosition());
    // The child already hangs under this parent, so the reverse link would close a loop and is
    // refused.
    EXPECT_FALSE(parent->transform().SetParent(&child->transform()));
    child->transform().LookAt(child->transform().position() + glm::vec3(0, 0, -1));
    ExpectVec(child->transform().forward(), {0, 0, -1});
}

}  // namespace
