/*
 * Turns the names in a script into live objects, components and JSON values, and judges those
 * values. ReadTarget picks a reader by the target's kind, and its result goes to Judge, which
 * compares it through SameValue or Distance and words a miss with FormatValue. A missing object,
 * component or field throws ScriptError, whereas a missing store key reads as null. Each read
 * looks its names up afresh, so no reference is kept between steps.
 */
#include "app/Targets.h"
#include "engine/store/SaveStore.h"

#include <cfloat>
#include <cmath>

#include <fmt/format.h>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Text.h"
#include "engine/store/KeyValueStore.h"

namespace dt {

SceneObject& RequireObject(Engine& engine, const std::string& path) {
    SceneObject* obj = engine.Find(path);
    if (!obj) throw ScriptError("no object at '" + path + "'");
    return *obj;
}

Component& RequireComponent(Engine& engine, const MemberPath& m) {
    SceneObject& obj = RequireObject(engine, m.path);
    Component* c = obj.FindComponent(m.component);
    if (!c) throw ScriptError("object '" + m.path + "' has no " + m.component);
    return *c;
}

namespace {

// Returns null for an absent key, which lets a script expect that a key is gone. Strings have
// invalid UTF-8 escaped, because a plain JSON dump throws on it.
Json ReadStore(Engine& engine, const std::string& key) {
    for (const auto& e : SaveStore::Of(engine).Entries())
        if (e.key == key) return e.isInt ? Json(e.intValue) : Json(EscapeInvalidUtf8(e.stringValue));
    return nullptr;
}

Json ReadField(Engine& engine, const MemberPath& m) {
    Component& c = RequireComponent(engine, m);
    // The counterpart of the special case in Run::Set: a behaviour's enabled state is read from
    // the behaviour, not from a field.
    if (m.member == "enabled" && c.IsBehaviour()) return static_cast<Behaviour&>(c).Enabled();
    const FieldInfo* field = c.Type() ? c.Type()->FindField(m.member) : nullptr;
    if (!field) throw ScriptError(c.TypeName() + " on '" + m.path + "' has no field '" + m.member + "'");
    return field->Write(c);
}

Json ToJson(const Vector3& v) { return Json::array({v.x, v.y, v.z}); }

bool IsNumberArray(const Json& v) {
    // An empty array does not count, so two empty arrays have no distance instead of a distance of
    // 0.
    if (!v.is_array() || v.empty()) return false;
    for (const auto& e : v)
        if (!e.is_number()) return false;
    return true;
}

// |a - b| for numbers, the distance for arrays of numbers of one length; nullopt otherwise.
std::optional<double> Distance(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) return std::fabs(a.get<double>() - b.get<double>());
    if (!IsNumberArray(a) || !IsNumberArray(b) || a.size() != b.size()) return std::nullopt;
    double sum = 0;
    // Straight-line distance over all elements: [1, 2, 3] and [1, 2.3, 3.4] differ by 0, 0.3 and
    // 0.4, which makes 0.5.
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = a[i].get<double>() - b[i].get<double>();
        sum += d * d;
    }
    return std::sqrt(sum);
}

// Seven significant digits hide the tail of a float widened to double: 0.10000000149011612 prints
// as 0.1.
std::string FormatNumber(double d) { return fmt::format("{:.7g}", d); }

} // namespace

Json ReadTarget(Engine& engine, const Target& t) {
    switch (t.kind) {
    case Target::Kind::Field: return ReadField(engine, t.field);
    case Target::Kind::Active: return RequireObject(engine, t.argument).ActiveInHierarchy();
    case Target::Kind::Store: return ReadStore(engine, t.argument);
    case Target::Kind::TimeScale: return Time::TimeScale();
    case Target::Kind::Scene: return engine.SceneName();
    case Target::Kind::Log: return Log::Count(t.argument);
    case Target::Kind::Errors: return Log::Count(LogLevel::Error, t.argument);
    case Target::Kind::Played: {
        // Without an audio system the count is 0 and not an error.
        const AudioSystem* audio = engine.FindService<AudioSystem>();
        return audio ? audio->TimesPlayed(t.argument) : 0;
    }
    case Target::Kind::Position: return ToJson(RequireObject(engine, t.argument).GetTransform().Position());
    case Target::Kind::Extension: return (*t.reader)(engine, t.argument);
    }
    return nullptr;
}

bool SameValue(const Json& a, const Json& b) {
    if (a.is_number() && b.is_number()) {
        // Integers are compared as integers, because a double cannot tell 9007199254740993 from
        // 9007199254740992.
        if (a.is_number_integer() && b.is_number_integer()) {
            if (a.is_number_unsigned() && b.is_number_unsigned())
                return a.get<unsigned long long>() == b.get<unsigned long long>();
            if (a.is_number_unsigned() || b.is_number_unsigned()) {
                const Json& u = a.is_number_unsigned() ? a : b;
                const Json& s = a.is_number_unsigned() ? b : a;
                // The sign is tested before the cast: -1 would otherwise turn into
                // 18446744073709551615 and could match that unsigned value.
                return s.get<long long>() >= 0 &&
                       static_cast<unsigned long long>(s.get<long long>()) == u.get<unsigned long long>();
            }
            return a.get<long long>() == b.get<long long>();
        }
        // At least one side is a float here. Values that differ as doubles still match when they
        // round to the same float, as 0.1 and 0.10000000149011612 do. The range test comes first
        // because converting a double beyond float range is undefined; it also turns NaN away.
        const double x = a.get<double>(), y = b.get<double>();
        if (x == y) return true;
        // A float field holds the nearest float to what the script wrote.
        if (std::fabs(x) <= FLT_MAX && std::fabs(y) <= FLT_MAX) return static_cast<float>(x) == static_cast<float>(y);
        return false;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!SameValue(a[i], b[i])) return false;
        return true;
    }
    if (a.is_object() && b.is_object()) {
        // With equal sizes, finding each key of one object in the other proves that the key sets
        // are the same.
        if (a.size() != b.size()) return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto other = b.find(it.key());
            if (other == b.end() || !SameValue(it.value(), *other)) return false;
        }
        return true;
    }
    return a == b;
}

std::string FormatValue(const Json& v) {
    if (v.is_number_float()) return FormatNumber(v.get<double>());
    if (v.is_array()) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + FormatValue(v[i]);
        return s + "]";
    }
    if (v.is_object()) {
        std::string s = "{";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            s += (first ? "" : ", ") + Json(it.key()).dump() + ": " + FormatValue(it.value());
            first = false;
        }
        return s + "}";
    }
    // Invalid UTF-8 is replaced here, so building a message does not throw on it.
    return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// All the conditions given must hold, and a miss lists every one of them, including those that
// were met: 3 against atLeast 5 and atMost 10 gives "is 3, wanted at least 5 and at most 10".
std::optional<std::string> Judge(const Json& actual, const Expectation& e) {
    std::vector<std::string> wanted;
    bool held = true;
    std::string note;
    if (e.equals) {
        wanted.push_back(FormatValue(*e.equals));
        held = held && SameValue(actual, *e.equals);
    }
    if (e.near) {
        wanted.push_back("near " + FormatValue(*e.near) + " (within " + FormatNumber(e.tolerance) + ")");
        const auto d = Distance(actual, *e.near);
        // Values with no distance between them, such as a string and a number, fail without an
        // "off by" note. The negated comparison also makes a NaN distance fail.
        if (!d || !(*d <= e.tolerance)) held = false;
        if (d && !(*d <= e.tolerance)) note = "; off by " + FormatNumber(*d);
    }
    if (e.atLeast) {
        wanted.push_back("at least " + FormatNumber(*e.atLeast));
        held = held && actual.is_number() && actual.get<double>() >= *e.atLeast;
    }
    if (e.atMost) {
        wanted.push_back("at most " + FormatNumber(*e.atMost));
        held = held && actual.is_number() && actual.get<double>() <= *e.atMost;
    }
    if (held) return std::nullopt;
    std::string w;
    for (size_t i = 0; i < wanted.size(); ++i) w += (i ? " and " : "") + wanted[i];
    return "is " + FormatValue(actual) + ", wanted " + w + note;
}

} // namespace dt
