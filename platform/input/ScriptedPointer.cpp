// The scripted finger: a queue of steps turned into pointer events, one poll per frame.
#include "platform/input/ScriptedPointer.h"

#include <limits>
#include <utility>

namespace platform {

namespace {
// Frame times are sums of frame lengths; a hold of 0.2 s must end on the 20th frame at 100 fps.
constexpr double kTimeSlack = 1e-6;
}  // namespace

// Only queues the step; IsDown() and position() change when Poll() reaches it.
ScriptedPointer& ScriptedPointer::Press(const glm::vec2& position) {
    Step s;
    s.kind = StepKind::Press;
    s.path = {position};
    m_Steps.push_back(std::move(s));
    return *this;
}

ScriptedPointer& ScriptedPointer::MoveAlong(std::vector<glm::vec2> path, float speed) {
    // RunStep() reads path.back(), so an empty path must never be queued.
    if (path.empty()) return *this;
    Step s;
    s.kind = StepKind::Move;
    s.path = std::move(path);
    s.speed = speed;
    m_Steps.push_back(std::move(s));
    return *this;
}

ScriptedPointer& ScriptedPointer::Hold(float seconds) {
    Step s;
    s.kind = StepKind::HoldTime;
    s.seconds = seconds;
    m_Steps.push_back(std::move(s));
    return *this;
}

ScriptedPointer& ScriptedPointer::HoldFrames(int frames) {
    Step s;
    s.kind = StepKind::HoldFrames;
    s.frames = frames;
    m_Steps.push_back(std::move(s));
    return *this;
}

ScriptedPointer& ScriptedPointer::Release() {
    Step s;
    s.kind = StepKind::Release;
    m_Steps.push_back(std::move(s));
    return *this;
}

// Shares the `seconds` field with Hold(), but here it is an absolute time, not a duration.
ScriptedPointer& ScriptedPointer::At(double seconds) {
    Step s;
    s.kind = StepKind::AtTime;
    s.seconds = seconds;
    m_Steps.push_back(std::move(s));
    return *this;
}

ScriptedPointer& ScriptedPointer::AtFrame(int64_t frame) {
    Step s;
    s.kind = StepKind::AtFrame;
    s.frames = frame;
    m_Steps.push_back(std::move(s));
    return *this;
}

// Release() is queued after the clear, so it is the only step left. Resetting m_StepBegun makes
// that step record its own start rather than inherit the dropped one's.
void ScriptedPointer::Clear() {
    m_Steps.clear();
    m_StepBegun = false;
    if (m_Down) Release();
}

// Runs steps until one is unfinished. For Press then Hold(0.2f) polled at 1.0 s, the press
// completes, the hold starts at 1.0 and stops the loop; the poll at 1.2 s ends it and goes
// straight on to the next step.
void ScriptedPointer::Poll(double realtime, int64_t frame, std::vector<PointerEvent>& out) {
    while (!m_Steps.empty()) {
        if (!m_StepBegun) {
            m_StepBegun = true;
            m_StepStartTime = realtime;
            m_StepStartFrame = frame;
            m_StepStartPosition = m_Position;
        }
        if (!RunStep(m_Steps.front(), realtime, frame, out)) break;
        m_Steps.pop_front();
        m_StepBegun = false;
    }
}

bool ScriptedPointer::RunStep(Step& step, double realtime, int64_t frame, std::vector<PointerEvent>& out) {
    switch (step.kind) {
        case StepKind::Press:
            m_Position = step.path.front();
            m_Down = true;
            out.push_back({PointerEvent::Kind::Down, m_FingerId, m_Position});
            return true;
        case StepKind::Release:
            // Releasing a finger that is already up sends no event but still completes the step.
            if (m_Down) out.push_back({PointerEvent::Kind::Up, m_FingerId, m_Position});
            m_Down = false;
            return true;
        case StepKind::Move: {
            // Distance is measured from the step's start, not the last frame, so rounding does not
            // build up. Infinity outlasts every segment, which gives the jump to the end.
            double left = step.speed > 0.0f ? (realtime - m_StepStartTime) * step.speed
                                            : std::numeric_limits<double>::infinity();
            glm::vec2 from = m_StepStartPosition;
            bool arrived = true;
            glm::vec2 at = step.path.back();
            for (const glm::vec2& to : step.path) {
                const double length = glm::length(to - from);
                // From (540, 900) to (700, 900) at 800 pixels per second, 0.05 s gives left = 40
                // of 160, so the finger is at x = 580. The slack also sends zero-length segments
                // past this branch, avoiding a division by zero.
                if (left + kTimeSlack < length) {
                    at = from + (to - from) * static_cast<float>(left / length);
                    arrived = false;
                    break;
                }
                left -= length;
                from = to;
            }
            m_Position = at;
            out.push_back({PointerEvent::Kind::Move, m_FingerId, m_Position});
            return arrived;
        }
        case StepKind::HoldTime:
            return realtime - m_StepStartTime + kTimeSlack >= step.seconds;
        case StepKind::HoldFrames:
            // HoldFrames(1) begun in frame 10 ends in frame 11; a count of 0 ends at once.
            return frame - m_StepStartFrame >= step.frames;
        case StepKind::AtTime:
            // A time already past completes immediately, so the script catches up without waiting.
            return realtime + kTimeSlack >= step.seconds;
        case StepKind::AtFrame:
            return frame >= step.frames;
    }
    return true;
}

}  // namespace platform
