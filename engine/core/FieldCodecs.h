/*
 * Picks a codec at compile time from the C++ type of a field. The codecs are sets of static
 * functions without state: what a read needs from outside, such as objects and templates by name,
 * comes in through the ReadContext, and copies get a remap function for object pointers. Codecs
 * nest, with the one for std::vector<V> calling Codec<V> on its elements. A read checks the kind
 * of JSON before converting it and returns false with a reason in error when it does not fit.
 */
#pragma once
// How each kind of designer field reads from and writes to JSON, and copies between objects.
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

namespace dt {

std::string JsonKind(const Json& v);

// A JSON number as a float; false when it lies outside the float range (converting it would be
// undefined).
inline bool JsonToFloat(const Json& j, float& out) {
    const double d = j.get<double>();
    // NaN compares false with everything, so the magnitude test alone would let it through;
    // isfinite stops it. The bound is about 3.4e38, so 1e39 is refused, while 0.1 passes and is
    // rounded to the nearest float.
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// A spawn template: an object tree described in JSON, copied by Instantiate.
struct SpawnTemplate {
    std::string name;
    // Shared and const, so copies of a template refer to one JSON tree and cannot change it
    // through this pointer.
    std::shared_ptr<const Json> definition;
    std::string file;      // where it was defined, for error messages
    std::string pointer;   // JSON pointer of the definition in that file
    std::shared_ptr<const Json> document;   // the scene file it belongs to (for its sibling templates)
    // The definition alone decides: a template with a name but no definition counts as empty and
    // is written as null.
    explicit operator bool() const { return static_cast<bool>(definition); }
};

// The primary template has no body, so using Codec with a type that has no specialization fails to
// compile. Enable gives the enumeration codec a place for its enable_if test.
template <class V, class Enable = void>
struct Codec;

// Base for codecs of self-contained values. A specialization replaces a default by declaring a
// static function of the same name, which hides this one. Nothing is virtual, so callers must go
// through Codec<V> and not through this base.
template <class V>
struct CodecDefaults {
    static void Copy(const V& from, V& to, const RemapFn&) { to = from; }
    static bool IsUnset(const V&) { return false; }
    // Compares the address of the value itself, so v has to come in by reference; a copy would
    // have another address.
    static bool OwnsAddress(const V& v, const void* a) { return static_cast<const void*>(&v) == a; }
};

template <>
struct Codec<bool> : CodecDefaults<bool> {
    static bool Read(const Json& j, bool& out, ReadContext&, std::string& error) {
        if (!j.is_boolean()) {
            error = "expected true or false, got " + JsonKind(j);
            return false;
        }
        out = j.get<bool>();
        return true;
    }
    static Json Write(bool v) { return v; }
};

template <>
struct Codec<int32_t> : CodecDefaults<int32_t> {
    static bool Read(const Json& j, int32_t& out, ReadContext&, std::string& error) {
        if (j.is_number_integer()) {
            // The cap at 2^40 keeps large unsigned numbers positive when cast to long long:
            // 9223372036854775808 becomes 1099511627776 and fails the range test, where a direct
            // cast would make it negative.
            const auto wide = j.is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                           j.get<unsigned long long>(), 1ULL << 40))
                                                     : j.get<long long>();
            if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
                error = "integer out of the 32-bit range";
                return false;
            }
            out = static_cast<int32_t>(wide);
            return true;
        }
        if (j.is_number_float()) {
            const double d = j.get<double>();
            // A whole number stored as a float is accepted, such as 1e3 for 1000. The magnitude
            // test has to come before the cast, which is undefined for a value outside int32_t.
            if (d == std::floor(d) && std::fabs(d) < 2147483647.0) {
                out = static_cast<int32_t>(d);
                return true;
            }
        }
        error = "expected a whole number, got " + JsonKind(j);
        return false;
    }
    static Json Write(int32_t v) { return v; }
};

// 64-bit whole numbers (instants in ticks, large counters).
template <>
struct Codec<int64_t> : CodecDefaults<int64_t> {
    static bool Read(const Json& j, int64_t& out, ReadContext&, std::string& error) {
        // Unsigned numbers are taken up to 9223372036854775807 and refused above it. Numbers
        // stored as floats are refused too; a double cannot hold every 64-bit whole number
        // exactly.
        if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<unsigned long long>() >
                                                                    static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))) {
            out = j.get<int64_t>();
            return true;
        }
        error = "expected a 64-bit whole number, got " + JsonKind(j);
        return false;
    }
    static Json Write(int64_t v) { return v; }
};

template <>
struct Codec<float> : CodecDefaults<float> {
    static bool Read(const Json& j, float& out, ReadContext&, std::string& error) {
        if (!j.is_number()) {
            error = "expected a number, got " + JsonKind(j);
            return false;
        }
        // JsonToFloat writes out only on success, so a refused number leaves the old value in
        // place.
        if (!JsonToFloat(j, out)) {
            error = "number out of range";
            return false;
        }
        return true;
    }
    // NaN and infinity have no JSON number, so null is written for them.
    static Json Write(float v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <>
struct Codec<double> : CodecDefaults<double> {
    static bool Read(const Json& j, double& out, ReadContext&, std::string& error) {
        if (!j.is_number()) {
            error = "expected a number, got " + JsonKind(j);
            return false;
        }
        out = j.get<double>();
        return true;
    }
    static Json Write(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
};

template <>
struct Codec<std::string> : CodecDefaults<std::string> {
    static bool Read(const Json& j, std::string& out, ReadContext&, std::string& error) {
        if (!j.is_string()) {
            error = "expected a string, got " + JsonKind(j);
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
    static Json Write(const std::string& v) { return v; }
};

template <int N>
bool ReadFloats(const Json& j, float* out, int minCount, std::string& error) {
    // Writes only as many slots as the array holds; the rest keep the caller's defaults. Slots
    // before a bad entry are already overwritten on failure, so pass a scratch array and not the
    // final value.
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N) {
        error = "expected an array of " + std::to_string(minCount == N ? N : minCount) +
                (minCount == N ? "" : " to " + std::to_string(N)) + " numbers, got " + JsonKind(j);
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            // The index counts from 0, so [1, "a", 3] reports "got a string at 1".
            error = "expected numbers in the array, got " + JsonKind(j[i]) + " at " + std::to_string(i);
            return false;
        }
        if (!JsonToFloat(j[i], out[i])) {
            error = "number out of range at " + std::to_string(i);
            return false;
        }
    }
    return true;
}

template <>
struct Codec<Vector2> : CodecDefaults<Vector2> {
    static bool Read(const Json& j, Vector2& out, ReadContext&, std::string& error) {
        // Can start uninitialised because minimum and maximum are both 2, so a successful
        // ReadFloats has filled both slots.
        float v[2];
        if (!ReadFloats<2>(j, v, 2, error)) return false;
        out = {v[0], v[1]};
        return true;
    }
    static Json Write(const Vector2& v) { return Json::array({v.x, v.y}); }
};

template <>
struct Codec<Vector3> : CodecDefaults<Vector3> {
    static bool Read(const Json& j, Vector3& out, ReadContext&, std::string& error) {
        float v[3];
        if (!ReadFloats<3>(j, v, 3, error)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    static Json Write(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }
};

// Colours: [r, g, b] or [r, g, b, a], 0..1.
template <>
struct Codec<Vector4> : CodecDefaults<Vector4> {
    static bool Read(const Json& j, Vector4& out, ReadContext&, std::string& error) {
        // The last default is the alpha of a colour given without one, so [1, 0, 0] reads as
        // opaque red. Values are not clamped to 0..1 here.
        float v[4] = {0, 0, 0, 1};
        if (!ReadFloats<4>(j, v, 3, error)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    static Json Write(const Vector4& v) { return Json::array({v.x, v.y, v.z, v.w}); }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> : CodecDefaults<E> {
    static bool Read(const Json& j, E& out, ReadContext&, std::string& error) {
        // The registry is keyed by the C++ type, so E must be registered before its fields are
        // read; the lookup gives null otherwise.
        const auto* names = EnumRegistry::Find(std::type_index(typeid(E)));
        if (!names) {
            error = "enumeration is not registered";
            return false;
        }
        if (j.is_string()) {
            // Whole strings are compared, so case matters: "red" does not match a registered
            // "Red", and the error then lists the known names.
            for (const auto& [name, value] : *names)
                if (name == j.get<std::string>()) {
                    out = static_cast<E>(value);
                    return true;
                }
            std::string known;
            for (const auto& [name, value] : *names) known += (known.empty() ? "" : ", ") + name;
            error = "unknown value \"" + j.get<std::string>() + "\" (one of: " + known + ")";
            return false;
        }
        if (j.is_number_integer()) {
            // The number has to equal a registered value, so the cast to E cannot yield a value
            // outside the table.
            for (const auto& [name, value] : *names)
                if (value == j.get<long long>()) {
                    out = static_cast<E>(value);
                    return true;
                }
            error = "number " + j.dump() + " is not a value of this enumeration";
            return false;
        }
        error = "expected a name or a number, got " + JsonKind(j);
        return false;
    }
    static Json Write(E v) {
        // The name is preferred, so saved text still means the same after the enumeration is
        // renumbered. The number is used when no name matches.
        if (const auto* names = EnumRegistry::Find(std::type_index(typeid(E))))
            for (const auto& [name, value] : *names)
                if (value == static_cast<int>(v)) return name;
        return static_cast<int>(v);
    }
};

// Splits a reference string "@Path/To/Object[:Type]" into its path and component type name;
// false with `error` set when it does not start with '@'.
inline bool SplitReference(const Json& j, std::string& path, std::string& typeName, std::string& error) {
    // The string test comes first because get<std::string> throws on other kinds of JSON. At least
    // one character must follow the '@'.
    if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '@') {
        error = "expected a reference \"@Path\", got " + (j.is_string() ? "\"" + j.get<std::string>() + "\"" : JsonKind(j));
        return false;
    }
    path = j.get<std::string>().substr(1);
    typeName.clear();
    // Searching from the end splits "@A:B:C" into path "A:B" and type "C". The type is copied out
    // before path is cut, since the cut removes it.
    if (auto colon = path.rfind(':'); colon != std::string::npos) {
        typeName = path.substr(colon + 1);
        path = path.substr(0, colon);
    }
    return true;
}

// References: "@Path/To/Object", "@Path:ComponentType", "@./Child" inside templates, or null.
template <class T>
struct Codec<Ref<T>> {
    static bool Read(const Json& j, Ref<T>& out, ReadContext& ctx, std::string& error) {
        if (j.is_null()) {
            out = Ref<T>();
            return true;
        }
        std::string path, typeName;
        if (!SplitReference(j, path, typeName, error)) return false;
        SceneObject* obj = ctx.ResolveObject(path, error);
        if (!obj) return false;
        // if constexpr drops the branches that do not apply to T, so the component search is
        // compiled only when T is neither SceneObject nor Transform.
        if constexpr (std::is_same_v<T, SceneObject>) {
            if (!typeName.empty()) {
                error = "a reference to an object takes no component type";
                return false;
            }
            out = Ref<T>(obj);
        } else if constexpr (std::is_same_v<T, Transform>) {
            out = Ref<T>(&obj->GetTransform());
        } else {
            T* found = nullptr;
            if (!typeName.empty()) {
                Component* c = obj->FindComponent(typeName);
                if (!c) {
                    error = "object '" + path + "' has no " + typeName;
                    return false;
                }
                // FindComponent gives a plain Component chosen by name, so the cast checks that it
                // really is a T. Null here means the object has that component but it is of
                // another kind.
                found = dynamic_cast<T*>(c);
                if (!found) {
                    error = typeName + " does not fit a reference to " + TypeRegistry::NameOf(typeid(T));
                    return false;
                }
            } else {
                // Without a type name the choice is left to GetComponent<T>. Write adds the name,
                // so references it saved do not take this way.
                found = obj->GetComponent<T>();
                if (!found) {
                    error = "object '" + path + "' has no " + TypeRegistry::NameOf(typeid(T));
                    return false;
                }
            }
            out = Ref<T>(found);
        }
        return true;
    }
    // Produces text that Read accepts: a Hinge component on the object at Level/Door becomes
    // "@Level/Door:Hinge". Null is written when Get yields no object.
    static Json Write(const Ref<T>& r) {
        T* p = r.Get();
        if (!p) return nullptr;
        if constexpr (std::is_same_v<T, SceneObject>) return "@" + p->Path();
        else if constexpr (std::is_same_v<T, Transform>) return "@" + p->Object().Path();
        else return "@" + p->Object().Path() + ":" + p->TypeName();
    }
    static void Copy(const Ref<T>& from, Ref<T>& to, const RemapFn& remap) {
        T* p = from.Get();
        // The static_cast is unchecked, so remap must return null or an object that really is a T.
        // Null references skip the call.
        to = p ? Ref<T>(static_cast<T*>(remap(p))) : Ref<T>();
    }
    static bool IsUnset(const Ref<T>& r) { return !r; }
    static bool OwnsAddress(const Ref<T>& r, const void* a) { return static_cast<const void*>(&r) == a; }
};

template <>
struct Codec<SpawnTemplate> {
    // Null clears the field and a bare "$" is refused. The context gets the name without its "$",
    // so "$Crate" is looked up as "Crate", and fills in out.
    static bool Read(const Json& j, SpawnTemplate& out, ReadContext& ctx, std::string& error) {
        if (j.is_null()) {
            out = SpawnTemplate{};
            return true;
        }
        if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '$') {
            error = "expected a template \"$Name\", got " + JsonKind(j);
            return false;
        }
        return ctx.ResolveTemplate(j.get<std::string>().substr(1), out, error);
    }
    static Json Write(const SpawnTemplate& t) { return t ? Json("$" + t.name) : Json(nullptr); }
    static void Copy(const SpawnTemplate& from, SpawnTemplate& to, const RemapFn&) { to = from; }
    static bool IsUnset(const SpawnTemplate& t) { return !t; }
    // Gives false for any address, unlike the default, which compares with the address of the
    // value.
    static bool OwnsAddress(const SpawnTemplate&, const void*) { return false; }
};

// Assets (sound clips, sprites): a resource path string; the asset type loads itself with
// `static std::shared_ptr<A> LoadAsset(const std::string& path, std::string& error)`.
template <class A>
struct Codec<std::shared_ptr<A>> {
    static bool Read(const Json& j, std::shared_ptr<A>& out, ReadContext&, std::string& error) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if (!j.is_string()) {
            error = "expected a resource path, got " + JsonKind(j);
            return false;
        }
        // Loading into a local first means out keeps its old asset when loading fails; the reason
        // is left to LoadAsset to put in error.
        auto loaded = A::LoadAsset(j.get<std::string>(), error);
        if (!loaded) return false;
        out = std::move(loaded);
        return true;
    }
    static Json Write(const std::shared_ptr<A>& a) { return a ? Json(a->AssetPath()) : Json(nullptr); }
    // Both fields share one asset afterwards; nothing is loaded again.
    static void Copy(const std::shared_ptr<A>& from, std::shared_ptr<A>& to, const RemapFn&) { to = from; }
    static bool IsUnset(const std::shared_ptr<A>& a) { return !a; }
    static bool OwnsAddress(const std::shared_ptr<A>&, const void*) { return false; }
};

template <class V>
struct Codec<std::vector<V>> {
    static bool Read(const Json& j, std::vector<V>& out, ReadContext& ctx, std::string& error) {
        if (!j.is_array()) {
            error = "expected an array, got " + JsonKind(j);
            return false;
        }
        // Filled separately and moved into out at the end, so a bad element leaves the old list
        // intact. V needs a default constructor, as the elements exist before they are read.
        std::vector<V> result(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            std::string e;
            if (!Codec<V>::Read(j[i], result[i], ctx, e)) {
                // The prefix locates the fault in the list; for a list of lists it repeats, as in
                // "element 1: element 0: ...".
                error = "element " + std::to_string(i) + ": " + e;
                return false;
            }
        }
        out = std::move(result);
        return true;
    }
    static Json Write(const std::vector<V>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(Codec<V>::Write(e));
        return a;
    }
    static void Copy(const std::vector<V>& from, std::vector<V>& to, const RemapFn& remap) {
        // Goes element by element so that references in the list pass through remap; to = from
        // would leave them pointing at the source's objects. The resize also drops surplus
        // elements of to.
        to.resize(from.size());
        for (size_t i = 0; i < from.size(); ++i) Codec<V>::Copy(from[i], to[i], remap);
    }
    static bool IsUnset(const std::vector<V>& v) {
        // Stops at the first unset element: with three references of which the second is null, the
        // third is not looked at. An empty list counts as set.
        for (const auto& e : v)
            if (Codec<V>::IsUnset(e)) return true;
        return false;
    }
    static bool OwnsAddress(const std::vector<V>& v, const void* a) {
        // Elements are taken by reference because a copy would have a different address. The
        // address of the vector object itself is not a match.
        for (const auto& e : v)
            if (Codec<V>::OwnsAddress(e, a)) return true;
        return false;
    }
};

} // namespace dt
