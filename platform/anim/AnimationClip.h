// Clips: keyframe tracks on bone transforms (position, rotation, scale) and named events, authored
// as data (ClipBuilder in code, or JSON through AnimationJson.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/HumanBodyBones.h"
#include "platform/resources/Asset.h"

namespace platform {

struct VectorKey {
    float time = 0.0f;
    glm::vec3 value{0.0f};
};
struct RotationKey {
    float time = 0.0f;
    glm::quat value{1.0f, 0.0f, 0.0f, 0.0f};
};

// The keys of one bone, each channel sorted by time and sampled linearly (rotations by the shorter
// arc), holding the first and last values outside the keyed range. An empty channel is not animated.
struct BoneTrack {
    // The bone: a humanoid bone when `bone` is set, else a transform path from the animator's object
    // ("" is the object itself, "Hips/Spine" a descendant).
    std::optional<HumanBodyBones> bone;
    std::string path;
    std::vector<VectorKey> position;  // local position
    std::vector<RotationKey> rotation;  // local rotation
    std::vector<VectorKey> scale;  // local scale

    glm::vec3 SamplePosition(float time) const;
    glm::quat SampleRotation(float time) const;
    glm::vec3 SampleScale(float time) const;
};

// A named moment of a clip. The animator calls `functionName` on the components of its object as a
// by-name message whose argument is `stringParameter` (a std::string in the std::any).
struct AnimationEvent {
    float time = 0.0f;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0.0f;
    int intParameter = 0;
};

class AnimationClip : public Asset {
public:
    float length = 1.0f;  // seconds
    bool isLooping = false;
    std::vector<BoneTrack> tracks;
    std::vector<AnimationEvent> events;  // sorted by time (AddEvent keeps the order)

    void AddEvent(AnimationEvent event);
    // Sorts every channel's keys and the events by time (stable); loaders and builders call it.
    void SortKeys();
};

// Fluent construction of a clip: keys go to the track of the bone or path named last.
//   auto clip = ClipBuilder("SitDown").Length(2).Bone(HumanBodyBones::Hips)
//                   .Position(0, {0, 1, 0}).Position(2, {0, 0.6f, 0.3f})
//                   .Event(1.9f, "Event", "SitDownDone").Build();
class ClipBuilder {
public:
    explicit ClipBuilder(std::string name);
    // Without a length, the clip ends at its last key or event.
    ClipBuilder& Length(float seconds);
    ClipBuilder& Loop(bool loop = true);
    ClipBuilder& Bone(HumanBodyBones bone);
    ClipBuilder& Path(std::string path);
    ClipBuilder& Position(float time, const glm::vec3& value);
    ClipBuilder& Rotation(float time, const glm::quat& value);
    // Euler degrees, applied Z, then X, then Y (as Transform does).
    ClipBuilder& Euler(float time, const glm::vec3& degrees);
    ClipBuilder& Scale(float time, const glm::vec3& value);
    ClipBuilder& Event(float time, std::string functionName, std::string stringParameter = "");
    std::shared_ptr<AnimationClip> Build();

private:
    BoneTrack& Current();

    std::shared_ptr<AnimationClip> m_Clip;
    int m_Track = -1;
    bool m_LengthSet = false;
};

}  // namespace platform
