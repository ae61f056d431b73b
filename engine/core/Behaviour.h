#pragma once
// A component with callbacks that the engine calls in creation order (see docs/architecture.md):
// OnCreate, OnEnable, Start (first tick), FixedUpdate, Update, LateUpdate, the contact callbacks,
// OnDisable, OnDestroy.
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
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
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
    size_t slot_ = 0;        // index in the engine's behaviour list
};

} // namespace dt
