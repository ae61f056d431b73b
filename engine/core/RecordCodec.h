#pragma once
// Plain designer records (structs held inside a component's field, such as the entries of a
// table) read and write as JSON objects, field by field, through the codecs of their fields. A
// record lists its fields once:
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
#include <functional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/core/FieldCodec.h"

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

class RecordCodec final : public ValueCodec {
public:
    struct Member {
        std::string name;
        const ValueCodec* codec;
        std::function<void*(void* record)> at;
    };
    explicit RecordCodec(std::vector<Member> members) : members_(std::move(members)) {}
    bool Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const override;
    Json Write(const void* value) const override;
    void Copy(const void* from, void* to, const RemapFn& remap) const override;
    bool OwnsAddress(const void* value, const void* address) const override;   // record fields are optional

private:
    const void* At(const Member& m, const void* v) const { return m.at(const_cast<void*>(v)); }
    std::vector<Member> members_;
};

template <class T>
struct CodecOf<T, std::enable_if_t<IsRecord<T>::value>> {
    static const ValueCodec& Get() {
        static const RecordCodec codec(std::apply(
                [](const auto&... f) {
                    return std::vector<RecordCodec::Member>{RecordCodec::Member{
                            f.name, &CodecOf<std::decay_t<decltype(std::declval<T&>().*(f.member))>>::Get(),
                            [m = f.member](void* r) -> void* { return &(static_cast<T*>(r)->*m); }}...};
                },
                T::Fields()));
        return codec;
    }
};

} // namespace dt
