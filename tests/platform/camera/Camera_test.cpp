// Cameras: which one is main, aspect, and the world/viewport/screen conversions and rays.
#include "platform/camera/Camera.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace platform {
namespace {

// Checks which camera counts as main, how the aspect is chosen, and the conversions between world,
// viewport and screen. The conversions are compared first with points worked out by hand, then
// with their own inverses and rays, and last with the camera's matrices. Viewport coordinates run
// from 0 to 1 and screen coordinates in pixels, both from the bottom left, with z as the depth in
// front of the camera. The expected pixel values rest on the engine's default 1080 x 1920 screen.
constexpr float kEps = 1e-3f;

// Compares axis by axis without stopping the test. A failure is reported at the lines in here, so
// callers in loops add a SCOPED_TRACE to tell which case it was.
void ExpectNear(const glm::vec3& a, const glm::vec3& b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// GoogleTest builds a new fixture for each test, so each starts with its own engine and no
// cameras.
class CameraTest : public ::testing::Test {
protected:
    Camera* MakeCamera(const char* name, const char* tag = "MainCamera") {
        GameObject* o = GameObject::Create(name);
        // Tagged before the camera is added, so the camera never exists under another tag.
        o->SetTag(tag);
        return o->AddComponent<Camera>();
    }
    Engine engine;
};

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* ui = MakeCamera("UICamera", "Untagged");
    Camera* first = MakeCamera("First");
    Camera* second = MakeCamera("Second");
    // The UI camera was made earlier but lacks the tag. It still counts among all cameras.
    EXPECT_EQ(Camera::main(), first);
    EXPECT_EQ(Camera::allCamerasCount(), 3);

    first->SetEnabled(false);
    EXPECT_EQ(Camera::main(), second);
    first->SetEnabled(true);  // enabled again: now after `second` in enable order
    EXPECT_EQ(Camera::main(), second);

    // Deactivating the object takes its camera out just as disabling the component does, leaving
    // `first` and `ui`.
    second->gameObject().SetActive(false);
    EXPECT_EQ(Camera::main(), first);
    EXPECT_EQ(Camera::allCamerasCount(), 2);

    // `second` is still inactive, so once `first` is marked for destruction no main camera is
    // left, even before the frame ends.
    GameObject::Destroy(&first->gameObject());
    EXPECT_EQ(Camera::main(), nullptr) << "a camera being destroyed no longer counts";
    engine.Step();
    EXPECT_EQ(Camera::main(), nullptr);
    ASSERT_EQ(Camera::allCameras().size(), 1u);
    EXPECT_EQ(Camera::allCameras()[0], ui);
}

TEST_F(CameraTest, AspectFollowsTheScreenUnlessFixed) {
    Camera* cam = MakeCamera("Cam");
    EXPECT_EQ(cam->pixelWidth(), 1080);
    EXPECT_EQ(cam->pixelHeight(), 1920);
    EXPECT_FLOAT_EQ(cam->aspect(), 1080.0f / 1920.0f);
    engine.SetScreenSize(800, 600);
    EXPECT_FLOAT_EQ(cam->aspect(), 800.0f / 600.0f);
    // A fixed aspect wins over the screen's until ResetAspect, which goes back to the current 800
    // x 600 and not to the size at creation.
    cam->SetAspect(2.0f);
    EXPECT_FLOAT_EQ(cam->aspect(), 2.0f);
    cam->ResetAspect();
    EXPECT_FLOAT_EQ(cam->aspect(), 800.0f / 600.0f);
}

// The camera sits at z = 3 looking along +Z, so points at z = 8 have depth 5. Depth is measured
// along the view direction, not along the line to the point: the top edge point is about 7.07 away
// and still has z = 5.
TEST_F(CameraTest, KnownPointsLandWhereTheFieldOfViewSays) {
    Camera* cam = MakeCamera("Cam");
    cam->transform().SetPosition({1, 2, 3});
    cam->SetFieldOfView(90.0f);  // half-height at distance d is d
    // Straight ahead: the screen centre, z = distance.
    ExpectNear(cam->WorldToScreenPoint({1, 2, 8}), {540, 960, 5}, kEps);
    // Top edge at distance 5 is 5 units up; the right edge is aspect x that along +X (the camera's right).
    ExpectNear(cam->WorldToScreenPoint({1, 7, 8}), {540, 1920, 5}, kEps);
    // 5 * 0.5625 = 2.8125 units from the centre to the right edge.
    const float halfW = 5.0f * 1080.0f / 1920.0f;
    ExpectNear(cam->WorldToScreenPoint({1 + halfW, 2, 8}), {1080, 960, 5}, kEps);
    // The bottom left corner: 5 units below the camera's height of 2 is -3.
    ExpectNear(cam->WorldToViewportPoint({1 - halfW, -3, 8}), {0, 0, 5}, kEps);
    // Behind the camera: negative depth.
    EXPECT_LT(cam->WorldToScreenPoint({1, 2, 0}).z, 0.0f);
}

TEST_F(CameraTest, WorldToScreenAndBackRoundTrips) {
    struct Case {
        const char* name;
        bool orthographic;
        glm::vec3 position;
        glm::vec3 euler;
        float fov;
        glm::vec3 world;
    };
    // World points must lie in front of their camera, as the loop requires a positive depth.
    const Case cases[] = {
        {"perspective ahead", false, {0, 0, 0}, {0, 0, 0}, 60, {0.3f, -0.2f, 4}},
        {"perspective turned", false, {-1.66f, 1.6f, -1.74f}, {25, 45, 0}, 60, {0.5f, 1.2f, 0.4f}},
        {"perspective rolled", false, {2, 1, -3}, {10, -120, 30}, 27, {0.2f, 1.0f, -4.5f}},
        {"perspective near", false, {0, 1.5f, -2}, {5, 0, 0}, 40, {0.01f, 1.49f, -1.6f}},
        {"orthographic", true, {0, 0, -10}, {0, 0, 0}, 60, {1.5f, -2.5f, 3}},
        {"orthographic turned", true, {3, 4, 5}, {30, 200, 10}, 60, {2, 3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Camera* cam = MakeCamera(c.name);
        cam->SetOrthographic(c.orthographic);
        cam->SetFieldOfView(c.fov);
        cam->transform().SetPosition(c.position);
        cam->transform().SetEulerAngles(c.euler);

        const glm::vec3 screen = cam->WorldToScreenPoint(c.world);
        EXPECT_GT(screen.z, 0.0f);
        // The z from WorldToScreenPoint must be passed back as it is; x and y alone fix only a
        // ray, not a point.
        ExpectNear(cam->ScreenToWorldPoint(screen), c.world, kEps);
        const glm::vec3 viewport = cam->WorldToViewportPoint(c.world);
        ExpectNear(cam->ViewportToWorldPoint(viewport), c.world, kEps);
        // The tolerance is wider because it is in pixels: a viewport error is multiplied by up to
        // 1920 here.
        ExpectNear(cam->ViewportToScreenPoint(viewport), screen, 0.05f);
        ExpectNear(cam->ScreenToViewportPoint(screen), viewport, kEps);

        // The ray through that screen point passes through the world point.
        const Ray ray = cam->ScreenPointToRay(glm::vec2(screen));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, kEps);
        // Projecting onto the unit direction gives the distance to the ray's nearest point. If
        // that point equals the world point, the ray passes through it.
        const float along = glm::dot(c.world - ray.origin, ray.direction);
        EXPECT_GT(along, 0.0f);
        ExpectNear(ray.GetPoint(along), c.world, 2e-3f);

        // A screen point back at other depths moves along that ray.
        for (float depth : {0.5f, 2.0f, 9.0f}) {
            const glm::vec3 w = cam->ScreenToWorldPoint({screen.x, screen.y, depth});
            ExpectNear(cam->WorldToScreenPoint(w), {screen.x, screen.y, depth}, 0.05f);
        }
        GameObject::Destroy(&cam->gameObject());
    }
}

TEST_F(CameraTest, MatricesAgreeWithTheConversions) {
    Camera* cam = MakeCamera("Cam");
    cam->transform().SetPosition({0.5f, 1.5f, -2});
    cam->transform().SetEulerAngles({15, 30, 0});
    for (bool ortho : {false, true}) {
        SCOPED_TRACE(ortho ? "orthographic" : "perspective");
        cam->SetOrthographic(ortho);
        // Starts from a known viewport point, so the matrices have to arrive at the same 0.2 and
        // 0.7.
        const glm::vec3 world = cam->ViewportToWorldPoint({0.2f, 0.7f, 4.0f});
        const glm::vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * glm::vec4(world, 1.0f);
        // Dividing by w gives the perspective its foreshortening. After the mapping from -1..1 to
        // 0..1, x = -0.6 becomes 0.2 and y = 0.4 becomes 0.7.
        const glm::vec3 ndc = glm::vec3(clip) / clip.w;
        EXPECT_NEAR(ndc.x * 0.5f + 0.5f, 0.2f, kEps);
        EXPECT_NEAR(ndc.y * 0.5f + 0.5f, 0.7f, kEps);
        EXPECT_GT(ndc.z, -1.0f);
        EXPECT_LT(ndc.z, 1.0f);
        const glm::vec4 back = cam->cameraToWorldMatrix() * (cam->worldToCameraMatrix() * glm::vec4(world, 1.0f));
        ExpectNear(glm::vec3(back), world, kEps);
    }
}

TEST_F(CameraTest, ScreenPointToRayStartsOnTheNearPlane) {
    Camera* cam = MakeCamera("Cam");
    cam->SetNearClipPlane(0.5f);
    const Ray centre = cam->ScreenPointToRay(glm::vec2(540, 960));
    // The origin is 0.5 ahead of the camera, not at its position.
    ExpectNear(centre.origin, {0, 0, 0.5f}, kEps);
    ExpectNear(centre.direction, {0, 0, 1}, kEps);
    cam->SetOrthographic(true);
    // The size is half the view's height, so the ray from the top edge starts at y = 2 and runs
    // parallel to the view direction instead of fanning out.
    cam->SetOrthographicSize(2.0f);
    const Ray top = cam->ScreenPointToRay(glm::vec2(540, 1920));
    ExpectNear(top.origin, {0, 2, 0.5f}, kEps);
    ExpectNear(top.direction, {0, 0, 1}, kEps);
}

TEST_F(CameraTest, FieldOfViewIsClamped) {
    Camera* cam = MakeCamera("Cam");
    cam->SetFieldOfView(500.0f);
    EXPECT_FLOAT_EQ(cam->fieldOfView(), 179.0f);
    // Only the sign is checked, so the lower limit itself may change without breaking this test.
    cam->SetFieldOfView(-3.0f);
    EXPECT_GT(cam->fieldOfView(), 0.0f);
}

}  // namespace
}  // namespace platform
