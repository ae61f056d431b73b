/*
 * Holds the process-wide tables of component types and enumerations, and answers lookups by name
 * or by C++ type. TypeRegistry::Register builds a TypeInfo and hands it to Add, which takes
 * ownership and indexes it. Lookups of fields and operations start at the type itself and continue
 * through Base, which goes back to the registry. FieldInfo reaches a component's value through
 * Address and leaves the work on it to the codec.
 */
#include "engine/core/TypeRegistry.h"

#include "engine/core/Text.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "engine/core/Transform.h"

namespace dt {
namespace {
// The types list owns each TypeInfo; both maps only point at them. The objects sit on the heap and
// are not removed, so the pointers stay valid as the list grows.
struct Registry {
    std::vector<std::unique_ptr<TypeInfo>> types;
    std::unordered_map<std::string, TypeInfo*> byName;
    std::unordered_map<std::type_index, TypeInfo*> byType;
    std::unordered_map<std::type_index, EnumRegistry::Names> enums;
};
// Created on first use, because registrations run from static initializers whose order across
// source files is not fixed.
Registry& R() {
    static Registry r;
    return r;
}
} // namespace

// Control characters in any part (a type name with a newline, say) are escaped, so one error
// is always one line.
std::string DataError::ToString() const {
    std::string s = Printable(file);
    if (!pointer.empty()) s += ": " + Printable(pointer);
    return s + ": " + Printable(message);
}

Json FieldInfo::Write(const Component& c) const { return codec_.Write(Address(c)); }

void FieldInfo::Copy(const Component& from, Component& to, const RemapFn& remap) const {
    codec_.Copy(Address(from), Address(to), remap);
}

bool FieldInfo::Applies(const Component& c) const {
    if (conditionField_.empty()) return true;
    const TypeInfo* type = c.Type();
    const FieldInfo* other = type ? type->FindField(conditionField_) : nullptr;
    if (!other) return true;   // a condition on a field the type lacks: keep the requirement
    // Compares the value in its written form: a flag as "true" or "false", an enumeration or
    // string without JSON quotes, and anything else as its JSON text, so the number 3 matches "3".
    const Json v = other->Write(c);
    if (v.is_string()) return v.get<std::string>() == conditionValue_;
    if (v.is_boolean()) return (v.get<bool>() ? "true" : "false") == conditionValue_;
    return v.dump() == conditionValue_;
}

std::string FieldInfo::Unmet(const Component& c) const {
    // An empty result means nothing to report, which includes optional fields and those whose
    // condition does not hold now.
    if (!IsRequired() || !Applies(c)) return {};
    if (codec_.IsUnset(Address(c))) return "is not set";
    if (MustHoldElements() && codec_.IsEmptyArray(Address(c))) return "is empty (it needs at least one element)";
    return {};
}

std::vector<const FieldInfo*> TypeInfo::Fields() const {
    std::vector<const FieldInfo*> out;
    if (const TypeInfo* base = Base()) out = base->Fields();
    for (const auto& f : fields_) out.push_back(f.get());
    return out;
}

const FieldInfo* TypeInfo::FindField(const std::string& name) const {
    // Own fields are tried first, so a field hides one of the same name in a base, although Fields
    // lists both.
    for (const auto& f : fields_)
        if (f->Name() == name) return f.get();
    if (const TypeInfo* base = Base()) return base->FindField(name);
    return nullptr;
}

const TypeInfo::Operation* TypeInfo::FindOperation(const std::string& name) const {
    for (const auto& op : operations_)
        if (op.name == name) return &op;
    if (const TypeInfo* base = Base()) return base->FindOperation(name);
    return nullptr;
}

const TypeInfo::RoutineOp* TypeInfo::FindRoutine(const std::string& name) const {
    for (const auto& r : routines_)
        if (r.name == name) return &r;
    return nullptr;
}

std::string TypeInfo::OperationName(const void* memberFn, size_t size) const {
    // The member function pointer is compared by size and bytes, own operations before those of
    // the base.
    for (const auto& op : operations_)
        if (op.matches(memberFn, size)) return op.name;
    if (const TypeInfo* base = Base()) return base->OperationName(memberFn, size);
    return {};
}

std::vector<std::string> TypeInfo::OperationNames() const {
    std::vector<std::string> out;
    if (const TypeInfo* base = Base()) out = base->OperationNames();
    for (const auto& op : operations_) out.push_back(op.name);
    for (const auto& r : routines_) out.push_back(r.name);
    return out;
}

const TypeInfo* TypeInfo::Base() const {
    // typeid(void) marks a type that declared no base. The base is looked up at each call, so it
    // may register after the derived type; until then the result is null.
    if (baseType_ == std::type_index(typeid(void))) return nullptr;
    return TypeRegistry::Find(baseType_);
}

void TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    auto& r = R();
    TypeInfo* raw = info.get();
    // If a name is added again, the lookup gives the newest entry, while the earlier one stays
    // owned and is still listed by All.
    r.byName[raw->name_] = raw;
    r.byType[raw->type_] = raw;
    r.types.push_back(std::move(info));
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
    auto& r = R();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) {
    auto& r = R();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() {
    std::vector<const TypeInfo*> out;
    for (const auto& t : R().types) out.push_back(t.get());
    // Sorting by name makes the result independent of the order in which static initializers ran.
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->Name() < b->Name(); });
    return out;
}

std::string TypeRegistry::NameOf(std::type_index type) {
    if (const TypeInfo* t = Find(type)) return t->Name();
    if (type == std::type_index(typeid(Transform))) return "Transform";
    if (type == std::type_index(typeid(SceneObject))) return "SceneObject";
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is released with free once copied;
    // free accepts null when demangling failed.
    std::free(demangled);
    if (name.rfind("dt::", 0) == 0) name = name.substr(4);
    return name;
}

// Registering the same enumeration again replaces its names.
void EnumRegistry::Add(std::type_index type, Names names) { R().enums[type] = std::move(names); }

const EnumRegistry::Names* EnumRegistry::Find(std::type_index type) {
    auto& e = R().enums;
    auto it = e.find(type);
    return it == e.end() ? nullptr : &it->second;
}

} // namespace dt
