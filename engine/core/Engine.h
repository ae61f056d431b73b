#pragma once
// The engine: owns the scene objects and behaviours and runs the frame.
//
// Frame(realDelta):
//   1. input frame begins; frame-start hooks (a finished background load swaps scenes here)
//   2. unscaled delta = real delta (capped at 1/3 s); delta = unscaled x timeScale
//   3. Start for behaviours not yet started
//   4. fixed steps of 0.02 s game time (at most 8): FixedUpdate, then fixed-step hooks (physics
//      and its contact callbacks); none at time scale 0
//   5. Update; then routines and delayed calls that are due
//   6. LateUpdate; render hooks; end-of-frame routines; then objects destroyed with Destroy go
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/FaultReport.h"
#include "engine/core/OperationArg.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/SceneObject.h"

namespace dt {

struct SpawnTemplate;

// A platform service owned by the engine (physics world, audio backend, ...).
class EngineService {
public:
    virtual ~EngineService() = default;
};

enum class HookPoint { FrameStart, FixedStep, AfterUpdate, Render, EndOfFrame, SceneUnload };

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (the last one constructed and still alive).
    static Engine& Current();
    static bool HasCurrent();

    void Frame(float realDelta);
    // Runs frames of a fixed delta (tests and the runner).
    void RunFrames(int count, float delta = 1.0f / 60.0f);

    // Objects.
    SceneObject* CreateObject(const std::string& name, Transform* parent = nullptr);
    void Destroy(SceneObject* obj, float delaySeconds = 0.0f);
    void Destroy(Component* component);
    void DestroyImmediate(SceneObject* obj);
    void DestroyImmediate(Component* component);
    void KeepAcrossLoads(SceneObject* obj);
    bool IsKeptAcrossLoads(const SceneObject* obj) const;
    // Copies a live object tree (references inside it are remapped to the copy).
    SceneObject* Instantiate(SceneObject& original, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr);
    SceneObject* Instantiate(SceneObject& original, Transform* parent = nullptr);
    // Builds a spawn template; faults in it are logged and the copy built as far as it goes.
    SceneObject* Instantiate(const SpawnTemplate& tpl, const Vector3& position, const Quaternion& rotation,
                             Transform* parent = nullptr);
    // Root objects in creation order.
    std::vector<SceneObject*> Roots() const;
    // "A/B/C" from a root; nullptr if none.
    SceneObject* Find(std::string_view path) const;
    std::vector<SceneObject*> FindWithTag(const std::string& tag) const;
    // All live objects in creation order.
    std::vector<SceneObject*> Objects() const;
    template <class T>
    T* FindComponent() const {
        for (const auto& o : objects_)
            if (o && !o->destroyed_)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    // Destroys every object that is not kept across loads (a scene swap).
    void ClearScene();

    // Runs the creation callbacks for objects built without them (a scene load or a copy):
    // first OnCreate for every behaviour on an active object, then OnEnable for the enabled ones.
    void RunCreationCallbacks(const std::vector<SceneObject*>& objects);

    // Services and hooks for the platform layer.
    template <class S>
    S& Service() {
        if (S* found = FindService<S>()) return *found;
        auto key = std::type_index(typeid(S));
        auto s = std::make_unique<S>(*this);
        S* raw = s.get();
        services_.emplace(key, std::move(s));
        serviceOrder_.push_back({key, ServiceSlot<S>()});
        SetServiceSlot(ServiceSlot<S>(), raw);
        return *raw;
    }
    template <class S>
    S* FindService() const {
        const std::size_t slot = ServiceSlot<S>();
        return slot < serviceSlots_.size() ? static_cast<S*>(serviceSlots_[slot]) : nullptr;
    }
    int AddHook(HookPoint point, std::function<void()> fn);
    void RemoveHook(int id);

    // Name of the scene loaded last ("" before any).
    const std::string& SceneName() const { return sceneName_; }
    void SetSceneName(std::string name) { sceneName_ = std::move(name); }

    // Runs `fn` as a callback of `component`: a configuration fault (missing reference, index
    // out of range) or any other exception is logged as one error line
    // "<Class>.<operation> on '<path>': <what>", and false is returned.
    template <class F>
    static bool Guard(const Component* component, std::string_view operation, F&& fn) {
        try {
            fn();
            return true;
        } catch (...) {
            ReportFault(component, operation, std::current_exception());
            return false;
        }
    }
    // Calls a bound operation by name (buttons, Invoke, the runner); logs an unknown name.
    static bool CallOperation(Component& component, const std::string& operation);
    // The same with an argument for an operation that takes one (a flag and a number stand in
    // for each other); a wrong kind logs one error line and calls nothing. An operation without
    // an argument is called without it.
    static bool CallOperation(Component& component, const std::string& operation, const OperationArg& argument);

    // Routines and delayed calls (used by Behaviour).
    RoutineScheduler& Routines() { return routines_; }
    size_t RoutineCount() const { return routines_.Count(); }

    // Internal (SceneObject, Behaviour): state changes that need callbacks.
    void OnComponentAttached(Component& c, bool runCallbacks);
    void RefreshBehaviour(Behaviour& b, bool allowCreate = true);
    void RegisterObject(std::unique_ptr<SceneObject> obj);
    bool InFrame() const { return inFrame_; }
    // Frees the memory of destroyed objects now (the frame does it at its end).
    void CollectGarbage() { Compact(); }

private:
    struct TimedDestroy {
        Handle object;
        double due;
    };
    struct Hook {
        int id;
        HookPoint point;
        std::function<void()> fn;
    };

    // Each service type gets a small number on first use (the same in every engine), so a look-up
    // indexes serviceSlots_ instead of hashing the type's name.
    static std::size_t NewServiceSlot();
    template <class S>
    static std::size_t ServiceSlot() {
        static const std::size_t slot = NewServiceSlot();
        return slot;
    }
    void SetServiceSlot(std::size_t slot, EngineService* service);

    void RunHooks(HookPoint point);
    void RunStarts();
    // The per-callback lists, each in creation order.
    enum CallList { FixedUpdateList, UpdateList, LateUpdateList, CallListCount };
    // Runs `call(behaviour)` for every live, started behaviour of the list, in creation order,
    // then drops those whose class turned out not to override the callback.
    template <class Call>
    void Dispatch(CallList list, Call call, std::string_view name);
    void DropNotOverriding(CallList list);
    static unsigned ListBit(CallList list);
    void MarkTicking(const Behaviour& b);
    void FlushDestroyed();
    void DestroyTree(SceneObject* obj);
    void DestroyComponentNow(Component* c);
    // OnDisable (if live), then OnDestroy (if created) of each, then their routines and delayed
    // calls end and they leave the dispatch list.
    void RetireBehaviours(const std::vector<Behaviour*>& behaviours);
    void Compact();
    void CollectTree(SceneObject* obj, std::vector<SceneObject*>& out) const;

    std::vector<std::unique_ptr<SceneObject>> objects_;   // creation order; null slots until compacted
    std::vector<std::unique_ptr<SceneObject>> graveyard_;            // destroyed, freed at the end of the frame
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Behaviour*> behaviours_;                   // creation order; null slots until compacted
    // A dispatch slot in one word, so a pass reads one array: the behaviour (null once it is
    // destroyed) and, in the low bit (a behaviour is aligned well past it), whether it ticks
    // (live and started).
    struct CallEntry {
        std::uintptr_t bits = 0;
        static CallEntry Of(Behaviour* b) { return {reinterpret_cast<std::uintptr_t>(b)}; }
        Behaviour* Get() const { return reinterpret_cast<Behaviour*>(bits & ~std::uintptr_t{1}); }
        bool Ticking() const { return (bits & 1) != 0; }
        void SetTicking(bool on) { bits = (bits & ~std::uintptr_t{1}) | static_cast<std::uintptr_t>(on); }
    };
    // Behaviours that may override FixedUpdate / Update / LateUpdate; null slots until compacted.
    std::vector<CallEntry> callLists_[CallListCount];
    int dispatching_ = 0;                                  // depth of running Dispatch passes
    std::vector<Handle> pendingStart_;                     // went live, not started yet
    std::vector<SceneObject*> pendingDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    std::vector<TimedDestroy> timedDestroy_;
    RoutineScheduler routines_;
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    std::unordered_map<std::type_index, std::unique_ptr<EngineService>> services_;
    struct ServiceEntry {
        std::type_index key;
        std::size_t slot;
    };
    std::vector<ServiceEntry> serviceOrder_;               // creation order; they go in reverse
    std::vector<EngineService*> serviceSlots_;             // by ServiceSlot<S>(); null where none
    std::string sceneName_;
    bool inFrame_ = false;
    bool needsCompact_ = false;
    Engine* previous_ = nullptr;
};

// Shorthands for game code.
inline Engine& CurrentEngine() { return Engine::Current(); }

} // namespace dt
