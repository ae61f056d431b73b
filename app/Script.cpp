/*
 * Turns a JSON script into a list of checked steps without running any of them. LoadScript reads
 * the text and hands it to ParseScript, which sends each element through ParseStep; that picks the
 * kind, refuses stray keys and leaves the values to ParseBuiltin. The helpers report problems by
 * throwing through Fail, and ParseScript adds the step's number on the way out. Component, field
 * and operation names are checked against the type registry, so types must be registered before a
 * script is parsed.
 */
#include "app/Script.h"

#include "app/RunLimits.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/JsonFile.h"
#include "engine/core/TypeRegistry.h"

#include <fmt/format.h>

namespace dt {
namespace {

struct StepSpec {
    StepKind kind;
    std::set<std::string> options;   // keys allowed besides the kind key
};

// The one list of built-in kinds, used for recognising steps, checking their keys and writing
// messages. A new option has to be added both here and in ParseBuiltin, or ParseStep refuses it as
// unknown.
const std::map<std::string, StepSpec>& BuiltinSteps() {
    static const std::map<std::string, StepSpec> steps = {
        {"frames", {StepKind::Frames, {}}},
        {"seconds", {StepKind::Seconds, {}}},
        {"click", {StepKind::Click, {}}},
        {"call", {StepKind::Call, {"value"}}},
        {"set", {StepKind::Set, {"value"}}},
        {"input", {StepKind::Input, {}}},
        {"move", {StepKind::Move, {"position", "rotation"}}},
        {"activate", {StepKind::Activate, {"value"}}},
        {"store", {StepKind::Store, {"value"}}},
        {"expect", {StepKind::Expect, {"equals", "near", "tolerance", "atLeast", "atMost"}}},
    };
    return steps;
}

std::string Join(const std::vector<std::string>& items) {
    std::string s;
    for (const auto& i : items) s += (s.empty() ? "" : ", ") + i;
    return s;
}

std::string AllStepKeys() {
    std::vector<std::string> keys;
    for (const auto& [key, shape] : BuiltinSteps()) keys.push_back(key);
    // An extension key that matches a built-in one is left out so that it is not listed twice;
    // ParseStep also lets the built-in win.
    for (const auto& key : RunnerExtensions::StepKeys())
        if (!BuiltinSteps().count(key)) keys.push_back(key);
    std::sort(keys.begin(), keys.end());
    return Join(keys);
}

// Being noreturn lets functions such as RequireWhole end in a call to it without a return value.
[[noreturn]] void Fail(const std::string& message) { throw ScriptError(message); }

std::string RequireString(const Json& j, const std::string& what) {
    if (!j.is_string() || j.get<std::string>().empty())
        Fail(what + " must be a non-empty string, got " + JsonKind(j));
    return j.get<std::string>();
}

double RequireNumber(const Json& j, const std::string& what) {
    // JSON true and false do not count as numbers here.
    if (!j.is_number()) Fail(what + " must be a number, got " + JsonKind(j));
    return j.get<double>();
}

// A whole number in [lo, hi] (also written as 30.0).
long long RequireWhole(const Json& j, const std::string& what, long long lo, long long hi) {
    const std::string range = "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    // The parser stores whole numbers without a minus sign as unsigned, and is_number_integer() is
    // true for those too, so this case must come first. The comparison precedes the cast because a
    // value above the signed range would turn negative. Testing hi alone is enough while lo is
    // zero or less, as it is for both callers.
    if (j.is_number_unsigned()) {
        if (j.get<unsigned long long>() > static_cast<unsigned long long>(hi)) Fail(what + " must be " + range);
        return static_cast<long long>(j.get<unsigned long long>());
    }
    if (j.is_number_integer()) {
        const long long v = j.get<long long>();
        if (v < lo || v > hi) Fail(what + " must be " + range);
        return v;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // 30.0 is taken as 30, while 30.5 falls through to the failure below. The range is tested
        // on the double because converting one that does not fit is undefined.
        if (d == std::floor(d) && d >= static_cast<double>(lo) && d <= static_cast<double>(hi))
            return static_cast<long long>(d);
    }
    Fail(what + " must be " + range + ", got " + (j.is_number() ? j.dump() : JsonKind(j)));
}

// Doubles beyond the float range have no float value: clamp before converting.
float ToFloat(const Json& j) {
    // The caller must already know that j is a number. As an example, 1e300 becomes the largest
    // float, about 3.4e38.
    return static_cast<float>(std::clamp(j.get<double>(), -static_cast<double>(std::numeric_limits<float>::max()),
                                         static_cast<double>(std::numeric_limits<float>::max())));
}

// Every number of a value that goes into a field must fit a float field.
void RequireFloatRange(const Json& j, const std::string& what) {
    // Whole numbers need no test: even the largest 64-bit one, about 1.8e19, is far below the
    // float limit.
    if (j.is_number_float() && std::fabs(j.get<double>()) > std::numeric_limits<float>::max())
        Fail(what + ": the number " + j.dump() + " is too large for a field");
    // Goes into nested values, so {"a": [1, 1e39]} is refused for its inner number.
    if (j.is_array() || j.is_object())
        for (const auto& e : j) RequireFloatRange(e, what);
}

// Numbers too large for a float are clamped by ToFloat here, whereas "set" refuses them through
// RequireFloatRange.
Vector3 RequireVector3(const Json& j, const std::string& what) {
    if (!j.is_array() || j.size() != 3 || !std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); }))
        Fail(what + " must be an array of 3 numbers [x, y, z], got " + j.dump());
    return {ToFloat(j[0]), ToFloat(j[1]), ToFloat(j[2])};
}

const TypeInfo& RequireType(const std::string& name) {
    const TypeInfo* t = TypeRegistry::Find(name);
    if (!t) Fail("no component type '" + name + "'");
    return *t;
}

// Splits at the last colon and then at the first dot after it, so the object path may itself
// contain colons and dots. "UI/A.b:Door.open" gives "UI/A.b", "Door" and "open". A second dot
// after the component stays in the member. An empty part in any of the three places is refused,
// and memberWord serves the message alone.
MemberPath ParseMemberPath(const std::string& text, const char* memberWord) {
    MemberPath m;
    const size_t colon = text.rfind(':');
    const size_t dot = colon == std::string::npos ? std::string::npos : text.find('.', colon);
    if (colon == std::string::npos || dot == std::string::npos || colon == 0 || dot == colon + 1 ||
        dot + 1 == text.size())
        Fail("\"" + text + "\" is not \"Path:Component." + memberWord + "\"");
    m.path = text.substr(0, colon);
    m.component = text.substr(colon + 1, dot - colon - 1);
    m.member = text.substr(dot + 1);
    return m;
}

// Checks the component type and the field name. Whether the object path exists is not checked
// here, since parsing has no scene to look in.
MemberPath ParseFieldPath(const std::string& text) {
    MemberPath m = ParseMemberPath(text, "field");
    const TypeInfo& type = RequireType(m.component);
    // "enabled" is every behaviour's own flag.
    if (m.member == "enabled" && type.IsBehaviour()) return m;
    if (!type.FindField(m.member)) {
        std::vector<std::string> names;
        for (const FieldInfo* f : type.Fields()) names.push_back(f->Name());
        Fail(m.component + " has no field '" + m.member + "'" +
             (names.empty() ? std::string(" (it has no fields)") : " (fields: " + Join(names) + ")"));
    }
    return m;
}

// Walks up the base types, so an inherited operation or routine counts as the component's own.
bool HasOperation(const TypeInfo& type, const std::string& name) {
    for (const TypeInfo* t = &type; t; t = t->Base())
        if (t->FindOperation(name) || t->FindRoutine(name)) return true;
    return false;
}

MemberPath ParseOperationPath(const std::string& text) {
    MemberPath m = ParseMemberPath(text, "Operation");
    const TypeInfo& type = RequireType(m.component);
    if (!HasOperation(type, m.member)) {
        std::vector<std::string> names;
        for (const TypeInfo* t = &type; t; t = t->Base())
            for (const auto& n : t->OperationNames()) names.push_back(n);
        Fail(m.component + " has no operation '" + m.member + "'" +
             (names.empty() ? std::string(" (it has none)") : " (operations: " + Join(names) + ")"));
    }
    return m;
}

// The order of the tests matters: fixed words, then built-in prefixes, then extension targets, and
// last a field path. "active:Path" also contains a colon and would otherwise be taken for a
// malformed field path. It follows that text starting with "store:" is read as a store key even if
// an object has that name.
Target ParseTarget(const Json& j) {
    Target t;
    t.text = RequireString(j, "the target");
    if (t.text == "timeScale") {
        t.kind = Target::Kind::TimeScale;
        return t;
    }
    if (t.text == "scene") {
        t.kind = Target::Kind::Scene;
        return t;
    }
    static const std::vector<std::pair<std::string, Target::Kind>> prefixes = {
        {"active:", Target::Kind::Active}, {"store:", Target::Kind::Store},   {"log:", Target::Kind::Log},
        {"errors:", Target::Kind::Errors}, {"played:", Target::Kind::Played}, {"position:", Target::Kind::Position},
    };
    for (const auto& [prefix, kind] : prefixes)
        if (t.text.compare(0, prefix.size(), prefix) == 0) {
            t.kind = kind;
            t.argument = t.text.substr(prefix.size());
            // "log:" and "errors:" may stand without text; the other prefixes need a name after
            // them.
            if (t.argument.empty() && kind != Target::Kind::Log && kind != Target::Kind::Errors)
                Fail("\"" + t.text + "\" needs a name after '" + prefix + "'");
            return t;
        }
    if (const RunnerTargetReader* reader = RunnerExtensions::FindTarget(t.text, t.argument)) {
        t.kind = Target::Kind::Extension;
        t.reader = reader;
        return t;
    }
    // Text without a colon cannot be a field path, so the message lists the possible targets. With
    // a colon, ParseFieldPath gives a more exact complaint.
    if (t.text.find(':') == std::string::npos) {
        std::string known = "Path:Component.field, active:Path, store:KEY, timeScale, scene, log:TEXT, errors:TEXT, played:CLIP, "
                            "position:Path";
        for (const auto& p : RunnerExtensions::TargetPrefixes()) known += ", " + p + "...";
        Fail("unknown target \"" + t.text + "\" (targets: " + known + ")");
    }
    t.kind = Target::Kind::Field;
    t.field = ParseFieldPath(t.text);
    return t;
}

// "equals" and "near" exclude each other, but "atLeast" and "atMost" can be combined with either,
// or used together to form a range.
void ParseExpectation(const Json& j, Expectation& e) {
    e.target = ParseTarget(j["expect"]);
    const bool hasEquals = j.contains("equals"), hasNear = j.contains("near");
    if (!hasEquals && !hasNear && !j.contains("atLeast") && !j.contains("atMost"))
        Fail("an expectation needs \"equals\", \"near\", \"atLeast\" or \"atMost\"");
    if (hasEquals && hasNear) Fail("give \"equals\" or \"near\", not both");
    // Presence was tested with contains(), so an explicit null is kept as a value to compare with
    // and differs from a missing "equals".
    if (hasEquals) e.equals = j["equals"];
    if (hasNear) {
        const Json& n = j["near"];
        const bool numbers = n.is_number() || (n.is_array() && !n.empty() &&
                                               std::all_of(n.begin(), n.end(), [](const Json& x) { return x.is_number(); }));
        if (!numbers) Fail("\"near\" takes a number or an array of numbers, got " + n.dump());
        if (!j.contains("tolerance")) Fail("\"near\" needs a \"tolerance\"");
        e.near = n;
        e.tolerance = RequireNumber(j["tolerance"], "\"tolerance\"");
        if (e.tolerance < 0) Fail("\"tolerance\" must not be negative");
    } else if (j.contains("tolerance")) {
        // A tolerance without "near" would have no effect, so it is refused rather than ignored.
        Fail("\"tolerance\" goes with \"near\"");
    }
    if (j.contains("atLeast")) e.atLeast = RequireNumber(j["atLeast"], "\"atLeast\"");
    if (j.contains("atMost")) e.atMost = RequireNumber(j["atMost"], "\"atMost\"");
}

// Expects s.key and s.kind to be set and the step's keys to have been checked by ParseStep. Each
// case fills just the fields of Step that its kind uses.
void ParseBuiltin(Step& s, const Json& j) {
    const Json& v = j[s.key];
    switch (s.kind) {
    case StepKind::Frames:
        // The upper limit of ten million fits in an int, so the cast loses nothing.
        s.frames = static_cast<int>(RequireWhole(v, "\"frames\"", 0, kMaxRunFrames));
        break;
    case StepKind::Seconds:
        s.seconds = RequireNumber(v, "\"seconds\"");
        if (s.seconds < 0) Fail("\"seconds\" must not be negative");
        // The limit applies to each step by itself; the sum over a script is not checked here.
        if (s.seconds > kMaxRunSeconds) Fail(fmt::format("\"seconds\" is at most {} (two days)", kMaxRunSeconds));
        break;
    case StepKind::Click: s.path = RequireString(v, "the path"); break;
    case StepKind::Call:
        s.member = ParseOperationPath(RequireString(v, "\"call\""));
        // The argument is optional; without it s.value stays null.
        if (j.contains("value")) {
            if (!j["value"].is_number() && !j["value"].is_boolean() && !j["value"].is_string())
                Fail("\"call\"'s \"value\" is the operation's argument: a number, true or false, or a text");
            s.value = j["value"];
        }
        break;
    case StepKind::Set:
        s.member = ParseFieldPath(RequireString(v, "\"set\""));
        if (!j.contains("value")) Fail("\"set\" needs a \"value\"");
        s.value = j["value"];
        // Checked while parsing, so an oversized number is reported with its step before the run
        // begins.
        RequireFloatRange(s.value, "\"value\"");
        break;
    case StepKind::Input: {
        if (!v.is_object()) Fail("\"input\" takes an object such as {\"throttle\": 1, \"steer\": -0.5}");
        const auto& axes = ScriptAxes();
        const auto& buttons = ScriptButtons();
        // The JSON library keeps object keys sorted, so inputs are collected in alphabetical order
        // and not as written.
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (std::find(axes.begin(), axes.end(), it.key()) != axes.end()) {
                RequireNumber(it.value(), "axis '" + it.key() + "'");
                // The value is limited to what a float can hold, but not to a range such as -1 to
                // 1.
                s.axes.emplace_back(it.key(), ToFloat(it.value()));
            } else if (std::find(buttons.begin(), buttons.end(), it.key()) != buttons.end()) {
                if (!it.value().is_boolean()) Fail("button '" + it.key() + "' takes true or false");
                s.buttons.emplace_back(it.key(), it.value().get<bool>());
            } else {
                Fail("unknown input '" + it.key() + "' (axes: " + Join(axes) + "; buttons: " + Join(buttons) + ")");
            }
        }
        break;
    }
    case StepKind::Move:
        s.path = RequireString(v, "the path");
        if (j.contains("position")) s.position = RequireVector3(j["position"], "\"position\"");
        if (j.contains("rotation")) s.rotation = RequireVector3(j["rotation"], "\"rotation\"");
        if (!s.position && !s.rotation) Fail("\"move\" needs a \"position\", a \"rotation\" or both");
        break;
    case StepKind::Activate:
        s.path = RequireString(v, "the path");
        if (!j.contains("value") || !j["value"].is_boolean()) Fail("\"activate\" needs \"value\": true or false");
        s.value = j["value"];
        break;
    case StepKind::Store:
        s.path = RequireString(v, "the key");
        if (!j.contains("value")) Fail("\"store\" needs a \"value\" (a whole number, a string, or null to delete)");
        s.value = j["value"];
        // Strings and null pass unchanged. Anything else must be a whole number that fits 32 bits:
        // 5.0 is stored as 5, while 2.5, true and 3000000000 are refused.
        if (!s.value.is_string() && !s.value.is_null())
            s.value = RequireWhole(s.value, "the stored value", std::numeric_limits<int32_t>::min(),
                                   std::numeric_limits<int32_t>::max());
        break;
    case StepKind::Expect: ParseExpectation(j, s.expect); break;
    // ParseStep returns before calling this function for an extension step; the case keeps the
    // switch complete.
    case StepKind::Extension: break;
    }
}

Step ParseStep(const Json& j) {
    if (!j.is_object()) Fail("a step is an object such as {\"frames\": 30}, got " + JsonKind(j));
    // Every key that names a step is collected, so that {"frames": 30, "click": "A"} is refused
    // instead of one of the two being dropped.
    std::vector<std::string> kinds;
    for (auto it = j.begin(); it != j.end(); ++it)
        if (BuiltinSteps().count(it.key()) || RunnerExtensions::FindStep(it.key())) kinds.push_back(it.key());
    if (kinds.empty())
        Fail((j.empty() ? std::string("an empty step") : "unknown step \"" + j.begin().key() + "\"") +
             " (steps: " + AllStepKeys() + ")");
    if (kinds.size() > 1) Fail("one step to an object, found \"" + kinds[0] + "\" and \"" + kinds[1] + "\"");
    Step s;
    s.key = kinds[0];
    s.json = j;
    auto builtin = BuiltinSteps().find(s.key);
    if (builtin == BuiltinSteps().end()) {
        // Extension steps leave here with their handler and the whole JSON. Their other keys and
        // values are not checked in this file's parsing.
        s.kind = StepKind::Extension;
        s.handler = RunnerExtensions::FindStep(s.key);
        return s;
    }
    s.kind = builtin->second.kind;
    // Catches a misspelt option by name: "tolerence" in an "expect" step is reported as unknown,
    // along with the options that the step takes.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != s.key && !builtin->second.options.count(it.key()))
            Fail("unknown key \"" + it.key() + "\"" +
                 (builtin->second.options.empty()
                      ? std::string()
                      : " (\"" + s.key + "\" takes: " +
                            Join(std::vector<std::string>(builtin->second.options.begin(), builtin->second.options.end())) +
                            ")"));
    ParseBuiltin(s, j);
    return s;
}

} // namespace

const std::vector<std::string>& ScriptAxes() {
    static const std::vector<std::string> axes = {"steer", "throttle", "brake", "handbrake", "tiltX", "tiltY"};
    return axes;
}

const std::vector<std::string>& ScriptButtons() {
    static const std::vector<std::string> buttons = {"camera", "reset", "back", "pause", "ignition", "focus"};
    return buttons;
}

std::vector<Step> ParseScript(const Json& doc) {
    if (!doc.is_array()) throw ScriptError("a script is a JSON array of steps, got " + JsonKind(doc));
    std::vector<Step> steps;
    for (size_t i = 0; i < doc.size(); ++i) {
        // The first bad step ends the parse, so a caller gets either the complete list or an
        // exception.
        try {
            steps.push_back(ParseStep(doc[i]));
        } catch (const ScriptError& e) {
            std::string kind;
            // Looks the kind up again, because the step that failed was not returned. The
            // is_object() test guards key(), which throws for other JSON values; for these the
            // message has the number alone.
            for (auto it = doc[i].begin(); doc[i].is_object() && it != doc[i].end(); ++it)
                if (BuiltinSteps().count(it.key()) || RunnerExtensions::FindStep(it.key())) {
                    kind = " (" + it.key() + ")";
                    break;
                }
            throw ScriptError("step " + std::to_string(i + 1) + kind + ": " + e.what());
        }
    }
    return steps;
}

// Failures to read, to parse and to check all surface as ScriptError, so a caller needs one
// handler. Only problems inside a step carry a step number.
std::vector<Step> LoadScript(const std::string& path) {
    std::string error;
    auto text = JsonFile::ReadText(path, error);
    if (!text) throw ScriptError(error);
    auto doc = JsonFile::Parse(*text, error);
    if (!doc) throw ScriptError("not valid JSON: " + error);
    return ParseScript(*doc);
}

} // namespace dt
