// A scripted finger for tests and the built-in player: press, move along a path at a speed, hold,
// release, each step after the previous one or at a given frame or time.
//
//     auto finger = std::make_shared<platform::ScriptedPointer>();
//     finger->Press({540, 900}).Hold(0.2f).MoveTo({700, 900}, 800.0f).Release();
//     platform::Input::AddSource(finger);
//
// Steps run one after another; instant steps (Press, Release, At/AtFrame already due) that follow
// each other run in the same frame. Times are real time since start-up (whole frames on the
// simulated clock), so a paused or slowed game does not slow the finger.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include <glm/glm.hpp>

#include "platform/input/Input.h"

namespace platform {

class ScriptedPointer : public InputSource {
public:
    explicit ScriptedPointer(int fingerId = 0) : m_FingerId(fingerId) {}

    // Puts the finger down at `position` (pixels).
    ScriptedPointer& Press(const glm::vec2& position);
    // Moves the held (or hovering) finger through `path` at `speed` pixels per second, one event per
    // frame; a speed of 0 or less jumps to the end at once.
    ScriptedPointer& MoveAlong(std::vector<glm::vec2> path, float speed);
    ScriptedPointer& MoveTo(const glm::vec2& position, float speed) { return MoveAlong({position}, speed); }
    // Keeps the finger where it is for `seconds` (or `frames` frames); also serves as a pause while up.
    ScriptedPointer& Hold(float seconds);
    ScriptedPointer& HoldFrames(int frames);
    ScriptedPointer& Release();
    // The next step waits until real time `seconds` (or frame `frame`) is reached.
    ScriptedPointer& At(double seconds);
    ScriptedPointer& AtFrame(int64_t frame);

    // Drops the steps not run yet; a finger that is down is lifted at the next poll, so nothing is
    // left pressed (the built-in player changes its plan this way).
    void Clear();

    // Whether every step has run.
    bool Finished() const { return m_Steps.empty(); }
    bool IsDown() const { return m_Down; }
    glm::vec2 position() const { return m_Position; }
    int fingerId() const { return m_FingerId; }

    void Poll(double realtime, int64_t frame, std::vector<PointerEvent>& out) override;

private:
    enum class StepKind { Press, Move, HoldTime, HoldFrames, Release, AtTime, AtFrame };
    struct Step {
        StepKind kind = StepKind::Press;
        std::vector<glm::vec2> path;
        float speed = 0.0f;
        double seconds = 0.0;
        int64_t frames = 0;
    };
    // Runs the current step as of (realtime, frame); returns whether it finished.
    bool RunStep(Step& step, double realtime, int64_t frame, std::vector<PointerEvent>& out);

    int m_FingerId;
    std::deque<Step> m_Steps;
    bool m_Down = false;
    glm::vec2 m_Position{0.0f};
    // When and where the current step began (set the first time it runs).
    bool m_StepBegun = false;
    double m_StepStartTime = 0.0;
    int64_t m_StepStartFrame = 0;
    glm::vec2 m_StepStartPosition{0.0f};
};

}  // namespace platform
