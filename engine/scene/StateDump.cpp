/*
 * Gathers the state of an engine into one JSON object. DumpState writes the scene name and clock
 * values, then walks the objects, the store and the log in turn. For the components of an object
 * it calls DumpComponent, which finds the fields through the type registry, so a newly described
 * field shows up without a change here.
 */
#include "engine/scene/StateDump.h"
#include "engine/store/SaveStore.h"

#include "engine/core/Text.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/store/KeyValueStore.h"

namespace dt {

nlohmann::json DumpComponent(const Component& c) {
    nlohmann::json j;
    j["type"] = c.TypeName();
    // The cast is only valid for behaviours; other components get no "enabled" entry.
    if (c.IsBehaviour()) j["enabled"] = static_cast<const Behaviour&>(c).Enabled();
    // A component without type information is dumped with just the entries above.
    if (const TypeInfo* t = c.Type())
        for (const FieldInfo* f : t->Fields()) j[f->Name()] = f->Write(c);
    return j;
}

nlohmann::json DumpState(Engine& engine) {
    nlohmann::json out;
    out["scene"] = engine.SceneName();
    out["frame"] = Time::FrameCount();
    out["time"] = Time::GameTime();
    out["realTime"] = Time::RealTime();
    out["timeScale"] = Time::TimeScale();
    // Made an array up front so that a scene without objects gives [] and not null.
    auto& objects = out["objects"] = nlohmann::json::array();
    for (SceneObject* o : engine.Objects()) {
        nlohmann::json j;
        j["path"] = o->Path();
        j["active"] = o->ActiveInHierarchy();
        j["activeSelf"] = o->ActiveSelf();
        j["tag"] = o->Tag();
        const Vector3 p = o->GetTransform().Position();
        j["position"] = {p.x, p.y, p.z};
        const Vector3 r = o->GetTransform().EulerAngles();
        j["rotation"] = {r.x, r.y, r.z};
        auto& comps = j["components"] = nlohmann::json::array();
        // The transform is left out because its position and rotation are already written on the
        // object itself.
        for (const auto& c : o->Components())
            if (c.get() != &o->GetTransform()) comps.push_back(DumpComponent(*c));
        objects.push_back(std::move(j));
    }
    auto& store = out["store"] = nlohmann::json::object();
    // Keys and text values may hold any bytes; the dump is JSON, so they are written escaped.
    for (const auto& e : SaveStore::Of(engine).Entries())
        store[EscapeInvalidUtf8(e.key)] = e.isInt ? nlohmann::json(e.intValue) : nlohmann::json(EscapeInvalidUtf8(e.stringValue));
    auto& log = out["log"] = nlohmann::json::array();
    for (const auto& line : Log::Lines()) log.push_back({{"level", Log::LevelName(line.level)}, {"text", EscapeInvalidUtf8(line.text)}});
    return out;
}

} // namespace dt
