#pragma once
// The one place where a fault in a callback becomes a log line. Every engine callback, routine
// resume, delayed call, notification handler and button call ends up here through Engine::Guard.
#include <exception>
#include <string_view>

namespace dt {

class Component;

// Logs `error` (thrown by `operation` of `component`, which may be null) as one error line
// "<Class>.<operation> on '<object path>': <what>". An empty reference is named by the designer
// field that holds it, on this component or on any other live one.
void ReportFault(const Component* component, std::string_view operation, std::exception_ptr error);

} // namespace dt
