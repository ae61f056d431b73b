#pragma once
// A sim script: a JSON array of steps (docs/sim.md), checked as a whole before the run starts so
// that a typo stops the run before anything happens.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/scene/RunnerExtensions.h"

namespace dt {

using Json = nlohmann::json;

// "Path:Component.member": an object path, a registered component type, a field or operation.
struct MemberPath {
    std::string path;
    std::string component;
    std::string member;
    std::string ToString() const { return path + ":" + component + "." + member; }
};

struct Target {
    enum class Kind { Field, Active, Store, TimeScale, Scene, Log, Errors, Played, Position, Extension };
    Kind kind = Kind::Field;
    std::string text;       // as written
    std::string argument;   // what follows the prefix (path, key, text, clip name)
    MemberPath field;       // Kind::Field
    const RunnerTargetReader* reader = nullptr;   // Kind::Extension
};

struct Expectation {
    Target target;
    std::optional<Json> equals;
    std::optional<Json> near;   // a number or an array of numbers
    double tolerance = 0.0;
    std::optional<double> atLeast;
    std::optional<double> atMost;
};

enum class StepKind { Frames, Seconds, Click, Call, Set, Input, Move, Activate, Store, Expect, Extension };

struct Step {
    StepKind kind = StepKind::Frames;
    std::string key;   // the kind key as written ("frames", "ad", ...)
    Json json;         // the whole step
    int frames = 0;
    double seconds = 0.0;
    std::string path;       // click, move, activate; the key of store
    MemberPath member;      // call, set
    Json value;             // set, activate, store
    std::optional<Vector3> position, rotation;
    std::vector<std::pair<std::string, float>> axes;
    std::vector<std::pair<std::string, bool>> buttons;
    Expectation expect;
    const RunnerStepHandler* handler = nullptr;   // Extension
};

// Throws ScriptError with "step N (kind): problem" (steps count from 1).
std::vector<Step> ParseScript(const Json& doc);
// Reads and parses a script file; throws ScriptError.
std::vector<Step> LoadScript(const std::string& path);

// Input names a script may hold.
const std::vector<std::string>& ScriptAxes();
const std::vector<std::string>& ScriptButtons();

} // namespace dt
