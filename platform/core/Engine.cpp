// The frame loop: phases, component lists, activation, routines and end-of-frame destruction.
//
// Sections: construction and clocks; systems; the frame; component phase lists; activation;
// routines; destruction; search and scenes.
#include "platform/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/log/Log.h"

namespace platform {

namespace {
// Engines nest: the constructor saves the previous value in m_Previous and the destructor puts it
// back, so they have to be destroyed in the reverse order of their construction.
Engine* g_Current = nullptr;
constexpr int kUpdate = 0, kFixed = 1, kLate = 2;
constexpr int kMaxFixedStepsPerFrame = 10;
// Longest time in seconds that one frame may count on a real clock.
constexpr double kMaxRealDelta = 1.0 / 3.0;
// Values of m_PhaseSlot: 0 and up is an index into the phase list, -1 means not listed, and -2
// means waiting in m_PendingPhase for the current walk to end.
constexpr int8_t kPendingSlot = -2;
// Waits are given as 32-bit float seconds; compare at that precision so 0.3f ends after three 0.1 s frames.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// One started routine. The weak owner reference tells whether the component still exists, while
// ownerRaw serves purely for identity comparison in StopRoutines. Setting `finished` does not free
// anything: the coroutine frame goes later, in the sweep of ResumeRoutines or in the engine's
// destructor.
struct Engine::RoutineState {
    uint64_t id;
    Ref<Component> owner;
    const Component* ownerRaw;
    std::coroutine_handle<Routine::promise_type> handle;
    bool finished = false;
};

// ---- construction and clocks ----

RealClock::RealClock()
    : m_StartNs(std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::steady_clock::now().time_since_epoch())
                    .count()) {}

double RealClock::Now() {
    const int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    // The start is subtracted while both values are integers, so the conversion to double works on
    // a small number and keeps its precision.
    return static_cast<double>(ns - m_StartNs) * 1e-9;
}

// Sets up the two scenes that the rest relies on: NewObject puts objects into m_ActiveScene, and
// LoadScene spares the roots that belong to m_DontDestroyScene. Reading the clock here makes the
// first real-clock frame measure from construction.
Engine::Engine(EngineOptions options) : m_Options(options), m_RunId(0), m_Previous(g_Current) {
    static uint64_t nextRunId = 1;
    m_RunId = nextRunId++;
    if (options.simulatedClock)
        m_Clock = std::make_unique<SimulatedClock>();
    else
        m_Clock = std::make_unique<RealClock>();
    m_LastClock = m_Clock->Now();
    m_Scenes.push_back(std::make_unique<Scene>("Main"));
    m_ActiveScene = m_Scenes.back().get();
    m_Scenes.push_back(std::make_unique<Scene>("DontDestroyOnLoad", true));
    m_DontDestroyScene = m_Scenes.back().get();
    g_Current = this;
}

// Teardown runs in stages over the whole object set: quit messages, OnDisable, OnDestroy,
// coroutine frames, life tokens, memory, systems, modules. Marking every component as destroying
// before the first OnDisable makes EnableComponent and StartRoutine refuse new work from those
// callbacks. g_Current is restored last, so the callbacks still reach this engine through
// Current().
Engine::~Engine() {
    m_TearingDown = true;
    // The application quits: every component hears it once, while everything still exists.
    {
        std::vector<Ref<Component>> all;
        for (auto& object : m_Objects)
            for (auto& c : object->m_Components)
                if (c->m_Awoken && !c->m_Destroying) all.emplace_back(c.get());
        for (auto& ref : all)
            if (Component* c = ref.Get()) Guard("OnApplicationQuit", c, [c] { c->OnApplicationQuit(); });
    }
    for (auto& object : m_Objects)
        for (auto& c : object->m_Components) c->m_Destroying = true;
    // Quit and teardown callbacks, then every target reads as absent before memory goes.
    for (auto& object : m_Objects)
        for (auto& c : object->m_Components)
            if (c->m_EnabledCalled) {
                // Cleared before the call, so an OnDisable that leads back to DisableComponent
                // finds nothing left to do.
                c->m_EnabledCalled = false;
                Guard("OnDisable", c.get(), [&] { c->OnDisable(); });
            }
    for (auto& object : m_Objects)
        for (auto& c : object->m_Components)
            if (c->m_Awoken) Guard("OnDestroy", c.get(), [&] { c->OnDestroy(); });
    for (auto& r : m_Routines)
        if (r->handle) r->handle.destroy();
    // Routine states hold bare coroutine handles, so clearing the list frees no frames; the loop
    // above has to destroy them first, while the components their locals may refer to still exist.
    m_Routines.clear();
    for (auto& object : m_Objects) {
        object->m_Life->alive = false;
        for (auto& c : object->m_Components) c->m_Life->alive = false;
    }
    m_Objects.clear();
    // Swapping in empty lists lets go of the system functions while the modules they may refer to
    // still exist.
    for (auto& list : m_Systems) list = std::make_shared<const std::vector<SystemEntry>>();
    while (!m_Modules.empty()) m_Modules.pop_back();  // newest first
    g_Current = m_Previous;
}

// Aborts when there is no engine, so the returned reference is valid; code that can run without an
// engine asks TryCurrent and checks for null.
Engine& Engine::Current() {
    if (!g_Current) {
        std::fprintf(stderr, "platform::Engine::Current(): no engine exists; create a platform::Engine first\n");
        std::abort();
    }
    return *g_Current;
}

Engine* Engine::TryCurrent() { return g_Current; }

void Engine::SetScreenSize(int width, int height) {
    m_Options.screenWidth = width;
    m_Options.screenHeight = height;
}

// Pausing does not stop the frames: Step goes on calling Update and the systems, but with a game
// delta of 0, so m_Time stands still while real time advances. The notification goes to every
// component, disabled or not yet awoken ones included. It walks a snapshot of references because a
// callback may change the object lists.
void Engine::SetPaused(bool paused) {
    if (m_Paused == paused) return;
    m_Paused = paused;
    std::vector<Ref<Component>> all;
    for (auto& object : m_Objects)
        for (auto& c : object->m_Components) all.emplace_back(c.get());
    for (auto& ref : all)
        if (Component* c = ref.Get()) Guard("OnApplicationPause", c, [&] { c->OnApplicationPause(paused); });
}

// Runs one callback and turns an escaping exception into a log line such as "exception in
// GameStateMgr.Start: ...". `component` may be null, as it is for systems; otherwise it must still
// exist when `fn` throws, because the handler asks it for its type name.
void Engine::Guard(const char* what, const Component* component, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error(std::string("exception in ") + (component ? component->TypeName() + "." : std::string()) + what +
                   ": " + e.what());
    } catch (...) {
        Log::Error(std::string("unknown exception in ") + (component ? component->TypeName() + "." : std::string()) +
                   what);
    }
}

// ---- systems ----

// System lists are copied on write, so a run holds the list as it stood (a system may add or remove
// systems) without copying it every frame.
int Engine::AddSystem(SystemPhase phase, std::function<void()> fn, int order) {
    auto& list = m_Systems[static_cast<int>(phase)];
    auto next = std::make_shared<std::vector<SystemEntry>>(*list);
    // Ids come from one sequence shared by the phases, which is why RemoveSystem needs no phase
    // and looks through each list.
    const int id = m_NextSystemId++;
    // upper_bound places a new entry behind those of equal order, so equal orders run in the order
    // they were added. With orders 0, 10, 10 in the list, a new 10 goes last and a new 5 goes
    // between 0 and the first 10.
    auto at = std::upper_bound(next->begin(), next->end(), order,
                               [](int o, const SystemEntry& e) { return o < e.order; });
    next->insert(at, SystemEntry{id, order, std::move(fn)});
    list = std::move(next);
    return id;
}

// An unknown id changes nothing. A system removed during a run of its own phase can still be
// called once more in that run, since RunSystems iterates the list it took at the start.
void Engine::RemoveSystem(int id) {
    for (auto& list : m_Systems) {
        auto match = [id](const SystemEntry& e) { return e.id == id; };
        if (std::none_of(list->begin(), list->end(), match)) continue;
        auto next = std::make_shared<std::vector<SystemEntry>>(*list);
        next->erase(std::remove_if(next->begin(), next->end(), match), next->end());
        list = std::move(next);
    }
}

void Engine::SetClock(std::shared_ptr<Clock> clock) {
    // Step casts a clock that reports Simulated() to SimulatedClock and advances it, so a clock
    // passed in here must not report that.
    assert(clock && !clock->Simulated() && "a caller's clock is read, never advanced");
    assert(m_FrameCount == 0 && "set the clock before the first frame");
    m_Clock = std::move(clock);
    // Rebased on the new clock; otherwise the first frame's length would be the difference between
    // the origins of two unrelated clocks.
    m_LastClock = m_Clock->Now();
    m_Realtime = 0.0;
}

void Engine::RunSystems(SystemPhase phase) {
    const SystemList list = m_Systems[static_cast<int>(phase)];
    for (const SystemEntry& e : *list) Guard("system", nullptr, e.fn);
}

// ---- the frame ----

void Engine::Step() {
    double unscaled;
    if (m_Clock->Simulated()) {
        // A simulated frame has a fixed length regardless of how long it takes to compute: 1/30 s
        // at a target rate of 30, and 1/60 s when no target is set.
        unscaled = 1.0 / (m_TargetFrameRate > 0 ? m_TargetFrameRate : 60);
        static_cast<SimulatedClock&>(*m_Clock).Advance(unscaled);
        m_LastClock = m_Clock->Now();
    } else {
        const double now = m_Clock->Now();
        // A clock that went backwards counts as 0, and a 5 s stall counts as 1/3 s. m_LastClock
        // still takes the full reading, so the cut-off part is not made up in later frames,
        // whereas m_Realtime does jump by the whole 5 s.
        unscaled = std::clamp(now - m_LastClock, 0.0, kMaxRealDelta);
        m_LastClock = now;
    }
    // One reading per frame: the frame's real time is the reading its length was taken from.
    m_Realtime = m_LastClock;
    m_UnscaledDelta = unscaled;
    m_Delta = m_Paused ? 0.0 : unscaled * m_TimeScale;
    m_Time += m_Delta;
    // Counted before any callback runs, because routine waits store this number and compare it to
    // tell whether a later frame has begun.
    ++m_FrameCount;

    RunSystems(SystemPhase::Input);
    RunPendingStarts();
    RunFixedSteps();
    // Run a second time for components enabled during the fixed steps, so that they get Start and
    // their first Update in this same frame. Those enabled during Update or later get Start in the
    // next frame.
    RunPendingStarts();
    WalkPhase(kUpdate);
    ResumeRoutines(false);
    RunSystems(SystemPhase::Animation);
    WalkPhase(kLate);
    RunSystems(SystemPhase::Render);
    ResumeRoutines(true);
    // Destruction comes last, so objects queued earlier in the frame keep their memory until the
    // callbacks and systems above are done.
    ProcessDestroys();
}

// A quit request takes effect between frames; the frame in which it was made runs to its end.
void Engine::RunFrames(int frames) {
    for (int i = 0; i < frames && !m_QuitRequested; ++i) Step();
}

void Engine::Run(const std::function<bool()>& keepRunning) {
    while (!m_QuitRequested && keepRunning()) {
        const double start = m_Clock->Now();
        Step();
        if (m_TargetFrameRate > 0 && !m_Clock->Simulated()) {
            // Sleeps for what is left of the frame's budget. At a target of 50 the budget is 20
            // ms: a frame that took 12 ms sleeps 8 ms, and one that took 25 ms does not sleep.
            // Simulated clocks skip this and run as fast as they can.
            const double left = 1.0 / m_TargetFrameRate - (m_Clock->Now() - start);
            if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double>(left));
        }
    }
}

void Engine::RunFixedSteps() {
    int steps = 0;
    // Catches up with game time in whole steps and carries the rest. With a step of 0.02 and 0.05
    // s to cover, two steps run and 0.01 s remains for the next frame. The 1e-9 keeps rounding in
    // the accumulated sums from delaying a step by a frame.
    while (m_FixedTime + m_FixedDelta <= m_Time + 1e-9) {
        // With a step of 0.02, a frame of 1/3 s makes 16 steps due: ten run, and the eleventh
        // check moves m_FixedTime up to m_Time.
        if (++steps > kMaxFixedStepsPerFrame) {
            m_FixedTime = m_Time;  // too far behind: drop the backlog rather than spiral
            break;
        }
        // Advanced before the callbacks, so they see the time at the end of the step they are
        // computing.
        m_FixedTime += m_FixedDelta;
        ++m_FixedStepCount;
        m_InFixedStep = true;
        WalkPhase(kFixed);
        RunSystems(SystemPhase::Physics);
        m_InFixedStep = false;
    }
}

void Engine::RunPendingStarts() {
    // Start may enable further components, which queue themselves in the emptied m_PendingStart
    // and are taken by the next pass. The limit of 16 ends a chain in which each Start creates
    // another component; the remainder waits for the next call.
    for (int pass = 0; pass < 16 && !m_PendingStart.empty(); ++pass) {
        std::vector<Ref<Component>> pending;
        pending.swap(m_PendingStart);
        for (auto& ref : pending) {
            Component* c = ref.Get();
            // Entries are not removed when a component is disabled, so they are filtered here. One
            // disabled before its Start is dropped and queued again by EnableComponent. One that
            // was enabled twice has two entries, and m_Started stops the second.
            if (!c || c->m_Started || !c->m_EnabledCalled || c->m_Destroying) continue;
            c->m_Started = true;
            Guard("Start", c, [c] { c->Start(); });
            // Joining the phase lists only after Start is what guarantees Start before the first
            // Update or FixedUpdate. A component that disabled itself in Start stays out until
            // EnableComponent adds it.
            if (ref.Get() && c->m_EnabledCalled) AddToPhases(*c);
        }
    }
}

// ---- component phase lists ----

namespace {
// The walk of one phase list: an index loop, since slots may be nulled (never moved) meanwhile.
template <void (Component::*Method)()>
void WalkList(std::vector<Component*>& list, const char* what) {
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        // Caught per component, so one that throws does not keep the rest of the list from
        // running.
        try {
            (c->*Method)();
        } catch (const std::exception& e) {
            // The slot is read again because the callback may have taken its component off the
            // list before throwing; the name is then given as "?".
            Log::Error(std::string("exception in ") + (list[i] ? list[i]->TypeName() : std::string("?")) + "." +
                       what + ": " + e.what());
        } catch (...) {
            Log::Error(std::string("unknown exception in a component's ") + what);
        }
    }
}
}  // namespace

void Engine::WalkPhase(int phase) {
    auto& list = m_PhaseLists[phase];
    // While this is set, AddToPhases sends newcomers for this phase to m_PendingPhase, so the list
    // does not grow under the walk and a component added meanwhile gets its first call in the next
    // walk.
    m_Walking = phase;
    if (phase == kUpdate)
        WalkList<&Component::Update>(list, "Update");
    else if (phase == kFixed)
        WalkList<&Component::FixedUpdate>(list, "FixedUpdate");
    else
        WalkList<&Component::LateUpdate>(list, "LateUpdate");
    m_Walking = -1;
    // Closes the holes left by RemoveFromPhase and renumbers the slots: [A, null, C] becomes [A,
    // C], with C moving from slot 2 to 1. This must precede the appending below, which takes the
    // new slots from the compacted size.
    if (m_PhaseDirty[phase]) {
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) continue;
            list[i]->m_PhaseSlot[phase] = static_cast<int32_t>(out);
            list[out++] = list[i];
        }
        list.resize(out);
        m_PhaseDirty[phase] = false;
    }
    for (Component* c : m_PendingPhase[phase]) {
        c->m_PhaseSlot[phase] = static_cast<int32_t>(list.size());
        list.push_back(c);
    }
    m_PendingPhase[phase].clear();
}

void Engine::AddToPhases(Component& c) {
    for (int p = 0; p < 3; ++p) {
        // A cleared bit means that the base method ran once and opted the component out, so
        // enabling it again does not bring it back. After the base Update and LateUpdate, 0x7 has
        // become 0x2 and only FixedUpdate is left. A slot other than -1 means already listed or
        // waiting, which prevents duplicates.
        if (!(c.m_Phases & (1u << p)) || c.m_PhaseSlot[p] != -1) continue;
        if (m_Walking == p) {
            c.m_PhaseSlot[p] = kPendingSlot;
            m_PendingPhase[p].push_back(&c);
        } else {
            c.m_PhaseSlot[p] = static_cast<int32_t>(m_PhaseLists[p].size());
            m_PhaseLists[p].push_back(&c);
        }
    }
}

// Leaves a null in the list instead of erasing, so a walk in progress keeps its index and the
// slots of other components stay right. Calling it for a component that is not in the phase does
// nothing, which the destruction code relies on.
void Engine::RemoveFromPhase(Component& c, int p) {
    const int32_t slot = c.m_PhaseSlot[p];
    if (slot == kPendingSlot) {
        auto& pending = m_PendingPhase[p];
        // A waiting component has no list position yet. Were it left here, the end of the walk
        // would add a pointer to a component that may be gone by then.
        pending.erase(std::remove(pending.begin(), pending.end(), &c), pending.end());
    } else if (slot >= 0) {
        m_PhaseLists[p][static_cast<size_t>(slot)] = nullptr;
        m_PhaseDirty[p] = true;
        if (m_Walking != p) {
            // Compact lazily: at the next walk's end. Keep the hole until then.
        }
    }
    c.m_PhaseSlot[p] = -1;
}

// Skips the holes of removed components; those still waiting in m_PendingPhase are not counted
// either.
size_t Engine::PhaseListSize(int phase) const {
    size_t n = 0;
    for (Component* c : m_PhaseLists[phase]) n += c != nullptr;
    return n;
}

// ---- activation ----

Engine::InstantiateScope::InstantiateScope() { ++Engine::Current().m_DeferDepth; }

// With nested scopes, only the outermost one flushes. The depth is already 0 by then, so
// components added from within the flushed Awake calls are attached at once instead of being
// deferred again.
Engine::InstantiateScope::~InstantiateScope() {
    Engine& e = Engine::Current();
    if (--e.m_DeferDepth == 0) e.FlushDeferredAttach();
}

void Engine::FlushDeferredAttach() {
    std::vector<Ref<Component>> deferred;
    deferred.swap(m_DeferredAttach);
    for (auto& ref : deferred) {
        Component* c = ref.Get();
        // The state is checked now, not when the component was attached, as it may have changed
        // within the scope. Components of inactive objects are dropped here and get their Awake
        // from ActivateTree later.
        if (!c || c->m_Awoken || c->m_Destroying || !c->gameObject().activeInHierarchy()) continue;
        c->m_Awoken = true;
        Guard("Awake", c, [c] { c->Awake(); });
        if (ref.Get() && !c->m_Destroying && c->m_Enabled && c->gameObject().activeInHierarchy()) EnableComponent(*c);
    }
}

void Engine::OnComponentAttached(Component& c) {
    GameObject& object = c.gameObject();
    if (m_DeferDepth > 0) {
        m_DeferredAttach.emplace_back(&c);
        return;
    }
    if (!object.activeInHierarchy()) return;
    c.m_Awoken = true;
    Guard("Awake", &c, [&c] { c.Awake(); });
    // Awake may have disabled the component, destroyed it or deactivated its object, so each
    // condition is tested afresh before OnEnable.
    if (c.m_Life->alive && !c.m_Destroying && c.m_Enabled && object.activeInHierarchy()) EnableComponent(c);
}

// m_EnabledCalled pairs the callbacks: it is set before OnEnable, so a nested call returns at
// once, and DisableComponent acts only when it is set. The first enabling leads through the queue
// for Start; later ones go straight to the phase lists.
void Engine::EnableComponent(Component& c) {
    if (c.m_EnabledCalled || c.m_Destroying) return;
    c.m_EnabledCalled = true;
    Guard("OnEnable", &c, [&c] { c.OnEnable(); });
    if (!c.m_EnabledCalled) return;  // disabled again inside OnEnable
    if (c.m_Started)
        AddToPhases(c);
    else
        m_PendingStart.emplace_back(&c);
}

// Leaves the phase lists before OnDisable runs. Routines are not touched: clearing the enabled
// flag alone lets them continue, while deactivating the object stops them through DeactivateTree.
void Engine::DisableComponent(Component& c) {
    if (!c.m_EnabledCalled) return;
    c.m_EnabledCalled = false;
    for (int p = 0; p < 3; ++p) RemoveFromPhase(c, p);
    Guard("OnDisable", &c, [&c] { c.OnDisable(); });
}

void Engine::OnEnabledChanged(Component& c) {
    // Before Awake, or on an inactive object, the changed flag is merely stored; the activation
    // code reads it when the time comes.
    if (!c.m_Awoken || !c.gameObject().activeInHierarchy()) return;
    if (c.m_Enabled)
        EnableComponent(c);
    else
        DisableComponent(c);
}

void Engine::OnActivationChanged(GameObject& object, bool nowActive) {
    if (nowActive)
        ActivateTree(object);
    else
        DeactivateTree(object);
}

// Goes from parent to children, running Awake and OnEnable of one component before moving on to
// the next. A child that is switched off itself is skipped with its whole subtree. Inside an
// InstantiateScope it does nothing, leaving the attached components to FlushDeferredAttach.
void Engine::ActivateTree(GameObject& object) {
    if (!object.m_ActiveSelf || object.m_Destroying || m_DeferDepth > 0) return;
    // Snapshot: Awake and OnEnable may add components or children.
    std::vector<Ref<Component>> components;
    for (auto& c : object.m_Components) components.emplace_back(c.get());
    for (auto& ref : components) {
        Component* c = ref.Get();
        if (!c || c->m_Destroying || !object.activeInHierarchy()) continue;
        if (!c->m_Awoken) {
            c->m_Awoken = true;
            Guard("Awake", c, [c] { c->Awake(); });
            if (!ref.Get()) continue;
        }
        if (c->m_Enabled && object.activeInHierarchy()) EnableComponent(*c);
    }
    std::vector<Ref<GameObject>> children;
    for (Transform* t : object.m_Transform.children()) children.emplace_back(&t->gameObject());
    for (auto& ref : children)
        if (GameObject* child = ref.Get()) ActivateTree(*child);
}

void Engine::DeactivateTree(GameObject& object) {
    if (!object.m_ActiveSelf) return;  // its subtree was already inactive
    // Stays set while the children are handled, so LeavingHierarchy finds it from any depth of the
    // subtree and StartRoutine can refuse routines started in OnDisable.
    object.m_Deactivating = true;
    for (auto& c : object.m_Components) {
        StopRoutines(*c);
        DisableComponent(*c);
    }
    for (Transform* t : object.m_Transform.children()) DeactivateTree(t->gameObject());
    object.m_Deactivating = false;
}

bool Engine::LeavingHierarchy(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (t->gameObject().m_Deactivating) return true;
    return false;
}

// ---- routines ----

std::suspend_always Routine::promise_type::await_transform(WaitForSeconds w) {
    Engine& e = Engine::Current();
    kind = WaitKind::GameTime;
    // Measured in game time, so pausing and the time scale stretch it: a wait of 0.5 begun at 2.0
    // ends in the first frame whose time reaches 2.5.
    until = e.time() + w.seconds;
    // The wait can end only in a later frame than this one, so even a wait of 0 seconds lasts
    // until the next frame.
    frame = e.frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
    Engine& e = Engine::Current();
    kind = WaitKind::RealTime;
    until = e.realtimeSinceStartup() + w.seconds;
    frame = e.frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForEndOfFrame) {
    // Ends at this frame's end, unless begun during the end-of-frame pass itself.
    Engine& e = Engine::Current();
    kind = WaitKind::EndOfFrame;
    // ResumeRoutines ends the wait when this number is below the current frame. Begun in Update of
    // frame 10 it stores 9 and ends in frame 10; begun during the end-of-frame pass it stores 10
    // and ends in frame 11.
    frame = e.inEndOfFramePass() ? e.frameCount() : e.frameCount() - 1;
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitForNextFrame) {
    kind = WaitKind::NextFrame;
    frame = Engine::Current().frameCount();
    return {};
}

std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    kind = WaitKind::Until;
    // Kept in the promise, so the condition lives as long as the coroutine frame; it is tested
    // once per frame, starting with the next one.
    predicate = std::move(w.predicate);
    frame = Engine::Current().frameCount();
    return {};
}

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    // From here on this function owns the coroutine frame, so the refusal below has to destroy it
    // by hand.
    auto handle = routine.Release();
    if (!handle) return {};
    // An object being deactivated still reads as active in its OnDisable calls; a routine started
    // there would run on an inactive object.
    if (!owner.gameObject().activeInHierarchy() || owner.m_Destroying || LeavingHierarchy(owner.gameObject())) {
        Log::Warning("StartCoroutine on " + owner.TypeName() + " of inactive object \"" + owner.name() +
                     "\" is ignored");
        handle.destroy();
        return {};
    }
    auto state = std::make_unique<RoutineState>();
    state->id = m_NextRoutineId++;
    state->owner = Ref<Component>(&owner);
    state->ownerRaw = &owner;
    state->handle = handle;
    // The state lives on the heap, so this reference survives m_Routines growing when the first
    // run starts further routines. It is listed before that run so that the routine can already be
    // found and stopped from within.
    RoutineState& ref = *state;
    m_Routines.push_back(std::move(state));
    // Routines run at once up to their first wait; an end-of-frame wait begun now ends this frame.
    if (ResumeOne(ref)) return {};
    return RoutineHandle(ref.id);
}

// Resumes one routine; returns true when it has finished (or failed).
bool Engine::ResumeOne(RoutineState& state) {
    auto handle = state.handle;
    handle.resume();
    // Read after resuming, which needs the coroutine frame to exist even when the routine has
    // ended; that is why stopping only sets a flag.
    auto& promise = handle.promise();
    if (promise.error) {
        try {
            std::rethrow_exception(promise.error);
        } catch (const std::exception& e) {
            Log::Error("exception in a routine of " + (state.owner ? state.owner->TypeName() : std::string("?")) +
                       ": " + e.what());
        } catch (...) {
            Log::Error("unknown exception in a routine");
        }
        state.finished = true;
        return true;
    }
    if (handle.done()) {
        state.finished = true;
        return true;
    }
    return false;
}

void Engine::ResumeRoutines(bool endOfFrame) {
    // Tells an end-of-frame wait begun during this pass to hold until the next frame.
    m_InEndOfFramePass = endOfFrame;
    // Index loop: routines started while resuming are appended and looked at in the same pass, but
    // their waits began in this frame, so only an end-of-frame wait begun before this pass ends now.
    for (size_t i = 0; i < m_Routines.size(); ++i) {
        RoutineState& state = *m_Routines[i];
        if (state.finished) continue;
        Component* owner = state.owner.Get();
        // The owner is gone or about to go, so the routine ends here without being resumed.
        if (!owner || owner->m_Destroying) {
            state.finished = true;
            continue;
        }
        auto& promise = state.handle.promise();
        bool due = false;
        if (endOfFrame) {
            due = promise.kind == WaitKind::EndOfFrame && promise.frame < m_FrameCount;
        } else {
            switch (promise.kind) {
                case WaitKind::GameTime: due = promise.frame < m_FrameCount && m_Time >= promise.until - kTimeEpsilon; break;
                case WaitKind::RealTime:
                    due = promise.frame < m_FrameCount && m_Realtime >= promise.until - kTimeEpsilon;
                    break;
                case WaitKind::NextFrame: due = promise.frame < m_FrameCount; break;
                case WaitKind::Until:
                    if (promise.frame < m_FrameCount) {
                        try {
                            due = promise.predicate();
                        } catch (...) {
                            Log::Error("exception in a routine's wait condition");
                            state.finished = true;
                        }
                    }
                    break;
                default: break;
            }
        }
        // `finished` is tested again because the wait condition may have thrown or may have
        // stopped its own routine.
        if (due && !state.finished) ResumeOne(*m_Routines[i]);
    }
    // Frames are freed after the loop: erasing inside it would shift the indices, and a routine
    // that stops itself is still running at that moment.
    auto gone = std::remove_if(m_Routines.begin(), m_Routines.end(), [](const std::unique_ptr<RoutineState>& r) {
        if (!r->finished) return false;
        if (r->handle) r->handle.destroy();
        return true;
    });
    m_Routines.erase(gone, m_Routines.end());
    m_InEndOfFramePass = false;
}

// Marks the routine only; one that stops itself runs on to its next wait and is not resumed after
// that. An unknown id has no effect.
void Engine::StopRoutine(uint64_t id) {
    for (auto& r : m_Routines)
        if (r->id == id) r->finished = true;
}

void Engine::StopRoutines(const Component& owner) {
    for (auto& r : m_Routines)
        if (r->ownerRaw == &owner) r->finished = true;
}

size_t Engine::RoutineCount() const {
    size_t n = 0;
    for (auto& r : m_Routines) n += !r->finished;
    return n;
}

// ---- destruction ----

GameObject* Engine::NewObject(std::string name) {
    m_Objects.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name), m_ActiveScene)));
    return m_Objects.back().get();
}

// Marks the object and its own components at once; descendants are marked in DestroyNow. Null and
// repeated requests are ignored. The components stay in their phase lists, so an object queued in
// Update still gets its LateUpdate in this frame.
void Engine::QueueDestroy(GameObject* object) {
    if (!object || object->m_Destroying || !object->m_Life->alive) return;
    object->m_Destroying = true;
    for (auto& c : object->m_Components) c->m_Destroying = true;
    m_DestroyObjects.emplace_back(object);
}

void Engine::QueueDestroy(Component* component) {
    if (!component || component->m_Destroying || !component->m_Life->alive) return;
    component->m_Destroying = true;
    m_DestroyComponents.emplace_back(component);
}

void Engine::ProcessDestroys() {
    // OnDestroy may queue more destruction, which the next pass handles in the same frame. After
    // 64 passes the remainder waits for the next frame.
    for (int pass = 0; pass < 64 && (!m_DestroyObjects.empty() || !m_DestroyComponents.empty()); ++pass) {
        std::vector<Ref<Component>> components;
        components.swap(m_DestroyComponents);
        for (auto& ref : components)
            if (Component* c = ref.Get()) DestroyComponentNow(*c);
        std::vector<Ref<GameObject>> objects;
        objects.swap(m_DestroyObjects);
        std::vector<Transform*> roots;
        for (auto& ref : objects)
            if (GameObject* o = ref.Get()) {
                // A child queued along with its parent may already have been destroyed as part of
                // the parent's tree; its reference then reads as absent and it is skipped.
                DestroyNow(*o);
                roots.push_back(&o->m_Transform);
            }
        if (!roots.empty()) {
            // Detached together, before their memory goes: one sweep of each parent's child list.
            Transform::DetachForDestroy(roots);
            m_Objects.erase(std::remove_if(m_Objects.begin(), m_Objects.end(),
                                           [](const std::unique_ptr<GameObject>& o) { return !o->m_Life->alive; }),
                            m_Objects.end());
        }
    }
}

void Engine::DestroyComponentNow(Component& c) {
    StopRoutines(c);
    const bool wasEnabled = c.m_EnabledCalled;
    if (wasEnabled) DisableComponent(c);
    // DisableComponent returns early for a component that is not enabled, so the lists are cleared
    // here in any case; a leftover entry would point to freed memory.
    for (int p = 0; p < 3; ++p) RemoveFromPhase(c, p);
    if (c.m_Awoken) Guard("OnDestroy", &c, [&c] { c.OnDestroy(); });
    // Cleared before the erase below frees the component, so `c` must not be used after that.
    c.m_Life->alive = false;
    auto& list = c.gameObject().m_Components;
    list.erase(std::remove_if(list.begin(), list.end(), [&c](const std::unique_ptr<Component>& p) { return p.get() == &c; }),
               list.end());
}

// Works in stages over the whole tree: everything is disabled before the first OnDestroy, and the
// life tokens are cleared after the last one, so an OnDestroy can still reach the other objects of
// the tree. The memory is freed later by ProcessDestroys.
void Engine::DestroyNow(GameObject& root) {
    std::vector<GameObject*> tree;
    std::vector<GameObject*> stack{&root};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        tree.push_back(o);
        o->m_Destroying = true;
        for (Transform* t : o->m_Transform.children()) stack.push_back(&t->gameObject());
    }
    for (GameObject* o : tree)
        for (auto& c : o->m_Components) {
            c->m_Destroying = true;
            StopRoutines(*c);
            DisableComponent(*c);
            for (int p = 0; p < 3; ++p) RemoveFromPhase(*c, p);
        }
    for (GameObject* o : tree)
        for (size_t i = 0; i < o->m_Components.size(); ++i) {
            Component* c = o->m_Components[i].get();
            // The life check prevents a second OnDestroy when a child was destroyed by its own
            // request earlier in the pass and is still attached to this tree.
            if (c->m_Awoken && c->m_Life->alive) Guard("OnDestroy", c, [c] { c->OnDestroy(); });
        }
    for (GameObject* o : tree) {
        for (auto& c : o->m_Components) c->m_Life->alive = false;
        o->m_Life->alive = false;
    }
    // The root leaves its parent's child list with the pass's other roots (ProcessDestroys).
}

// ---- search and scenes ----

GameObject* Engine::Find(std::string_view nameOrPath) const {
    // A plain name matches the first active object in creation order. "World/Enemies/Boss" looks
    // for a root named "World" and passes "Enemies/Boss" to its transform; if that finds nothing
    // active, the next root of the same name is tried.
    const size_t slash = nameOrPath.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& o : m_Objects)
            if (o->m_Life->alive && o->name() == nameOrPath && o->activeInHierarchy()) return o.get();
        return nullptr;
    }
    const std::string_view rootName = nameOrPath.substr(0, slash);
    for (const auto& o : m_Objects) {
        if (!o->m_Life->alive || o->transform().parent() || o->name() != rootName) continue;
        if (Transform* t = o->transform().Find(nameOrPath.substr(slash + 1)))
            if (t->gameObject().activeInHierarchy()) return &t->gameObject();
    }
    return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : m_Objects)
        if (o->m_Life->alive && o->tag() == tag && o->activeInHierarchy()) out.push_back(o.get());
    return out;
}

// Inactive roots and those of the persistent scene are included, unlike in the searches above,
// which require active objects.
std::vector<GameObject*> Engine::RootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : m_Objects)
        if (o->m_Life->alive && !o->transform().parent()) out.push_back(o.get());
    return out;
}

// Registering a name again replaces its builder, so names stay unique.
void Engine::RegisterSceneBuilder(std::string name, std::function<void()> builder) {
    for (auto& [n, b] : m_SceneBuilders)
        if (n == name) {
            b = std::move(builder);
            return;
        }
    m_SceneBuilders.emplace_back(std::move(name), std::move(builder));
}

bool Engine::LoadScene(const std::string& name) {
    // A copy, because the builder may register scenes itself, which can move or replace the stored
    // function while it runs.
    std::function<void()> builder;
    for (auto& [n, b] : m_SceneBuilders)
        if (n == name) builder = b;
    if (!builder) {
        Log::Error("LoadScene: no scene named \"" + name + "\"");
        return false;
    }
    // Only roots are queued, as DestroyNow takes their descendants along. The old objects exist
    // until the end of the frame, so they are still there while the builder creates the new ones.
    for (const auto& o : m_Objects)
        if (!o->transform().parent() && o->m_Scene != m_DontDestroyScene) QueueDestroy(o.get());
    m_Scenes.push_back(std::make_unique<Scene>(name));
    // Must be set before the builder runs, because NewObject assigns new objects to the active
    // scene.
    m_ActiveScene = m_Scenes.back().get();
    builder();
    return true;
}

}  // namespace platform
