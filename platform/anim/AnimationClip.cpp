// Sampling keyframe channels, and the clip builder.
#include "platform/anim/AnimationClip.h"

#include <algorithm>

#include "platform/core/Transform.h"

namespace platform {

namespace {

// Samples keyframe channels at a given time and builds clips through chained calls. Sampling
// depends on keys being in time order, which SortKeys establishes and Build applies. Locate picks
// the two neighbouring keys and a blend factor, and the samplers mix the values. Empty and
// single-key channels are answered before Locate, which needs at least two keys.
template <class Key>
void SortByTime(std::vector<Key>& keys) {
    // Stable, so keys with equal times keep the order in which they were added.
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// The pair of keys around `time` and the blend between them.
template <class Key>
size_t Locate(const std::vector<Key>& keys, float time, float& blend) {
    if (time <= keys.front().time) {
        blend = 0.0f;
        return 0;
    }
    if (time >= keys.back().time) {
        blend = 1.0f;
        // Blend 1 on the last pair gives the last key's value. With a single key this subtraction
        // would wrap around.
        return keys.size() - 2;
    }
    // Finds the first key later than the time; the two checks above ensure it has a neighbour on
    // each side. For keys at 0, 2 and 6 and time 3, i is 1 and the blend is (3 - 2) / 4 = 0.25.
    // Among keys sharing the sampled time, the last one is used.
    const auto it = std::upper_bound(keys.begin(), keys.end(), time,
                                     [](float t, const Key& k) { return t < k.time; });
    const size_t i = static_cast<size_t>(it - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    blend = span > 0.0f ? (time - keys[i].time) / span : 1.0f;
    return i;
}

glm::vec3 SampleVector(const std::vector<VectorKey>& keys, float time, const glm::vec3& fallback) {
    if (keys.empty()) return fallback;
    if (keys.size() == 1) return keys[0].value;
    float blend;
    const size_t i = Locate(keys, time, blend);
    return glm::mix(keys[i].value, keys[i + 1].value, blend);
}

}  // namespace

glm::vec3 BoneTrack::SamplePosition(float time) const { return SampleVector(position, time, glm::vec3(0.0f)); }

glm::vec3 BoneTrack::SampleScale(float time) const { return SampleVector(scale, time, glm::vec3(1.0f)); }

glm::quat BoneTrack::SampleRotation(float time) const {
    if (rotation.empty()) return glm::quat(1, 0, 0, 0);
    if (rotation.size() == 1) return rotation[0].value;
    float blend;
    const size_t i = Locate(rotation, time, blend);
    return glm::normalize(glm::slerp(rotation[i].value, rotation[i + 1].value, blend));
}

// Inserts after events of the same time, keeping their order. The list must already be sorted for
// the binary search to work.
void AnimationClip::AddEvent(AnimationEvent event) {
    const auto at = std::upper_bound(events.begin(), events.end(), event.time,
                                     [](float t, const AnimationEvent& e) { return t < e.time; });
    events.insert(at, std::move(event));
}

void AnimationClip::SortKeys() {
    for (BoneTrack& track : tracks) {
        SortByTime(track.position);
        SortByTime(track.rotation);
        SortByTime(track.scale);
    }
    SortByTime(events);
}

// ---- builder ----

ClipBuilder::ClipBuilder(std::string name) : m_Clip(std::make_shared<AnimationClip>()) {
    m_Clip->name = std::move(name);
    m_Clip->length = 0.0f;
}

ClipBuilder& ClipBuilder::Length(float seconds) {
    m_Clip->length = seconds;
    // From here on, later keys and events no longer stretch the length.
    m_LengthSet = true;
    return *this;
}

ClipBuilder& ClipBuilder::Loop(bool loop) {
    m_Clip->isLooping = loop;
    return *this;
}

ClipBuilder& ClipBuilder::Bone(HumanBodyBones bone) {
    m_Clip->tracks.push_back(BoneTrack{bone, {}, {}, {}, {}});
    // An index rather than a pointer, because adding another track may move the vector's elements.
    m_Track = static_cast<int>(m_Clip->tracks.size()) - 1;
    return *this;
}

ClipBuilder& ClipBuilder::Path(std::string path) {
    m_Clip->tracks.push_back(BoneTrack{std::nullopt, std::move(path), {}, {}, {}});
    m_Track = static_cast<int>(m_Clip->tracks.size()) - 1;
    return *this;
}

// A key added before any Bone or Path call gets a track with an empty path. The reference holds
// only until the next track is added.
BoneTrack& ClipBuilder::Current() {
    if (m_Track < 0) Path("");
    return m_Clip->tracks[static_cast<size_t>(m_Track)];
}

ClipBuilder& ClipBuilder::Position(float time, const glm::vec3& value) {
    Current().position.push_back({time, value});
    // Without an explicit length, the clip ends at its latest key or event: times 0.5 and 2 give
    // 2.
    if (!m_LengthSet) m_Clip->length = std::max(m_Clip->length, time);
    return *this;
}

ClipBuilder& ClipBuilder::Rotation(float time, const glm::quat& value) {
    Current().rotation.push_back({time, glm::normalize(value)});
    if (!m_LengthSet) m_Clip->length = std::max(m_Clip->length, time);
    return *this;
}

ClipBuilder& ClipBuilder::Euler(float time, const glm::vec3& degrees) { return Rotation(time, EulerToQuat(degrees)); }

ClipBuilder& ClipBuilder::Scale(float time, const glm::vec3& value) {
    Current().scale.push_back({time, value});
    if (!m_LengthSet) m_Clip->length = std::max(m_Clip->length, time);
    return *this;
}

ClipBuilder& ClipBuilder::Event(float time, std::string functionName, std::string stringParameter) {
    AnimationEvent e;
    e.time = time;
    e.functionName = std::move(functionName);
    e.stringParameter = std::move(stringParameter);
    // Appended unsorted; Build puts events in time order.
    m_Clip->events.push_back(std::move(e));
    if (!m_LengthSet) m_Clip->length = std::max(m_Clip->length, time);
    return *this;
}

// Returns the builder's own clip, not a copy, so further calls on this builder change the clip
// already handed out.
std::shared_ptr<AnimationClip> ClipBuilder::Build() {
    m_Clip->SortKeys();
    return m_Clip;
}

}  // namespace platform
