#include "engine/core/ButtonBinding.h"

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {
namespace {

class BindingCodec final : public ValueCodec {
public:
    bool Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const override {
        if (!j.is_object() || !j.contains("target") || !j.contains("call") || !j["target"].is_string() ||
            !j["call"].is_string()) {
            error = "a binding is {\"target\": \"@Path:Type\", \"call\": \"Operation\"}";
            return false;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "target" && it.key() != "call") {
                error = "unknown key '" + it.key() + "' of a binding";
                return false;
            }
        const std::string call = j["call"].get<std::string>();
        std::string path, typeName;
        if (!SplitReference(j["target"], path, typeName, error)) return false;
        SceneObject* obj = ctx.ResolveObject(path, error);
        if (!obj) return false;
        auto hasOp = [&](const Component& c) {
            for (const TypeInfo* t = c.Type(); t; t = t->Base())
                if (t->FindOperation(call) || t->FindRoutine(call)) return true;
            return false;
        };
        Component* target = nullptr;
        if (!typeName.empty()) {
            target = obj->FindComponent(typeName);
            if (!target) {
                error = "object '" + path + "' has no " + typeName;
                return false;
            }
            if (!hasOp(*target)) {
                error = typeName + " has no operation '" + call + "'";
                return false;
            }
        } else {
            for (const auto& c : obj->Components())
                if (hasOp(*c)) {
                    target = c.get();
                    break;
                }
            if (!target) {
                error = "no component of '" + path + "' has an operation '" + call + "'";
                return false;
            }
        }
        auto& out = *static_cast<ButtonBinding*>(value);
        out.target = Ref<Component>(target);
        out.call = call;
        return true;
}
    Json Write(const void* value) const override {
        const auto& b = *static_cast<const ButtonBinding*>(value);
        return Json{{"target", WriteValue(b.target)}, {"call", b.call}};
    }
    void Copy(const void* from, void* to, const RemapFn& remap) const override {
        const auto& src = *static_cast<const ButtonBinding*>(from);
        auto& dst = *static_cast<ButtonBinding*>(to);
        CopyValue(src.target, dst.target, remap);
        dst.call = src.call;
    }
    bool IsUnset(const void* value) const override { return !static_cast<const ButtonBinding*>(value)->target; }
    bool OwnsAddress(const void* value, const void* address) const override {
        return &static_cast<const ButtonBinding*>(value)->target == address;
    }
};

} // namespace

const ValueCodec& CodecOf<ButtonBinding>::Get() {
    static const BindingCodec codec;
    return codec;
}

void RunBindings(const std::vector<ButtonBinding>& bindings) {
    const auto list = bindings;
    for (const auto& b : list) {
        Component* target = b.target.Get();
        if (!target) {
            Log::Error("Button: the target of '" + b.call + "' is gone");
            continue;
        }
        Engine::CallOperation(*target, b.call);
    }
}

} // namespace dt
