/*
 * Gives tests a shared log of callbacks and two behaviours that write to it. Recorder appends its
 * label and the callback's name, such as "r.Start", while Linker holds references of several kinds
 * and logs the name it reads through target. Both describe their fields, so scene text can fill
 * them.
 */
#pragma once
// Small behaviours that record what the engine calls on them.
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Notification.h"
#include "engine/core/TypeRegistry.h"

namespace dt::test {

// A static inside an inline function is one log for the whole program; it grows until a test
// clears it.
inline std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

class Recorder : public Behaviour {
public:
    std::string label = "r";
    void OnCreate() override { Calls().push_back(label + ".OnCreate"); }
    void OnEnable() override { Calls().push_back(label + ".OnEnable"); }
    void Start() override { Calls().push_back(label + ".Start"); }
    void Update() override { Calls().push_back(label + ".Update"); }
    void FixedUpdate() override { Calls().push_back(label + ".FixedUpdate"); }
    void OnDisable() override { Calls().push_back(label + ".OnDisable"); }
    void OnDestroy() override { Calls().push_back(label + ".OnDestroy"); }
    void Ping() { Calls().push_back(label + ".Ping"); }
    static void Describe(TypeBuilder<Recorder>& t) {
        t.Field("label", &Recorder::label);
        t.Operation("Ping", &Recorder::Ping);
    }
};

class Linker : public Behaviour {
public:
    Ref<SceneObject> target;
    Ref<Recorder> recorder;
    Ref<Transform> point;
    std::vector<Ref<SceneObject>> list;
    int32_t count = 0;
    float speed = 1.5f;
    void Update() override {
        // An empty target throws before anything is pushed, so a logged name proves that the
        // reference was followed.
        if (useTarget) Calls().push_back("Linker.sees." + target->Name());
    }
    bool useTarget = false;
    static void Describe(TypeBuilder<Linker>& t) {
        t.Field("target", &Linker::target, Required);
        t.Field("recorder", &Linker::recorder);
        t.Field("point", &Linker::point);
        t.Field("list", &Linker::list);
        t.Field("count", &Linker::count);
        t.Field("speed", &Linker::speed);
        t.Field("useTarget", &Linker::useTarget);
    }
};

} // namespace dt::test
