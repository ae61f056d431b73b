#pragma once
// The type registry: every component class registers its name, a factory, its designer fields
// and its bound operations. Scenes, copies, state dumps, the checker and the runner all go
// through it.
//
//   void Checkpoint::Describe(TypeBuilder<Checkpoint>& type) {
//       type.Field("billBoardObject", &Checkpoint::billBoardObject, Required);
//       type.Operation("Reset", &Checkpoint::Reset);
//   }
//   DT_REGISTER_COMPONENT(Checkpoint)
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/FieldCodec.h"
#include "engine/core/OperationArg.h"
#include "engine/core/Routine.h"

namespace dt {

class Behaviour;

// Optional: may be left out. Required: must be set (references: not empty). RequiredNonEmpty
// (arrays): must be set and hold at least one element, for arrays that per-frame code indexes.
enum class FieldUse { Optional, Required, RequiredNonEmpty };
inline constexpr FieldUse Optional = FieldUse::Optional;
inline constexpr FieldUse Required = FieldUse::Required;
inline constexpr FieldUse RequiredNonEmpty = FieldUse::RequiredNonEmpty;

// One problem found in designer data.
struct DataError {
    std::string file;
    std::string pointer;   // JSON pointer into the file
    std::string message;
    std::string ToString() const;
};

// One designer field of a component type: its name, its use and the codec of its value.
class FieldInfo {
public:
    FieldInfo(std::string name, FieldUse use, const ValueCodec& codec)
        : name_(std::move(name)), use_(use), codec_(codec) {}
    virtual ~FieldInfo() = default;
    const std::string& Name() const { return name_; }
    bool IsRequired() const { return use_ != FieldUse::Optional; }
    bool MustHoldElements() const { return use_ == FieldUse::RequiredNonEmpty; }
    const ValueCodec& Codec() const { return codec_; }

    // Reads the value; false with `error` set (and the field unchanged) when it does not fit.
    virtual bool Read(Component& c, const Json& value, ReadContext& ctx, std::string& error) const = 0;
    Json Write(const Component& c) const;
    void Copy(const Component& from, Component& to, const RemapFn& remap) const;
    // A requirement that holds only while another field of the component has a value: the
    // written value of `field` is the text `value` (an enumeration's name, a string) or, for a
    // flag, "true" or "false".
    void SetCondition(std::string field, std::string value) {
        conditionField_ = std::move(field);
        conditionValue_ = std::move(value);
    }
    // Whether the requirement applies to this component now (always, without a condition).
    bool Applies(const Component& c) const;
    // For required fields that apply: why the value does not meet its use ("is not set",
    // "is empty (...)"), or "".
    std::string Unmet(const Component& c) const;
    // For required references: whether it (or any element) is empty.
    bool IsUnset(const Component& c) const { return codec_.IsUnset(Address(c)); }
    // Whether a Ref at this address belongs to this field (to name the field in a fault).
    bool OwnsAddress(const Component& c, const void* address) const { return codec_.OwnsAddress(Address(c), address); }

protected:
    virtual void* Address(Component& c) const = 0;
    const void* Address(const Component& c) const { return Address(const_cast<Component&>(c)); }

private:
    std::string name_;
    FieldUse use_;
    const ValueCodec& codec_;
    std::string conditionField_;   // empty: the requirement always applies
    std::string conditionValue_;
};

class TypeInfo {
public:
    struct Operation {
        std::string name;
        std::function<void(Component&)> call;   // operations without an argument
        OperationArg::Kind argument = OperationArg::Kind::None;
        std::function<void(Component&, const OperationArg&)> callWith;   // operations with one
        std::function<bool(const void* memberFn, size_t size)> matches;
    };
    struct RoutineOp {
        std::string name;
        std::function<Routine(Component&)> make;
    };

    const std::string& Name() const { return name_; }
    std::type_index CppType() const { return type_; }
    bool IsBehaviour() const { return isBehaviour_; }
    std::unique_ptr<Component> Create() const { return factory_(); }

    // Fields of this type and its registered bases (base fields first).
    std::vector<const FieldInfo*> Fields() const;
    const FieldInfo* FindField(const std::string& name) const;
    const Operation* FindOperation(const std::string& name) const;
    const RoutineOp* FindRoutine(const std::string& name) const;
    // Name of the bound operation that is this member function, or "" if none.
    std::string OperationName(const void* memberFn, size_t size) const;
    std::vector<std::string> OperationNames() const;
    const TypeInfo* Base() const;

private:
    template <class T>
    friend class TypeBuilder;
    friend class TypeRegistry;
    std::string name_;
    std::type_index type_ = typeid(void);
    std::type_index baseType_ = typeid(void);
    bool isBehaviour_ = false;
    std::function<std::unique_ptr<Component>()> factory_;
    std::vector<std::unique_ptr<FieldInfo>> fields_;
    std::vector<Operation> operations_;
    std::vector<RoutineOp> routines_;
};

class TypeRegistry {
public:
    template <class T>
    static bool Register(const std::string& name);
    static const TypeInfo* Find(const std::string& name);
    static const TypeInfo* Find(std::type_index type);
    template <class T>
    static const TypeInfo* Of() { return Find(std::type_index(typeid(T))); }
    static std::vector<const TypeInfo*> All();
    // A readable name for a C++ type: the registered name, else the demangled one.
    static std::string NameOf(std::type_index type);

private:
    static void Add(std::unique_ptr<TypeInfo> info);
};

// Enumerations used in designer data register their value names.
class EnumRegistry {
public:
    using Names = std::vector<std::pair<std::string, int>>;
    template <class E>
    static bool Register(Names names) {
        Add(std::type_index(typeid(E)), std::move(names));
        return true;
    }
    static const Names* Find(std::type_index type);

private:
    static void Add(std::type_index type, Names names);
};

template <class T, class V>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, V T::*member, FieldUse use)
        : FieldInfo(std::move(name), use, CodecOf<V>::Get()), member_(member) {}
    bool Read(Component& c, const Json& value, ReadContext& ctx, std::string& error) const override {
        V parsed = static_cast<T&>(c).*member_;
        if (!Codec().Read(value, &parsed, ctx, error)) {
            if (Codec().KeepsFailedValue()) static_cast<T&>(c).*member_ = std::move(parsed);
            return false;
        }
        static_cast<T&>(c).*member_ = std::move(parsed);
        return true;
    }

protected:
    void* Address(Component& c) const override { return &(static_cast<T&>(c).*member_); }

private:
    V T::*member_;
};

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // Inherit the fields and operations of a registered base class.
    template <class B>
    TypeBuilder& Base() {
        static_assert(std::is_base_of_v<B, T>);
        info_.baseType_ = std::type_index(typeid(B));
        return *this;
    }

    template <class V>
    TypeBuilder& Field(const std::string& name, V T::*member, FieldUse use = Optional) {
        static_assert(!std::is_same_v<V, std::vector<bool>>, "a list of flags has no element addresses");
        info_.fields_.push_back(std::make_unique<MemberField<T, V>>(name, member, use));
        return *this;
    }

    // Makes the requirement of the field declared last hold only while `field` has `value`:
    //   type.Field("checkpoints", &VRGame::checkpoints, RequiredNonEmpty).When("gameType", "Checkpoints");
    TypeBuilder& When(const std::string& field, const std::string& value) {
        if (!info_.fields_.empty()) info_.fields_.back()->SetCondition(field, value);
        return *this;
    }
    TypeBuilder& When(const std::string& field, const char* value) { return When(field, std::string(value)); }
    TypeBuilder& When(const std::string& field, bool value) { return When(field, std::string(value ? "true" : "false")); }

    TypeBuilder& Operation(const std::string& name, void (T::*fn)()) {
        TypeInfo::Operation op;
        op.name = name;
        op.call = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        op.matches = [fn](const void* other, size_t size) {
            return size == sizeof(fn) && std::memcmp(other, &fn, sizeof(fn)) == 0;
        };
        info_.operations_.push_back(std::move(op));
        return *this;
    }

    // Operations with one argument, which bindings fill from the scene or the widget.
    TypeBuilder& Operation(const std::string& name, void (T::*fn)(float)) {
        return WithArgument(name, fn, OperationArg::Kind::Number,
                            [fn](T& t, const OperationArg& a) { (t.*fn)(a.number); });
    }
    TypeBuilder& Operation(const std::string& name, void (T::*fn)(bool)) {
        return WithArgument(name, fn, OperationArg::Kind::Flag, [fn](T& t, const OperationArg& a) { (t.*fn)(a.flag); });
    }
    TypeBuilder& Operation(const std::string& name, void (T::*fn)(const std::string&)) {
        return WithArgument(name, fn, OperationArg::Kind::Text, [fn](T& t, const OperationArg& a) { (t.*fn)(a.text); });
    }

    TypeBuilder& RoutineOperation(const std::string& name, Routine (T::*fn)()) {
        info_.routines_.push_back({name, [fn](Component& c) { return (static_cast<T&>(c).*fn)(); }});
        return *this;
    }

private:
    template <class Fn, class Call>
    TypeBuilder& WithArgument(const std::string& name, Fn fn, OperationArg::Kind kind, Call call) {
        TypeInfo::Operation op;
        op.name = name;
        op.argument = kind;
        op.callWith = [call](Component& c, const OperationArg& a) { call(static_cast<T&>(c), a); };
        op.matches = [fn](const void* other, size_t size) {
            return size == sizeof(fn) && std::memcmp(other, &fn, sizeof(fn)) == 0;
        };
        info_.operations_.push_back(std::move(op));
        return *this;
    }
    TypeInfo& info_;
};

template <class T>
bool TypeRegistry::Register(const std::string& name) {
    auto info = std::make_unique<TypeInfo>();
    info->name_ = name;
    info->type_ = std::type_index(typeid(T));
    info->isBehaviour_ = std::is_base_of_v<Behaviour, T>;
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
        info->factory_ = [] { return std::unique_ptr<Component>(new T()); };
    else
        info->factory_ = [] { return std::unique_ptr<Component>(); };
    TypeBuilder<T> builder(*info);
    T::Describe(builder);
    Add(std::move(info));
    return true;
}

} // namespace dt

#ifndef DT_CONCAT
#define DT_CONCAT_INNER(a, b) a##b
#define DT_CONCAT(a, b) DT_CONCAT_INNER(a, b)
#endif
// Registers a component class under its own name (its static Describe lists its fields).
#define DT_REGISTER_COMPONENT(Type) \
    static const bool DT_CONCAT(dtRegistered_, __LINE__) = ::dt::TypeRegistry::Register<Type>(#Type);
#define DT_REGISTER_ENUM(Type, ...) \
    static const bool DT_CONCAT(dtRegisteredEnum_, __LINE__) = ::dt::EnumRegistry::Register<Type>({__VA_ARGS__});
