#pragma once
// A component with callbacks that the engine calls in creation order (see docs/architecture.md):
// OnCreate, OnEnable, Start (first tick), FixedUpdate, Update, LateUpdate, the contact callbacks,
// OnDisable, OnDestroy.
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace dt {

class Collider;
class Collision;

class Behaviour : public Component {
public:
    bool IsBehaviour() const final { return true; }

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and created.
    bool IsActiveAndEnabled() const { return live_; }

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The frame calls these only on classes that override them: the first call that reaches one
    // of these bodies marks the callback as not overridden and the engine drops the behaviour
    // from that callback's list.
    virtual void Update() { NotOverridden(kUpdateList); }
    virtual void FixedUpdate() { NotOverridden(kFixedUpdateList); }
    virtual void LateUpdate() { NotOverridden(kLateUpdateList); }
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(Collision&) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

    // Starts a routine now (it runs to its first wait). `name` lets StopRoutines find it.
    void StartRoutine(Routine routine, const std::string& name = {});
    // Starts a routine registered under this name with the type registry.
    void StartRoutine(const std::string& name);
    void StopRoutines(const std::string& name);
    void StopAllRoutines();

    // Calls a bound operation by name after `seconds` of game time (and then every `repeat`
    // seconds when repeat > 0).
    void Invoke(const std::string& operation, float seconds, float repeat = 0.0f);
    void CancelInvoke(const std::string& operation);
    void CancelInvoke();
    bool IsInvoking(const std::string& operation) const;

private:
    friend class Engine;
    friend class ObjectCopier;
    bool enabled_ = true;
    bool created_ = false;   // OnCreate has run
    bool started_ = false;   // Start has run
    bool live_ = false;      // OnEnable delivered and not yet OnDisable
    // The per-callback lists (FixedUpdate, Update, LateUpdate): a bit per list for a callback
    // found not overridden (next to the flags the dispatch reads), and this behaviour's index in
    // each list.
    static constexpr std::uint8_t kFixedUpdateList = 1, kUpdateList = 2, kLateUpdateList = 4;
    std::uint8_t notOverridden_ = 0;
    // How many times a callback body of this class was reached (the engine compares it around
    // a pass to know whether the list needs pruning, without reading every behaviour again).
    static inline std::uint64_t notOverriddenCalls_ = 0;
    void NotOverridden(std::uint8_t list) {
        notOverridden_ |= list;
        ++notOverriddenCalls_;
    }
    size_t slot_ = 0;        // index in the engine's behaviour list
    size_t callSlot_[3] = {0, 0, 0};
};

} // namespace dt
