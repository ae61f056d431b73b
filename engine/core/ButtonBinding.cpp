/*
 * Reads, writes and copies button bindings as designer data, and runs them. The codec resolves the
 * target object and component while reading and checks the operation there, so a wrong name or a
 * misplaced argument is reported at load and not at the click. RunBindings later looks the target
 * up again through its reference and hands the call to Engine::CallOperation, with either the
 * stored argument or the widget's value.
 */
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
        // Unknown keys are refused so that a misspelt optional key, such as "arguments", becomes
        // an error instead of being silently ignored.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "target" && it.key() != "call" && it.key() != "argument" && it.key() != "fromWidget") {
                error = "unknown key '" + it.key() + "' of a binding";
                return false;
            }
        // The kind stays None when the key is absent. A JSON null, list or object under "argument"
        // is refused, not treated as absent.
        OperationArg argument;
        if (j.contains("argument")) {
            const Json& a = j["argument"];
            if (a.is_boolean()) argument = OperationArg::Flag(a.get<bool>());
            else if (a.is_number()) argument = OperationArg::Number(a.get<float>());
            else if (a.is_string()) argument = OperationArg::Text(a.get<std::string>());
            else {
                error = "a binding's argument is a number, true or false, or a text";
                return false;
            }
        }
        const bool fromWidget = j.contains("fromWidget") && j["fromWidget"].is_boolean() && j["fromWidget"].get<bool>();
        if (j.contains("fromWidget") && !j["fromWidget"].is_boolean()) {
            error = "fromWidget is true or false";
            return false;
        }
        // An explicit "fromWidget": false may stand beside an argument; only true conflicts with
        // it.
        if (fromWidget && argument.kind != OperationArg::Kind::None) {
            error = "a binding takes its argument from the scene or from the widget, not both";
            return false;
        }
        const std::string call = j["call"].get<std::string>();
        std::string path, typeName;
        if (!SplitReference(j["target"], path, typeName, error)) return false;
        SceneObject* obj = ctx.ResolveObject(path, error);
        if (!obj) return false;
        // Accepts routines as well as operations, on the component's type or a base, because
        // CallOperation starts a routine when no operation has the name.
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
            // Without a type in the reference, the first component in the object's own order that
            // knows the call becomes the target. Reordering components can therefore change which
            // one a binding reaches.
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
        // What the operation takes must come from somewhere, and only then.
        const TypeInfo::Operation* op = nullptr;
        // A routine leaves op null, so takes is false and a binding to it may not carry an
        // argument.
        for (const TypeInfo* t = target->Type(); t && !op; t = t->Base()) op = t->FindOperation(call);
        const bool takes = op && op->argument != OperationArg::Kind::None;
        const bool given = fromWidget || argument.kind != OperationArg::Kind::None;
        // Only the presence of an argument is checked here, not its kind. CallOperation compares
        // the kinds at the call: for an operation that takes a flag, the argument 1 becomes true,
        // while a text is logged and refused.
        if (takes && !given) {
            error = "'" + call + "' takes " + OperationArg::KindName(op->argument) + ": give an argument or fromWidget";
            return false;
        }
        if (!takes && given) {
            error = "'" + call + "' takes no argument";
            return false;
        }
        // The value is written only after all checks have passed, so a failed read leaves the
        // binding as it was.
        auto& out = *static_cast<ButtonBinding*>(value);
        out.target = Ref<Component>(target);
        out.call = call;
        out.argument = argument;
        out.fromWidget = fromWidget;
        return true;
}
    // Defaults are left out: an argument of kind None and a false fromWidget write no key, which
    // Read turns back into the same defaults.
    Json Write(const void* value) const override {
        const auto& b = *static_cast<const ButtonBinding*>(value);
        Json j{{"target", WriteValue(b.target)}, {"call", b.call}};
        switch (b.argument.kind) {
        case OperationArg::Kind::Number: j["argument"] = b.argument.number; break;
        case OperationArg::Kind::Flag: j["argument"] = b.argument.flag; break;
        case OperationArg::Kind::Text: j["argument"] = b.argument.text; break;
        case OperationArg::Kind::None: break;
        }
        if (b.fromWidget) j["fromWidget"] = true;
        return j;
    }
    void Copy(const void* from, void* to, const RemapFn& remap) const override {
        const auto& src = *static_cast<const ButtonBinding*>(from);
        auto& dst = *static_cast<ButtonBinding*>(to);
        // Only the target goes through remap, since it is the one member that refers to another
        // object; the rest are plain values.
        CopyValue(src.target, dst.target, remap);
        dst.call = src.call;
        dst.argument = src.argument;
        dst.fromWidget = src.fromWidget;
    }
    // The target alone decides: a binding with a call name but an empty target counts as unset.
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

void RunBindings(const std::vector<ButtonBinding>& bindings, const OperationArg& widget) {
    const auto list = bindings;
    for (const auto& b : list) {
        Component* target = b.target.Get();
        // Looked up just before its own call, because an earlier binding of the same list may have
        // destroyed this target.
        if (!target) {
            Log::Error("Button: the target of '" + b.call + "' is gone");
            continue;
        }
        Engine::CallOperation(*target, b.call, b.fromWidget ? widget : b.argument);
    }
}

} // namespace dt
