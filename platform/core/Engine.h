// The engine: owner of every scene object, the frame loop and its clocks. Start here.
//
// One frame (Step), in order:
//   input systems -> pending Starts -> physics steps due (FixedUpdate, physics systems) -> Update
//   -> resumed waits -> animation systems (animator update and IK) -> LateUpdate -> render systems
//   -> end-of-frame waits -> destructions.
// Game code reads time from Time (Time.h), never from the wall clock.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"

namespace platform {

// The clock a frame takes its length from.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds of real time since the clock began.
    virtual double Now() = 0;
    // Whether frames advance by exactly 1/target rate (the simulated clock) rather than by Now().
    virtual bool Simulated() const = 0;
};

// Wall-clock time (windowed play).
class RealClock final : public Clock {
public:
    RealClock();
    double Now() override;
    bool Simulated() const override { return false; }

private:
    int64_t m_StartNs;
};

// Advances one frame of 1/target-rate per Step, whatever the wall clock does (headless, tests).
class SimulatedClock final : public Clock {
public:
    double Now() override { return m_Now; }
    bool Simulated() const override { return true; }
    void Advance(double seconds) { m_Now += seconds; }

private:
    double m_Now = 0.0;
};

// Engine-level work registered per phase (physics, animation, rendering, input sampling).
enum class SystemPhase { Input, Physics, Animation, Render };

struct EngineOptions {
    bool simulatedClock = true;
    int screenWidth = 1080;
    int screenHeight = 1920;
};

class Engine {
public:
    // Becomes the current engine (the previous one is restored when this one is destroyed).
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The current engine. Asserts when there is none (create a platform::Engine first).
    static Engine& Current();
    static Engine* TryCurrent();
    // A number unique to this engine in the process (engines may reuse an address).
    uint64_t runId() const { return m_RunId; }

    // Runs one frame; RunFrames runs n. With the real clock, Step does not sleep: Run paces frames.
    void Step();
    void RunFrames(int frames);
    // Runs frames at the target rate on the real clock until `keepRunning` says false or Quit.
    void Run(const std::function<bool()>& keepRunning);
    void Quit() { m_QuitRequested = true; }
    bool QuitRequested() const { return m_QuitRequested; }

    // Engine modules (the physics world, the animators, the pointer state, the tween runner, the UI
    // event system): one T per engine, made on first use as T(Engine&) and destroyed with the engine,
    // after every object. A module registers its per-frame work with AddSystem in its constructor.
    template <class T>
    T& GetModule() {
        if (T* found = FindModule<T>()) return *found;
        auto made = std::make_shared<T>(*this);
        T& module = *made;
        m_Modules.push_back({std::type_index(typeid(T)), std::move(made)});
        return module;
    }
    template <class T>
    T* FindModule() const {
        for (const auto& m : m_Modules)
            if (m.type == std::type_index(typeid(T))) return static_cast<T*>(m.object.get());
        return nullptr;
    }
    // The current engine's module of kind T.
    template <class T>
    static T& CurrentModule() {
        return Current().GetModule<T>();
    }

    // Engine systems: `fn` runs each frame in its phase (Physics: once per physics step), lower
    // `order` first. Returns an id for RemoveSystem.
    int AddSystem(SystemPhase phase, std::function<void()> fn, int order = 0);
    void RemoveSystem(int id);

    // Time (see Time.h for the game-facing view).
    double time() const { return m_InFixedStep ? m_FixedTime : m_Time; }
    double deltaTime() const { return m_InFixedStep ? m_FixedDelta : m_Delta; }
    double unscaledDeltaTime() const { return m_UnscaledDelta; }
    double realtimeSinceStartup() const { return m_Realtime; }
    double fixedDeltaTime() const { return m_FixedDelta; }
    void SetFixedDeltaTime(double seconds) { m_FixedDelta = seconds; }
    int64_t frameCount() const { return m_FrameCount; }
    int64_t fixedStepCount() const { return m_FixedStepCount; }
    float timeScale() const { return m_TimeScale; }
    void SetTimeScale(float scale) { m_TimeScale = scale < 0 ? 0 : scale; }
    int targetFrameRate() const { return m_TargetFrameRate; }
    void SetTargetFrameRate(int fps) { m_TargetFrameRate = fps; }
    bool inFixedTimeStep() const { return m_InFixedStep; }
    bool inEndOfFramePass() const { return m_InEndOfFramePass; }
    Clock& clock() { return *m_Clock; }
    // Before the first frame: a clock of the caller's in place of the one the options chose, read
    // once per frame like the real clock (a replay of a recorded run's frame times). It must not be
    // Simulated(): it is read, never advanced.
    void SetClock(std::shared_ptr<Clock> clock);

    // Pause notification: freezes game time and calls OnApplicationPause on every component.
    void SetPaused(bool paused);
    bool paused() const { return m_Paused; }

    // Screen size in pixels (origin bottom-left).
    int screenWidth() const { return m_Options.screenWidth; }
    int screenHeight() const { return m_Options.screenHeight; }
    void SetScreenSize(int width, int height);

    // Scenes. Loading a scene destroys every object that is not kept across loads (at the end of
    // the frame, like any destruction), then runs the builder registered under the name.
    Scene& activeScene() { return *m_ActiveScene; }
    Scene& dontDestroyScene() { return *m_DontDestroyScene; }
    void RegisterSceneBuilder(std::string name, std::function<void()> builder);
    bool LoadScene(const std::string& name);

    // Search of the loaded scenes (objects kept across loads included), in creation order. Like every
    // lookup, it still finds an object or component whose destruction is queued, until that takes
    // effect at the end of the frame.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& object : m_Objects) {
            if (!object->Life()->alive || (!includeInactive && !object->activeInHierarchy())) continue;
            if (T* t = object->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& object : m_Objects) {
            if (!object->Life()->alive || (!includeInactive && !object->activeInHierarchy())) continue;
            for (T* t : object->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }
    // The first active object with that name, or a path from a root object ("Canvas/Main").
    GameObject* Find(std::string_view nameOrPath) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    std::vector<GameObject*> RootObjects() const;
    size_t ObjectCount() const { return m_Objects.size(); }

    // While a scope is open, components added to active objects wait for Awake and OnEnable until the
    // outermost scope closes; then they run in the order the components were added. Template
    // instantiation opens one, so a template's components see each other's authored fields in Awake.
    class InstantiateScope {
    public:
        InstantiateScope();
        ~InstantiateScope();
        InstantiateScope(const InstantiateScope&) = delete;
        InstantiateScope& operator=(const InstantiateScope&) = delete;
    };

    // Engine use by GameObject, Component and the routine scheduler.
    GameObject* NewObject(std::string name);
    void QueueDestroy(GameObject* object);
    void QueueDestroy(Component* component);
    void OnComponentAttached(Component& component);
    void OnActivationChanged(GameObject& object, bool nowActive);
    void OnEnabledChanged(Component& component);
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(uint64_t id);
    void StopRoutines(const Component& owner);
    void RemoveFromPhase(Component& component, int phase);
    size_t RoutineCount() const;
    size_t PhaseListSize(int phase) const;

    // Calls fn inside the engine's guard: an exception is logged with `what` and swallowed.
    static void Guard(const char* what, const Component* component, const std::function<void()>& fn);

private:
    struct RoutineState;
    struct SystemEntry {
        int id;
        int order;
        std::function<void()> fn;
    };

    void RunSystems(SystemPhase phase);
    void RunPendingStarts();
    void RunFixedSteps();
    void WalkPhase(int phase);
    void ResumeRoutines(bool endOfFrame);
    void ProcessDestroys();
    void DestroyNow(GameObject& object);
    void DestroyComponentNow(Component& component);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void AddToPhases(Component& component);
    void ActivateTree(GameObject& object);
    void DeactivateTree(GameObject& object);
    bool ResumeOne(RoutineState& state);
    static bool LeavingHierarchy(const GameObject& object);
    void FlushDeferredAttach();

    EngineOptions m_Options;
    uint64_t m_RunId;
    Engine* m_Previous = nullptr;
    std::shared_ptr<Clock> m_Clock;

    std::vector<std::unique_ptr<GameObject>> m_Objects;
    std::vector<std::unique_ptr<Scene>> m_Scenes;
    Scene* m_ActiveScene = nullptr;
    Scene* m_DontDestroyScene = nullptr;
    std::vector<std::pair<std::string, std::function<void()>>> m_SceneBuilders;

    // Per-phase walk lists (Update, FixedUpdate, LateUpdate). Removed entries become nullptr and are
    // compacted after the walk; entries added during a walk wait in m_PendingPhase.
    std::vector<Component*> m_PhaseLists[3];
    std::vector<Component*> m_PendingPhase[3];
    int m_Walking = -1;
    bool m_PhaseDirty[3] = {false, false, false};

    std::vector<Ref<Component>> m_PendingStart;
    int m_DeferDepth = 0;
    std::vector<Ref<Component>> m_DeferredAttach;
    std::vector<Ref<GameObject>> m_DestroyObjects;
    std::vector<Ref<Component>> m_DestroyComponents;

    std::vector<std::unique_ptr<RoutineState>> m_Routines;
    uint64_t m_NextRoutineId = 1;

    using SystemList = std::shared_ptr<const std::vector<SystemEntry>>;
    SystemList m_Systems[4] = {std::make_shared<const std::vector<SystemEntry>>(),
                               std::make_shared<const std::vector<SystemEntry>>(),
                               std::make_shared<const std::vector<SystemEntry>>(),
                               std::make_shared<const std::vector<SystemEntry>>()};
    struct ModuleEntry {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    std::vector<ModuleEntry> m_Modules;
    int m_NextSystemId = 1;

    double m_Time = 0.0, m_Delta = 0.0, m_UnscaledDelta = 0.0, m_Realtime = 0.0;
    double m_FixedTime = 0.0, m_FixedDelta = 0.02;
    double m_LastClock = 0.0;
    int64_t m_FrameCount = 0, m_FixedStepCount = 0;
    float m_TimeScale = 1.0f;
    int m_TargetFrameRate = -1;
    bool m_InFixedStep = false;
    bool m_Paused = false;
    bool m_QuitRequested = false;
    bool m_TearingDown = false;
    bool m_InEndOfFramePass = false;
};

}  // namespace platform
