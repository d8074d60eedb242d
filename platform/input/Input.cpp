// Pointer sampling: gathers the sources' events once per frame and derives the pointer and touches.
#include "platform/input/Input.h"

#include <algorithm>
#include <utility>

#include "platform/core/Engine.h"

namespace platform {

namespace {

constexpr int kInputSystemOrder = -1000;
// Events carried to later frames (see Apply). A source that keeps pressing and releasing one finger
// many times a frame would otherwise grow the backlog without end; past this, the oldest go.
constexpr size_t kMaxDeferred = 1024;

struct Finger {
    int id = 0;
    glm::vec2 position{0.0f};
    glm::vec2 sampledPosition{0.0f};  // where it was at the previous sampling
    bool began = false;               // went down this frame
    bool ended = false;               // went up this frame
    bool canceled = false;
};

// The pointer state of one engine, sampled by its input system.
struct InputState {
    explicit InputState(Engine& engine) {
        engine.AddSystem(SystemPhase::Input, [this, &engine] { Sample(engine); }, kInputSystemOrder);
    }
    std::vector<std::shared_ptr<InputSource>> sources;
    std::vector<PointerEvent> queued;
    std::vector<PointerEvent> deferred;  // carried into the next frame
    std::vector<Finger> fingers;         // down, in the order they went down
    std::vector<int> ignored;            // fingers dropped while multi-touch is off
    std::vector<Touch> touches;
    bool multiTouch = true;
    std::function<void(int64_t, const PointerEvent&)> observer;

    int primaryId = -1;  // -1: no finger is the pointer
    bool down = false, held = false, up = false;
    glm::vec2 position{0.0f}, sampledPosition{0.0f}, delta{0.0f};

    Finger* Find(int id) {
        for (Finger& f : fingers)
            if (f.id == id) return &f;
        return nullptr;
    }
    bool Ignored(int id) const { return std::find(ignored.begin(), ignored.end(), id) != ignored.end(); }

    void Sample(Engine& engine);
    void Apply(const PointerEvent& e, std::vector<int>& changed, std::vector<PointerEvent>& next);
};

void InputState::Apply(const PointerEvent& e, std::vector<int>& changed, std::vector<PointerEvent>& next) {
    // A finger that already went down or up this frame keeps its further changes for the next frame,
    // so that every press and every release is seen in a frame of its own.
    const bool alreadyChanged = std::find(changed.begin(), changed.end(), e.fingerId) != changed.end();
    const bool isTransition = e.kind != PointerEvent::Kind::Move;
    if (alreadyChanged && (isTransition || std::any_of(next.begin(), next.end(), [&](const PointerEvent& n) {
                               return n.fingerId == e.fingerId;
                           }))) {
        next.push_back(e);
        return;
    }
    Finger* f = Find(e.fingerId);
    switch (e.kind) {
        case PointerEvent::Kind::Down: {
            if (f) {  // a repeated down is a move
                f->position = e.position;
                break;
            }
            if (Ignored(e.fingerId)) break;
            // The pointer's finger lifted earlier this frame: this press is the next pointer press,
            // and it gets a frame of its own rather than being swallowed by that release.
            if (const Finger* p = primaryId >= 0 ? Find(primaryId) : nullptr; p && p->ended) {
                next.push_back(e);
                break;
            }
            const bool othersDown = std::any_of(fingers.begin(), fingers.end(), [](const Finger& g) { return !g.ended; });
            if (!multiTouch && othersDown) {
                ignored.push_back(e.fingerId);
                break;
            }
            Finger nf;
            nf.id = e.fingerId;
            nf.position = nf.sampledPosition = e.position;
            nf.began = true;
            fingers.push_back(nf);
            changed.push_back(e.fingerId);
            break;
        }
        case PointerEvent::Kind::Move:
            if (f) {
                f->position = e.position;
            } else if (!Ignored(e.fingerId) && primaryId < 0) {
                position = e.position;  // hover (a mouse without a button)
            }
            break;
        case PointerEvent::Kind::Up:
        case PointerEvent::Kind::Cancel:
            if (!f) {
                ignored.erase(std::remove(ignored.begin(), ignored.end(), e.fingerId), ignored.end());
                break;
            }
            f->position = e.position;
            f->ended = true;
            f->canceled = e.kind == PointerEvent::Kind::Cancel;
            changed.push_back(e.fingerId);
            break;
    }
}

void InputState::Sample(Engine& engine) {
    // Last frame's ended fingers leave now.
    fingers.erase(std::remove_if(fingers.begin(), fingers.end(), [](const Finger& f) { return f.ended; }),
                  fingers.end());
    for (Finger& f : fingers) {
        f.began = false;
        f.sampledPosition = f.position;
    }

    std::vector<PointerEvent> events = std::move(deferred);
    deferred.clear();
    const size_t carried = events.size();
    events.insert(events.end(), queued.begin(), queued.end());
    queued.clear();
    // A copy: a source may remove itself while polled.
    const auto polled = sources;
    for (const auto& source : polled) source->Poll(engine.realtimeSinceStartup(), engine.frameCount(), events);
    if (observer)
        for (size_t i = carried; i < events.size(); ++i) observer(engine.frameCount(), events[i]);

    std::vector<int> changed;
    for (const PointerEvent& e : events) Apply(e, changed, deferred);
    if (deferred.size() > kMaxDeferred)
        deferred.erase(deferred.begin(), deferred.end() - static_cast<std::ptrdiff_t>(kMaxDeferred));

    touches.clear();
    for (const Finger& f : fingers) {
        Touch t;
        t.fingerId = f.id;
        t.position = f.position;
        t.deltaPosition = f.began ? glm::vec2(0.0f) : f.position - f.sampledPosition;
        if (f.began)
            t.phase = TouchPhase::Began;
        else if (f.ended)
            t.phase = f.canceled ? TouchPhase::Canceled : TouchPhase::Ended;
        else if (t.deltaPosition != glm::vec2(0.0f))
            t.phase = TouchPhase::Moved;
        else
            t.phase = TouchPhase::Stationary;
        touches.push_back(t);
    }

    // The primary pointer: the finger it follows stays until it lifts; then the next finger to go
    // down takes over (fingers already held do not, which would read as a press nobody made).
    down = up = false;
    const glm::vec2 before = position;
    if (primaryId >= 0) {
        if (Finger* f = Find(primaryId)) {
            position = f->position;
            if (f->ended) {
                up = true;
                held = false;
                primaryId = -1;
            }
        } else {
            held = false;
            primaryId = -1;
        }
    }
    if (primaryId < 0 && !up) {
        for (const Finger& f : fingers) {
            if (f.began && !f.ended) {
                primaryId = f.id;
                down = held = true;
                position = f.position;
                break;
            }
        }
    }
    delta = down ? glm::vec2(0.0f) : position - before;
    sampledPosition = position;
}

InputState& State() { return Engine::CurrentModule<InputState>(); }

}  // namespace

bool Input::GetPointerDown() { return State().down; }
bool Input::GetPointer() { return State().held; }
bool Input::GetPointerUp() { return State().up; }
glm::vec3 Input::pointerPosition() { return glm::vec3(State().position, 0.0f); }
glm::vec2 Input::pointerDelta() { return State().delta; }

int Input::touchCount() { return static_cast<int>(State().touches.size()); }
Touch Input::GetTouch(int index) {
    const auto& t = State().touches;
    return index >= 0 && index < static_cast<int>(t.size()) ? t[index] : Touch{};
}
const std::vector<Touch>& Input::touches() { return State().touches; }

bool Input::multiTouchEnabled() { return State().multiTouch; }
void Input::SetMultiTouchEnabled(bool enabled) { State().multiTouch = enabled; }

void Input::AddSource(std::shared_ptr<InputSource> source) {
    if (source) State().sources.push_back(std::move(source));
}
void Input::RemoveSource(const std::shared_ptr<InputSource>& source) {
    auto& s = State().sources;
    s.erase(std::remove(s.begin(), s.end(), source), s.end());
}
void Input::PushEvent(const PointerEvent& event) { State().queued.push_back(event); }

void Input::SetEventObserver(std::function<void(int64_t, const PointerEvent&)> observer) {
    State().observer = std::move(observer);
}

void Input::Install() { State(); }

void Input::Reset() {
    InputState& s = State();
    s.queued.clear();
    s.deferred.clear();
    s.fingers.clear();
    s.ignored.clear();
    s.touches.clear();
    s.primaryId = -1;
    s.down = s.held = s.up = false;
    s.delta = glm::vec2(0.0f);
}

}  // namespace platform
