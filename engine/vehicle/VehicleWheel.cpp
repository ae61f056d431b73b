/*
 * Converts a VehicleWheel to and from JSON and copies it between objects, through one shared codec
 * that CodecOf hands out. Read and Write use the same field names, so what Write produces has only
 * keys that Read accepts. The visual reference is the one field that needs special care, in Copy
 * and in OwnsAddress.
 */
#include "engine/vehicle/VehicleWheel.h"

#include <nlohmann/json.hpp>

namespace dt {
namespace {

class WheelCodec final : public ValueCodec {
public:
    bool Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const override {
        if (!j.is_object()) {
            error = "expected a wheel object, got " + JsonKind(j);
            return false;
        }
        // Filled apart from the target and assigned only after the last key, so a failed read
        // leaves the target untouched. Keys left out take the defaults of VehicleWheel, not the
        // target's former values.
        VehicleWheel w;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            std::string e;
            bool ok = true;
            if (key == "position") ok = ReadValue(*it, w.position, ctx, e);
            else if (key == "radius") ok = ReadValue(*it, w.radius, ctx, e);
            else if (key == "suspensionDistance") ok = ReadValue(*it, w.suspensionDistance, ctx, e);
            else if (key == "suspensionTravel") ok = ReadValue(*it, w.suspensionTravel, ctx, e);
            else if (key == "spring") ok = ReadValue(*it, w.spring, ctx, e);
            else if (key == "damper") ok = ReadValue(*it, w.damper, ctx, e);
            else if (key == "grip") ok = ReadValue(*it, w.grip, ctx, e);
            else if (key == "rollInfluence") ok = ReadValue(*it, w.rollInfluence, ctx, e);
            else if (key == "steer") ok = ReadValue(*it, w.steer, ctx, e);
            else if (key == "drive") ok = ReadValue(*it, w.drive, ctx, e);
            else if (key == "handbrake") ok = ReadValue(*it, w.handbrake, ctx, e);
            else if (key == "visual") ok = ReadValue(*it, w.visual, ctx, e);
            else {
                // An unknown key fails the whole wheel, so a misspelt name is reported instead of
                // being ignored.
                ok = false;
                e = "unknown wheel field '" + key + "'";
            }
            if (!ok) {
                error = key + ": " + e;
                return false;
            }
        }
        *static_cast<VehicleWheel*>(value) = w;
        return true;
    }
    // A field added here needs its branch in Read too, or written wheels would be refused on
    // loading.
    Json Write(const void* value) const override {
        const auto& w = *static_cast<const VehicleWheel*>(value);
        return Json{{"position", WriteValue(w.position)},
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
                    {"visual", WriteValue(w.visual)}};
    }
    void Copy(const void* from, void* to, const RemapFn& remap) const override {
        const auto& src = *static_cast<const VehicleWheel*>(from);
        auto& dst = *static_cast<VehicleWheel*>(to);
        Ref<Transform> visual;
        // Remapped into a local first, because the whole assignment below overwrites dst.visual
        // with the source's own reference.
        CopyValue(src.visual, visual, remap);
        dst = src;
        dst.visual = visual;
    }
    // Compares addresses, not targets: true just for the visual field inside this very wheel.
    bool OwnsAddress(const void* value, const void* address) const override {
        return &static_cast<const VehicleWheel*>(value)->visual == address;
    }
};

} // namespace

const ValueCodec& CodecOf<VehicleWheel>::Get() {
    // Built on the first call and shared from then on, which works because the codec holds no
    // state.
    static const WheelCodec codec;
    return codec;
}

} // namespace dt
