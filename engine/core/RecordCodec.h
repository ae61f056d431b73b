#pragma once
// Plain designer records (structs held inside a component's field, such as the entries of a
// table) read and write as JSON objects, field by field, through the same codecs as component
// fields. A record lists its fields once:
//
//   struct Entry {
//       Ref<SceneObject> target;
//       float weight = 1.0f;
//       static constexpr auto Fields() {
//           return std::make_tuple(RecordField("target", &Entry::target), RecordField("weight", &Entry::weight));
//       }
//   };
//
// A key that is missing keeps the field's default; an unknown key is an error naming it.
#include <string>
#include <tuple>
#include <type_traits>

#include "engine/core/TypeRegistry.h"

namespace dt {

template <class T, class V>
struct RecordFieldInfo {
    const char* name;
    V T::*member;
};

template <class T, class V>
constexpr RecordFieldInfo<T, V> RecordField(const char* name, V T::*member) { return {name, member}; }

template <class T, class = void>
struct IsRecord : std::false_type {};
template <class T>
struct IsRecord<T, std::void_t<decltype(T::Fields())>> : std::true_type {};

template <class T>
struct Codec<T, std::enable_if_t<IsRecord<T>::value>> {
    static bool Read(const Json& j, T& out, ReadContext& ctx, std::string& error) {
        if (!j.is_object()) {
            error = "expected an object, got " + JsonKind(j);
            return false;
        }
        T parsed = out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false, ok = true;
            std::apply([&](const auto&... f) {
                ((!known && it.key() == f.name ? (known = true, ok = ReadOne(f, it.value(), parsed, ctx, error)) : false), ...);
            }, T::Fields());
            if (!known) {
                error = "unknown field '" + it.key() + "'";
                return false;
            }
            if (!ok) return false;
        }
        out = std::move(parsed);
        return true;
    }
    static Json Write(const T& v) {
        Json o = Json::object();
        std::apply([&](const auto&... f) { ((o[f.name] = Codec<std::decay_t<decltype(v.*(f.member))>>::Write(v.*(f.member))), ...); },
                   T::Fields());
        return o;
    }
    static void Copy(const T& from, T& to, const RemapFn& remap) {
        std::apply([&](const auto&... f) {
            (Codec<std::decay_t<decltype(from.*(f.member))>>::Copy(from.*(f.member), to.*(f.member), remap), ...);
        }, T::Fields());
    }
    static bool IsUnset(const T&) { return false; }   // record fields are optional
    static bool OwnsAddress(const T& v, const void* a) {
        bool owns = false;
        std::apply([&](const auto&... f) {
            ((owns = owns || Codec<std::decay_t<decltype(v.*(f.member))>>::OwnsAddress(v.*(f.member), a)), ...);
        }, T::Fields());
        return owns;
    }

private:
    template <class F>
    static bool ReadOne(const F& f, const Json& value, T& rec, ReadContext& ctx, std::string& error) {
        using V = std::decay_t<decltype(rec.*(f.member))>;
        std::string e;
        if (Codec<V>::Read(value, rec.*(f.member), ctx, e)) return true;
        error = std::string("field '") + f.name + "': " + e;
        return false;
    }
};

} // namespace dt
