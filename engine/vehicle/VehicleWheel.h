#pragma once
// One wheel of a VehicleController, as designer data: an object in a scene file's "wheels" list,
//   {"position": [-0.8, 0.35, 1.3], "radius": 0.35, "steer": true, "drive": false}
// with any key left out keeping its default.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

struct VehicleWheel {
    Vector3 position{0, 0, 0};        // wheel centre with the spring unloaded, in the car's frame (m)
    float radius = 0.35f;             // m
    float suspensionDistance = 0.3f;  // spring length at rest (m); the mount sits this far above `position`
    float suspensionTravel = 0.25f;   // how far the spring may compress (m)
    float spring = 30.0f;             // stiffness: (m/s^2) per metre of compression per kg of car
    float damper = 3.0f;              // damping while extending; compression uses 70 % of it
    float grip = 2.0f;                // tyre friction coefficient
    float rollInfluence = 0.1f;       // how much side forces tip the car (0..1)
    bool steer = false;
    bool drive = false;
    bool handbrake = false;
    Ref<Transform> visual;            // optional: the drawn wheel, placed every physics step
};

template <>
struct Codec<VehicleWheel> {
    static bool Read(const Json& j, VehicleWheel& out, ReadContext& ctx, std::string& error) {
        if (!j.is_object()) {
            error = "expected a wheel object, got " + JsonKind(j);
            return false;
        }
        VehicleWheel w;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            std::string e;
            bool ok = true;
            if (key == "position") ok = Codec<Vector3>::Read(*it, w.position, ctx, e);
            else if (key == "radius") ok = Codec<float>::Read(*it, w.radius, ctx, e);
            else if (key == "suspensionDistance") ok = Codec<float>::Read(*it, w.suspensionDistance, ctx, e);
            else if (key == "suspensionTravel") ok = Codec<float>::Read(*it, w.suspensionTravel, ctx, e);
            else if (key == "spring") ok = Codec<float>::Read(*it, w.spring, ctx, e);
            else if (key == "damper") ok = Codec<float>::Read(*it, w.damper, ctx, e);
            else if (key == "grip") ok = Codec<float>::Read(*it, w.grip, ctx, e);
            else if (key == "rollInfluence") ok = Codec<float>::Read(*it, w.rollInfluence, ctx, e);
            else if (key == "steer") ok = Codec<bool>::Read(*it, w.steer, ctx, e);
            else if (key == "drive") ok = Codec<bool>::Read(*it, w.drive, ctx, e);
            else if (key == "handbrake") ok = Codec<bool>::Read(*it, w.handbrake, ctx, e);
            else if (key == "visual") ok = Codec<Ref<Transform>>::Read(*it, w.visual, ctx, e);
            else {
                ok = false;
                e = "unknown wheel field '" + key + "'";
            }
            if (!ok) {
                error = key + ": " + e;
                return false;
            }
        }
        out = w;
        return true;
    }
    static Json Write(const VehicleWheel& w) {
        return Json{{"position", Codec<Vector3>::Write(w.position)},
                    {"radius", w.radius},
                    {"suspensionDistance", w.suspensionDistance},
                    {"suspensionTravel", w.suspensionTravel},
                    {"spring", w.spring},
                    {"damper", w.damper},
                    {"grip", w.grip},
                    {"rollInfluence", w.rollInfluence},
                    {"steer", w.steer},
                    {"drive", w.drive},
                    {"handbrake", w.handbrake},
                    {"visual", Codec<Ref<Transform>>::Write(w.visual)}};
    }
    static void Copy(const VehicleWheel& from, VehicleWheel& to, const RemapFn& remap) {
        Ref<Transform> visual;
        Codec<Ref<Transform>>::Copy(from.visual, visual, remap);
        to = from;
        to.visual = visual;
    }
    static bool IsUnset(const VehicleWheel&) { return false; }
    static bool OwnsAddress(const VehicleWheel& w, const void* a) { return static_cast<const void*>(&w.visual) == a; }
};

} // namespace dt
