#pragma once
// Reading what a script names (objects, components, expectation targets) and judging expectations.
#include <optional>
#include <string>

#include "app/Script.h"

namespace dt {

class Engine;
class SceneObject;
class Component;

// The object at `path`; throws ScriptError when no object has that path.
SceneObject& RequireObject(Engine& engine, const std::string& path);
// The component of `m.component` type on the object at `m.path`; throws ScriptError.
Component& RequireComponent(Engine& engine, const MemberPath& m);

// The current value of a target as JSON (numbers, strings, booleans, arrays, null).
Json ReadTarget(Engine& engine, const Target& target);

// nullopt when the expectation holds, else what went wrong: "is 3, wanted at least 5".
std::optional<std::string> Judge(const Json& actual, const Expectation& e);

// Equality of script values: numbers compare as numbers at the precision of a float field
// (1 equals 1.0, 0.1 equals the float 0.1), arrays and objects element by element.
bool SameValue(const Json& a, const Json& b);

// A value for messages: JSON with floats shortened to 7 significant digits.
std::string FormatValue(const Json& v);

} // namespace dt
