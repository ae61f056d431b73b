#include "engine/core/Log.h"

#include "engine/core/Text.h"

#include <cstdio>
#include <mutex>

namespace dt {
namespace {
struct LogState {
    std::mutex mutex;
    std::vector<LogLine> lines;
    bool echo = true;
};
LogState& State() {
    static LogState state;
    return state;
}
} // namespace

void Log::Error(std::string text) { Write(LogLevel::Error, std::move(text)); }
void Log::Warning(std::string text) { Write(LogLevel::Warning, std::move(text)); }
void Log::Info(std::string text) { Write(LogLevel::Info, std::move(text)); }

void Log::Write(LogLevel level, std::string text) {
    // One line per entry whatever the text quotes: control characters are escaped.
    text = Printable(text);
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.echo) std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
    s.lines.push_back({level, std::move(text)});
}

const std::vector<LogLine>& Log::Lines() { return State().lines; }

int Log::Count(std::string_view text) {
    int n = 0;
    for (const auto& line : State().lines)
        if (line.text.find(text) != std::string::npos) ++n;
    return n;
}

int Log::Count(LogLevel level, std::string_view text) {
    int n = 0;
    for (const auto& line : State().lines)
        if (line.level == level && line.text.find(text) != std::string::npos) ++n;
    return n;
}

void Log::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
}

void Log::SetEcho(bool echo) { State().echo = echo; }

const char* Log::LevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Error: return "error";
    case LogLevel::Warning: return "warning";
    case LogLevel::Info: return "info";
    }
    return "info";
}

} // namespace dt
