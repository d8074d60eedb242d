// The shipped camera shots against the tools the steps bring in: while the finger is down the
// camera dollies forward (0.05 m for the injection, 0.3 m for the brushes, 0.5 m for shaving), and
// a tool that the camera passed would be behind it, out of sight, and dragged the wrong way round.
#include <gtest/gtest.h>

#include "PlayWorld.h"
#include "game/config/CameraConfig.h"
#include "platform/core/Transform.h"

namespace {

TEST(CameraConfigTest, EachStepsZoomedCameraStaysInFrontOfItsToolsRest) {
    playtest::PlayWorld w({});
    struct Case {
        const char* what;
        ESceneType shot;
        float zoom;      // the touch zoom of the step's procedure
        glm::vec3 rest;  // where the step's tool comes to rest
    } cases[] = {
        {"the laser over the hand", ESceneType::Tattoo_RightHand, 0.3f, {-0.22f, 1.37f, -3.148f}},
        {"the laser over the face", ESceneType::Face, 0.3f, {-0.22f, 1.37f, -3.148f}},
        {"a smoothing tool over the face", ESceneType::Face, 0.3f, {0.077f, 1.626f, -2.902f}},
        {"the projector over the hand", ESceneType::InjectionScan_RightHand, 0.05f, {-0.223f, 1.406f, -2.805f}},
        {"the shaver by the armpit", ESceneType::ShaveArmpits_Right, 0.5f, {-0.089f, 1.473f, -3.019f}},
    };
    // In front by more than the tools' own reach back toward the camera.
    constexpr float kMargin = 0.05f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = CameraConfig::ConfigDic().find(c.shot);
        ASSERT_NE(found, CameraConfig::ConfigDic().end());
        const CameraConfig& shot = *found->second;
        const glm::vec3 forward = platform::EulerToQuat(shot.rot) * glm::vec3(0.0f, 0.0f, 1.0f);
        const glm::vec3 zoomed = shot.pos + forward * c.zoom;
        EXPECT_GT(glm::dot(c.rest - zoomed, forward), kMargin);
    }
}

}  // namespace
