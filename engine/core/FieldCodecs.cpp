/*
 * Turns field values into JSON and back through ValueCodec objects that see a value only as a void
 * pointer. CodecOf<T>::Get hands out one shared codec per plain type, while the reference,
 * enumeration, asset and list codecs reach their values through accessors held in members. A read
 * returns false when the JSON does not fit, with the reason in error. References are resolved by
 * path through the ReadContext and remapped on copy, and a list hands its elements to another
 * codec.
 */
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/core/FieldCodec.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

// The results carry their own article so that they fit after "got " in the error messages.
// Integers, unsigned numbers and floats share one wording, so ReadInt given 2.5 reports "expected
// a whole number, got a number".
std::string JsonKind(const Json& v) {
    switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value";
    }
}

// Cuts at the last colon: "@Level/Door:Hinge" gives path "Level/Door" and type "Hinge", while
// "@Level/Door" leaves typeName empty. A lone "@" is refused by the length test. On failure path
// and typeName are left as they were.
bool SplitReference(const Json& j, std::string& path, std::string& typeName, std::string& error) {
    if (!j.is_string() || j.get<std::string>().size() < 2 || j.get<std::string>()[0] != '@') {
        error = "expected a reference \"@Path\", got " + (j.is_string() ? "\"" + j.get<std::string>() + "\"" : JsonKind(j));
        return false;
    }
    path = j.get<std::string>().substr(1);
    typeName.clear();
    if (auto colon = path.rfind(':'); colon != std::string::npos) {
        typeName = path.substr(colon + 1);
        path = path.substr(0, colon);
    }
    return true;
}

namespace {

// A JSON number as a float; false when it lies outside the float range (converting it would be
// undefined).
bool JsonToFloat(const Json& j, float& out) {
    // Reading a double first leaves room to compare: 1e39 fits a double but exceeds the largest
    // float, about 3.4e38, and is refused. The isfinite test is needed for NaN, which would pass
    // the comparison.
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return false;
    out = static_cast<float>(d);
    return true;
}

// Codecs of plain values: `ReadFn` parses, JSON's own conversion writes.
template <class V, bool (*ReadFn)(const Json&, V&, std::string&), Json (*WriteFn)(const V&)>
class PlainCodec final : public ValueCodec {
public:
    // A plain value needs no lookup of objects or templates, so the context is dropped. The cast
    // is unchecked: value must be the address of a V.
    bool Read(const Json& j, void* value, ReadContext&, std::string& error) const override {
        return ReadFn(j, *static_cast<V*>(value), error);
    }
    Json Write(const void* value) const override { return WriteFn(*static_cast<const V*>(value)); }
    // Plain values hold no object pointers, so remap has nothing to do and assignment is enough.
    void Copy(const void* from, void* to, const RemapFn&) const override {
        *static_cast<V*>(to) = *static_cast<const V*>(from);
    }
};

bool ReadBool(const Json& j, bool& out, std::string& error) {
    if (!j.is_boolean()) {
        error = "expected true or false, got " + JsonKind(j);
        return false;
    }
    out = j.get<bool>();
    return true;
}
Json WriteBool(const bool& v) { return v; }

bool ReadInt(const Json& j, int32_t& out, std::string& error) {
    if (j.is_number_integer()) {
        // An unsigned JSON number may exceed long long and turn negative in the cast, so it is
        // first capped at 2^40, still far beyond 32 bits: 18446744073709551615 becomes
        // 1099511627776 and fails the range test instead of arriving as -1.
        const auto wide = j.is_number_unsigned()
                                  ? static_cast<long long>(std::min<unsigned long long>(j.get<unsigned long long>(), 1ULL << 40))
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
        // Accepts a float with no fraction, so 3.0 reads as 3 and 3.5 is refused. The magnitude
        // test also turns away infinity, which equals its own floor, and keeps the cast inside the
        // int32_t range.
        if (d == std::floor(d) && std::fabs(d) < 2147483647.0) {
            out = static_cast<int32_t>(d);
            return true;
        }
    }
    error = "expected a whole number, got " + JsonKind(j);
    return false;
}
Json WriteInt(const int32_t& v) { return v; }

bool ReadInt64(const Json& j, int64_t& out, std::string& error) {
    // is_number_integer is true for unsigned numbers as well, so those above 9223372036854775807
    // need the extra test or they would wrap to negative values. Floats are refused here, even
    // 3.0, unlike in ReadInt.
    if (j.is_number_integer() && !(j.is_number_unsigned() && j.get<unsigned long long>() >
                                                                static_cast<unsigned long long>(std::numeric_limits<int64_t>::max()))) {
        out = j.get<int64_t>();
        return true;
    }
    error = "expected a 64-bit whole number, got " + JsonKind(j);
    return false;
}
Json WriteInt64(const int64_t& v) { return v; }

bool ReadFloat(const Json& j, float& out, std::string& error) {
    if (!j.is_number()) {
        error = "expected a number, got " + JsonKind(j);
        return false;
    }
    if (!JsonToFloat(j, out)) {
        error = "number out of range";
        return false;
    }
    return true;
}
// JSON has no number for NaN or infinity, so both are written as null.
Json WriteFloat(const float& v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

bool ReadDouble(const Json& j, double& out, std::string& error) {
    if (!j.is_number()) {
        error = "expected a number, got " + JsonKind(j);
        return false;
    }
    out = j.get<double>();
    return true;
}
Json WriteDouble(const double& v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

bool ReadString(const Json& j, std::string& out, std::string& error) {
    if (!j.is_string()) {
        error = "expected a string, got " + JsonKind(j);
        return false;
    }
    out = j.get<std::string>();
    return true;
}
Json WriteString(const std::string& v) { return v; }

// An array of `minCount` to N numbers.
template <int N>
bool ReadFloats(const Json& j, float* out, int minCount, std::string& error) {
    // Only the first j.size() slots of out are written, so what the caller put in the others
    // survives. A failure part way leaves earlier slots changed, which is why the callers pass a
    // local array and assign the vector afterwards.
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > N) {
        // With minCount 3 and N 4 the text reads "an array of 3 to 4 numbers"; with both at 3 it
        // reads "an array of 3 numbers".
        error = "expected an array of " + std::to_string(minCount == N ? N : minCount) +
                (minCount == N ? "" : " to " + std::to_string(N)) + " numbers, got " + JsonKind(j);
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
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

bool ReadVector2(const Json& j, Vector2& out, std::string& error) {
    float v[2];
    if (!ReadFloats<2>(j, v, 2, error)) return false;
    out = {v[0], v[1]};
    return true;
}
Json WriteVector2(const Vector2& v) { return Json::array({v.x, v.y}); }

bool ReadVector3(const Json& j, Vector3& out, std::string& error) {
    float v[3];
    if (!ReadFloats<3>(j, v, 3, error)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}
Json WriteVector3(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }

bool ReadVector4(const Json& j, Vector4& out, std::string& error) {
    // The fourth number is optional and starts at 1, so [0.2, 0.4, 0.6] gives w = 1.
    float v[4] = {0, 0, 0, 1};
    if (!ReadFloats<4>(j, v, 3, error)) return false;
    out = {v[0], v[1], v[2], v[3]};
    return true;
}
Json WriteVector4(const Vector4& v) { return Json::array({v.x, v.y, v.z, v.w}); }

// Stores a template field as "$Name" and leaves finding that name to the ReadContext. The
// definition is not written, so it has to be found again by name when the text is read.
class SpawnTemplateCodec final : public ValueCodec {
public:
    bool Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const override {
        auto& out = *static_cast<SpawnTemplate*>(value);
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
    Json Write(const void* value) const override {
        const auto& t = *static_cast<const SpawnTemplate*>(value);
        return t ? Json("$" + t.name) : Json(nullptr);
    }
    void Copy(const void* from, void* to, const RemapFn&) const override {
        *static_cast<SpawnTemplate*>(to) = *static_cast<const SpawnTemplate*>(from);
    }
    // Uses the same bool test as Write, so the templates reported as unset are the ones written as
    // null.
    bool IsUnset(const void* value) const override { return !*static_cast<const SpawnTemplate*>(value); }
    bool OwnsAddress(const void*, const void*) const override { return false; }
};

} // namespace

// Defines Get with a function-local static: the codec is built on the first call, which C++ makes
// thread-safe, and later calls return the same object. The reader and writer are template
// arguments, so the codec stores nothing of its own.
#define DT_DEFINE_PLAIN_CODEC(Type, Read, Write)                  \
    const ValueCodec& CodecOf<Type>::Get() {                      \
        static const PlainCodec<Type, Read, Write> codec;         \
        return codec;                                             \
    }

DT_DEFINE_PLAIN_CODEC(bool, ReadBool, WriteBool)
DT_DEFINE_PLAIN_CODEC(int32_t, ReadInt, WriteInt)
DT_DEFINE_PLAIN_CODEC(int64_t, ReadInt64, WriteInt64)
DT_DEFINE_PLAIN_CODEC(float, ReadFloat, WriteFloat)
DT_DEFINE_PLAIN_CODEC(double, ReadDouble, WriteDouble)
DT_DEFINE_PLAIN_CODEC(std::string, ReadString, WriteString)
DT_DEFINE_PLAIN_CODEC(Vector2, ReadVector2, WriteVector2)
DT_DEFINE_PLAIN_CODEC(Vector3, ReadVector3, WriteVector3)
DT_DEFINE_PLAIN_CODEC(Vector4, ReadVector4, WriteVector4)

const ValueCodec& CodecOf<SpawnTemplate>::Get() {
    static const SpawnTemplateCodec codec;
    return codec;
}

// ---------------------------------------------------------------- references

bool RefCodec::Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const {
    // Null is a valid value that clears the reference. The failures below return before the setter
    // is called, so the field keeps what it held.
    if (j.is_null()) {
        a_.set(value, nullptr);
        return true;
    }
    std::string path, typeName;
    if (!SplitReference(j, path, typeName, error)) return false;
    SceneObject* obj = ctx.ResolveObject(path, error);
    if (!obj) return false;
    switch (a_.target) {
    case Target::Object:
        if (!typeName.empty()) {
            error = "a reference to an object takes no component type";
            return false;
        }
        a_.set(value, obj);
        return true;
    case Target::Transform: a_.set(value, &obj->GetTransform()); return true;
    case Target::Component: break;
    }
    // A named component is looked up first and then tested for fit, so a missing component and one
    // of the wrong type give different messages.
    Component* found = nullptr;
    if (!typeName.empty()) {
        Component* c = obj->FindComponent(typeName);
        if (!c) {
            error = "object '" + path + "' has no " + typeName;
            return false;
        }
        if (!a_.accepts(*c)) {
            error = typeName + " does not fit a reference to " + TypeRegistry::NameOf(a_.type);
            return false;
        }
        found = c;
    } else {
        // Without a type name the first fitting component in the object's order is taken.
        // Components being destroyed are passed over, so the reference does not bind to one about
        // to vanish.
        for (const auto& c : obj->Components())
            if (!c->IsBeingDestroyed() && a_.accepts(*c)) {
                found = c.get();
                break;
            }
        if (!found) {
            error = "object '" + path + "' has no " + TypeRegistry::NameOf(a_.type);
            return false;
        }
    }
    a_.set(value, found);
    return true;
}

Json RefCodec::Write(const void* value) const {
    EngineObject* p = a_.get(value);
    if (!p) return nullptr;
    // The static_casts are unchecked and rely on a_.target agreeing with the real type of the
    // pointer.
    switch (a_.target) {
    case Target::Object: return "@" + static_cast<SceneObject*>(p)->Path();
    case Target::Transform: return "@" + static_cast<Component*>(p)->Object().Path();
    case Target::Component: break;
    }
    auto* c = static_cast<Component*>(p);
    // The type name is added even when the object has a single fitting component, so reading it
    // back goes by name and not by component order.
    return "@" + c->Object().Path() + ":" + c->TypeName();
}

void RefCodec::Copy(const void* from, void* to, const RemapFn& remap) const {
    // A null reference stays null without a call to remap. Otherwise the copy holds whatever remap
    // returns, which lets a copied tree point at its own members instead of the original's.
    EngineObject* p = a_.get(from);
    a_.set(to, p ? remap(p) : nullptr);
}

// ---------------------------------------------------------------- enumerations

bool EnumCodec::Read(const Json& j, void* value, ReadContext&, std::string& error) const {
    // The names are looked up by type_ on each read, so an enumeration must be registered before
    // its fields are read.
    const auto* names = EnumRegistry::Find(type_);
    if (!names) {
        error = "enumeration is not registered";
        return false;
    }
    if (j.is_string()) {
        for (const auto& [name, number] : *names)
            if (name == j.get<std::string>()) {
                set_(value, number);
                return true;
            }
        // With Red and Green registered, the message ends in "(one of: Red, Green)".
        std::string known;
        for (const auto& [name, number] : *names) known += (known.empty() ? "" : ", ") + name;
        error = "unknown value \"" + j.get<std::string>() + "\" (one of: " + known + ")";
        return false;
    }
    // A number is accepted only when it is a registered value; others are refused, not stored.
    if (j.is_number_integer()) {
        for (const auto& [name, number] : *names)
            if (number == j.get<long long>()) {
                set_(value, number);
                return true;
            }
        error = "number " + j.dump() + " is not a value of this enumeration";
        return false;
    }
    error = "expected a name or a number, got " + JsonKind(j);
    return false;
}

Json EnumCodec::Write(const void* value) const {
    const int v = get_(value);
    // The bare number is written when the enumeration or this value is not registered. If two
    // names share a number, the first in the table is used.
    if (const auto* names = EnumRegistry::Find(type_))
        for (const auto& [name, number] : *names)
            if (number == v) return name;
    return v;
}

// ---------------------------------------------------------------- assets

bool AssetCodec::Read(const Json& j, void* value, ReadContext&, std::string& error) const {
    // Null drops the asset. A string goes to the loader together with the field and error, so the
    // loader decides what is stored and reported.
    if (j.is_null()) {
        a_.reset(value);
        return true;
    }
    if (!j.is_string()) {
        error = "expected a resource path, got " + JsonKind(j);
        return false;
    }
    return a_.load(j.get<std::string>(), value, error);
}

Json AssetCodec::Write(const void* value) const {
    const std::string* path = a_.path(value);
    return path ? Json(*path) : Json(nullptr);
}

// ---------------------------------------------------------------- arrays

bool VectorCodec::Read(const Json& j, void* value, ReadContext& ctx, std::string& error) const {
    if (!j.is_array()) {
        error = "expected an array, got " + JsonKind(j);
        return false;
    }
    // The list is resized in place before its elements are read, so if element 2 fails, elements 0
    // and 1 are already stored.
    a_.clearAndResize(value, j.size());
    for (size_t i = 0; i < j.size(); ++i) {
        // A separate string lets the index go in front of the element's own message. Nested lists
        // add one prefix per level, as in "element 2: element 0: expected a number, got a string".
        std::string e;
        if (!element_.Read(j[i], a_.at(value, i), ctx, e)) {
            error = "element " + std::to_string(i) + ": " + e;
            return false;
        }
    }
    return true;
}

Json VectorCodec::Write(const void* value) const {
    Json a = Json::array();
    for (size_t i = 0, n = a_.size(value); i < n; ++i) a.push_back(element_.Write(At(value, i)));
    return a;
}

void VectorCodec::Copy(const void* from, void* to, const RemapFn& remap) const {
    // Elements are copied one by one through element_ so that references inside the list pass
    // through remap; copying the list as a whole would keep the source's pointers.
    const size_t n = a_.size(from);
    a_.clearAndResize(to, n);
    for (size_t i = 0; i < n; ++i) element_.Copy(At(from, i), a_.at(to, i), remap);
}

bool VectorCodec::IsUnset(const void* value) const {
    // One unset element makes the whole list unset, while an empty list gives false.
    for (size_t i = 0, n = a_.size(value); i < n; ++i)
        if (element_.IsUnset(At(value, i))) return true;
    return false;
}

bool VectorCodec::OwnsAddress(const void* value, const void* address) const {
    // Asks the elements only; the address of the list itself is not compared.
    for (size_t i = 0, n = a_.size(value); i < n; ++i)
        if (element_.OwnsAddress(At(value, i), address)) return true;
    return false;
}

} // namespace dt
