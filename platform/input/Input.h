// The pointer and touches as game code reads them: one consistent state per frame. Start here.
//
// Sources (the SDL event pump of the windowed app, ScriptedPointer for tests and the built-in player)
// deliver PointerEvents; the current engine samples them once per frame as a SystemPhase::Input
// system, so every component sees the same state during a frame. The system registers itself on the
// current engine the first time anything here is used (Input::Install() does it explicitly).
//
// Positions are pixels with the origin at the bottom-left of the screen. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};  // since the previous frame
    TouchPhase phase = TouchPhase::Began;
};

// One change of one finger (or of the mouse, as finger 0).
struct PointerEvent {
    enum class Kind { Down, Move, Up, Cancel };
    Kind kind = Kind::Move;
    int fingerId = 0;
    glm::vec2 position{0.0f};
};

// Something that produces pointer events. Poll runs at the start of each frame's input sampling,
// with the frame's real time since start-up (seconds) and frame number.
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual void Poll(double realtime, int64_t frame, std::vector<PointerEvent>& out) = 0;
};

class Input {
public:
    // The primary pointer: the first finger down (or the mouse). Down and Up are true only in the
    // frame the change was sampled. A press and a release that arrive within one frame are delivered
    // in two frames (the release the frame after), so a quick tap is never lost.
    static bool GetPointerDown();
    static bool GetPointer();
    static bool GetPointerUp();
    // Last known position of the primary pointer (pixels, z 0), kept after release.
    static glm::vec3 pointerPosition();
    // Movement of the primary pointer since the previous frame.
    static glm::vec2 pointerDelta();

    // Touches held this frame (and those that ended this frame, in phase Ended/Canceled).
    static int touchCount();
    static Touch GetTouch(int index);
    static const std::vector<Touch>& touches();

    // With multi-touch off (the game's setting), only the first finger counts: other fingers are
    // ignored until every finger is lifted. On by default.
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // Sources stay attached to the current engine until removed (or the engine goes away).
    static void AddSource(std::shared_ptr<InputSource> source);
    static void RemoveSource(const std::shared_ptr<InputSource>& source);
    // Queues an event for the next sampling (the windowed app's event pump calls this). Positions are
    // bottom-left based: a window system that counts y from the top passes height - 1 - y.
    static void PushEvent(const PointerEvent& event);

    // Sees every event of the current engine's input as a sampling takes it in (queued ones first,
    // then each source's, in order), with the frame it is sampled in; an event carried over to a
    // later frame is not seen twice. Recording a run's input goes through it. Null removes it.
    static void SetEventObserver(std::function<void(int64_t frame, const PointerEvent& event)> observer);

    // Registers the sampling system on the current engine (idempotent).
    static void Install();
    // Forgets every finger and queued event (sources stay attached).
    static void Reset();
};

}  // namespace platform
