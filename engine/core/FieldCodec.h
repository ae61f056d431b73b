#pragma once
// How each kind of designer field reads from and writes to JSON, and copies between objects.
//
// A codec works on the address of a value, so one non-template codec object serves every field
// of its kind; the JSON work lives in .cpp files and headers that declare fields need only the
// JSON forward declarations. `CodecOf<V>::Get()` is the codec of a value type V:
// - bool, int32_t, int64_t, float, double, std::string, Vector2/3/4, SpawnTemplate: FieldCodecs.cpp;
// - Ref<T>, registered enums, assets (std::shared_ptr<A>) and std::vector<V>: built here from a
//   few typed accessors around one shared codec class;
// - a struct (a wheel, a button binding) specialises CodecOf in its own header and defines the
//   codec in its .cpp file; a plain record lists its fields once (RecordCodec.h).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/SpawnTemplate.h"

namespace dt {

using Json = nlohmann::json;
class Component;
class EngineObject;
// What field readers need from the scene being built.
class ReadContext {
public:
    virtual ~ReadContext() = default;
    // Resolves "@A/B" (or "@./B" inside a template); nullptr and `error` set when it fails.
    virtual SceneObject* ResolveObject(const std::string& path, std::string& error) = 0;
    // Resolves "$Name" to a spawn template.
    virtual bool ResolveTemplate(const std::string& name, SpawnTemplate& out, std::string& error) = 0;
};

// Maps objects of a copied tree to their copies.
using RemapFn = std::function<EngineObject*(EngineObject*)>;

class ValueCodec {
public:
    virtual ~ValueCodec() = default;
    // Reads into `value`; false with `error` set when the JSON does not fit. On failure the value
    // may be partly written: callers read into a copy (and keep it only if KeepsFailedValue).
    virtual bool Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const = 0;
    // Whether a failed read leaves a placeholder worth keeping (a mesh file that failed to load,
    // so that its renderer draws nothing instead of a default mesh).
    virtual bool KeepsFailedValue() const { return false; }
    virtual Json Write(const void* value) const = 0;
    virtual void Copy(const void* from, void* to, const RemapFn& remap) const = 0;
    // Whether a reference (or any reference inside) is empty.
    virtual bool IsUnset(const void*) const { return false; }
    // Whether a Ref at `address` lies inside this value (to name the field in a fault).
    virtual bool OwnsAddress(const void* value, const void* address) const { return value == address; }
    // Arrays: whether the value holds no element. Other kinds are never empty.
    virtual bool IsEmptyArray(const void*) const { return false; }
};

template <class V, class Enable = void>
struct CodecOf;   // CodecOf<V>::Get(): the codec of values of type V

#define DT_DECLARE_CODEC(Type)                \
    template <>                               \
    struct CodecOf<Type> {                    \
        static const ValueCodec& Get();       \
    };

DT_DECLARE_CODEC(bool)
DT_DECLARE_CODEC(int32_t)
DT_DECLARE_CODEC(int64_t)   // instants in ticks, large counters
DT_DECLARE_CODEC(float)
DT_DECLARE_CODEC(double)
DT_DECLARE_CODEC(std::string)
DT_DECLARE_CODEC(Vector2)
DT_DECLARE_CODEC(Vector3)
DT_DECLARE_CODEC(Vector4)   // colours: [r, g, b] or [r, g, b, a]
DT_DECLARE_CODEC(SpawnTemplate)

template <class V>
bool ReadValue(const Json& j, V& out, ReadContext& ctx, std::string& error) {
    return CodecOf<V>::Get().Read(j, &out, ctx, error);
}
template <class V, class J = Json>   // J: the JSON type stays incomplete until this is used
J WriteValue(const V& v) {
    return CodecOf<V>::Get().Write(&v);
}
template <class V>
void CopyValue(const V& from, V& to, const RemapFn& remap) {
    CodecOf<V>::Get().Copy(&from, &to, remap);
}

// "null", "a number", "a string", ... for error messages.
std::string JsonKind(const Json& v);
// Splits a reference string "@Path/To/Object[:Type]" into its path and component type name;
// false with `error` set when it does not start with '@'.
bool SplitReference(const Json& j, std::string& path, std::string& typeName, std::string& error);

// ---------------------------------------------------------------- references

// "@Path/To/Object", "@Path:ComponentType", "@./Child" inside templates, or null.
class RefCodec final : public ValueCodec {
public:
    enum class Target { Object, Transform, Component };
    struct Access {
        Target target;
        std::type_index type;                              // T, for messages
        EngineObject* (*get)(const void* ref);
        void (*set)(void* ref, EngineObject* target);      // target is of the right type or null
        bool (*accepts)(Component& c);                     // a Component-kind T: dynamic_cast succeeds
    };
    explicit RefCodec(Access access) : a_(access) {}
    bool Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const override;
    Json Write(const void* value) const override;
    void Copy(const void* from, void* to, const RemapFn& remap) const override;
    bool IsUnset(const void* value) const override { return a_.get(value) == nullptr; }

private:
    Access a_;
};

template <class T>
struct CodecOf<Ref<T>> {
    static const ValueCodec& Get() {
        static const RefCodec codec(RefCodec::Access{
                std::is_same_v<T, SceneObject>  ? RefCodec::Target::Object
                : std::is_same_v<T, Transform> ? RefCodec::Target::Transform
                                               : RefCodec::Target::Component,
                std::type_index(typeid(T)),
                [](const void* r) -> EngineObject* { return static_cast<const Ref<T>*>(r)->Get(); },
                [](void* r, EngineObject* o) {
                    *static_cast<Ref<T>*>(r) = o ? Ref<T>(Downcast(o)) : Ref<T>();
                },
                [](Component& c) {
                    if constexpr (std::is_same_v<T, SceneObject>) return false;
                    else if constexpr (std::is_same_v<T, Component>) return true;
                    else return dynamic_cast<T*>(&c) != nullptr;
                }});
        return codec;
    }

private:
    static T* Downcast(EngineObject* o) {
        if constexpr (std::is_same_v<T, SceneObject>) return static_cast<SceneObject*>(o);
        else return dynamic_cast<T*>(o);
    }
};

// ---------------------------------------------------------------- enumerations

// A registered enumeration, by name or by number.
class EnumCodec final : public ValueCodec {
public:
    EnumCodec(std::type_index type, int (*get)(const void*), void (*set)(void*, int))
        : type_(type), get_(get), set_(set) {}
    bool Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const override;
    Json Write(const void* value) const override;
    void Copy(const void* from, void* to, const RemapFn&) const override { set_(to, get_(from)); }

private:
    std::type_index type_;
    int (*get_)(const void*);
    void (*set_)(void*, int);
};

template <class E>
struct CodecOf<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const ValueCodec& Get() {
        static const EnumCodec codec(
                std::type_index(typeid(E)), [](const void* v) { return static_cast<int>(*static_cast<const E*>(v)); },
                [](void* v, int i) { *static_cast<E*>(v) = static_cast<E>(i); });
        return codec;
    }
};

// ---------------------------------------------------------------- assets

// Sound clips, sprites: a resource path string. The asset type loads itself with
// `static std::shared_ptr<A> LoadAsset(const std::string& path, std::string& error)`.
class AssetCodec final : public ValueCodec {
public:
    struct Access {
        bool (*load)(const std::string& path, void* out, std::string& error);
        const std::string* (*path)(const void* value);   // null when no asset is set
        void (*reset)(void* value);
        void (*copy)(const void* from, void* to);
    };
    explicit AssetCodec(Access access, bool keepFailed = false) : a_(access), keepFailed_(keepFailed) {}
    bool KeepsFailedValue() const override { return keepFailed_; }
    bool Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const override;
    Json Write(const void* value) const override;
    void Copy(const void* from, void* to, const RemapFn&) const override { a_.copy(from, to); }
    bool IsUnset(const void* value) const override { return a_.path(value) == nullptr; }
    bool OwnsAddress(const void*, const void*) const override { return false; }

private:
    Access a_;
    bool keepFailed_;
};

// An asset type whose field keeps a failed load (so its holder knows to show nothing) says so
// with `static constexpr bool kKeepsFailedLoad = true` and a `Load` that always returns an
// object with `Ok()`.
template <class A>
concept KeepsFailedLoad = requires { requires A::kKeepsFailedLoad; };

template <class A>
struct CodecOf<std::shared_ptr<A>> {
    using P = std::shared_ptr<A>;
    static const ValueCodec& Get() {
        static const AssetCodec codec(AssetCodec::Access{
                [](const std::string& path, void* out, std::string& error) {
                    if constexpr (KeepsFailedLoad<A>) {
                        P loaded = A::Load(path, error);
                        const bool ok = loaded->Ok();
                        *static_cast<P*>(out) = std::move(loaded);
                        return ok;
                    } else {
                        auto loaded = A::LoadAsset(path, error);
                        if (!loaded) return false;
                        *static_cast<P*>(out) = std::move(loaded);
                        return true;
                    }
                },
                [](const void* v) -> const std::string* {
                    const P& p = *static_cast<const P*>(v);
                    return p ? &p->AssetPath() : nullptr;
                },
                [](void* v) { static_cast<P*>(v)->reset(); },
                [](const void* from, void* to) { *static_cast<P*>(to) = *static_cast<const P*>(from); }},
                KeepsFailedLoad<A>);
        return codec;
    }
};

// ---------------------------------------------------------------- arrays

class VectorCodec final : public ValueCodec {
public:
    struct Access {
        size_t (*size)(const void* vec);
        void (*clearAndResize)(void* vec, size_t n);   // n default elements
        void* (*at)(void* vec, size_t i);
    };
    VectorCodec(const ValueCodec& element, Access access) : element_(element), a_(access) {}
    bool Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const override;
    Json Write(const void* value) const override;
    void Copy(const void* from, void* to, const RemapFn& remap) const override;
    bool IsUnset(const void* value) const override;
    bool OwnsAddress(const void* value, const void* address) const override;
    bool IsEmptyArray(const void* value) const override { return a_.size(value) == 0; }

private:
    const void* At(const void* v, size_t i) const { return a_.at(const_cast<void*>(v), i); }
    const ValueCodec& element_;
    Access a_;
};

template <class V>
struct CodecOf<std::vector<V>> {
    using Vec = std::vector<V>;
    static const ValueCodec& Get() {
        static const VectorCodec codec(CodecOf<V>::Get(),
                                       VectorCodec::Access{
                                               [](const void* v) { return static_cast<const Vec*>(v)->size(); },
                                               [](void* v, size_t n) {
                                                   auto& vec = *static_cast<Vec*>(v);
                                                   vec.clear();
                                                   vec.resize(n);
                                               },
                                               [](void* v, size_t i) -> void* { return &(*static_cast<Vec*>(v))[i]; }});
        return codec;
    }
};

} // namespace dt
