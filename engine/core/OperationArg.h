#pragma once
// The one argument that a bound operation may take: a number, a flag or a text. A button binding
// carries it from the scene ("argument") or from its widget (a slider's value, a toggle's state).
#include <string>

namespace dt {

struct OperationArg {
    enum class Kind { None, Number, Flag, Text };
    Kind kind = Kind::None;
    float number = 0.0f;
    bool flag = false;
    std::string text;

    static OperationArg Number(float v) { return {Kind::Number, v, false, {}}; }
    static OperationArg Flag(bool v) { return {Kind::Flag, 0.0f, v, {}}; }
    static OperationArg Text(std::string v) { return {Kind::Text, 0.0f, false, std::move(v)}; }
    // "a number", "a flag", "a text", "nothing": for error lines.
    static const char* KindName(Kind kind);
};

} // namespace dt
