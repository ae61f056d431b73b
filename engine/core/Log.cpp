#include "engine/core/Log.h"

#include "engine/core/Text.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/core/SafeMath.h"
#include "engine/core/Time.h"

namespace dt {
namespace {
constexpr double kRepeatWindow = 1.0;   // seconds of real time

struct Repeat {
    double since;       // when the current second of counting began
    int suppressed = 0;   // repeats counted in it, not written
};

struct LogState {
    std::mutex mutex;
    std::vector<LogLine> lines;
    std::map<std::pair<LogLevel, std::string>, Repeat> repeats;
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

namespace {

void Append(LogState& s, LogLevel level, std::string text, int repeats = 0) {
    if (s.echo) std::fprintf(stderr, "[%s] %s\n", Log::LevelName(level), text.c_str());
    s.lines.push_back({level, std::move(text), repeats});
}

void Summarise(LogState& s, const std::pair<LogLevel, std::string>& key, Repeat& r) {
    Append(s, key.first, fmt::format("{} \u2026 repeated {} times", key.second, r.suppressed), r.suppressed);
    r.suppressed = 0;
}

// Whether the second that began at `since` is over (a clock that went back, as when a new engine
// starts, counts as over).
bool Over(double since, double now) { return now < since || now - since >= kRepeatWindow; }

} // namespace

void Log::Write(LogLevel level, std::string text) {
    // One line per entry whatever the text quotes: control characters are escaped.
    text = Printable(text);
    const double now = Time::RealTimeExact();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto key = std::make_pair(level, std::move(text));
    auto it = s.repeats.find(key);
    if (it == s.repeats.end()) {
        Append(s, level, key.second);
        s.repeats.emplace(std::move(key), Repeat{now});
        return;
    }
    Repeat& r = it->second;
    if (Over(r.since, now)) {
        const bool repeated = r.suppressed > 0;
        if (repeated) Summarise(s, it->first, r);
        else Append(s, level, it->first.second);   // quiet for a second: written in full again
        r.since = now;
        if (!repeated) return;
    }
    r.suppressed = SaturatingAdd(r.suppressed, 1);   // this one goes into the next summary
}

void Log::FlushRepeats(bool all) {
    const double now = Time::RealTimeExact();
    auto& s = State();
    std::lock_guard lock(s.mutex);
    for (auto it = s.repeats.begin(); it != s.repeats.end();) {
        Repeat& r = it->second;
        if (!all && !Over(r.since, now)) {
            ++it;
            continue;
        }
        if (r.suppressed == 0) {
            it = s.repeats.erase(it);
            continue;
        }
        Summarise(s, it->first, r);
        r.since = now;
        ++it;
    }
}

const std::vector<LogLine>& Log::Lines() { return State().lines; }

namespace {

int CountMatching(const std::optional<LogLevel>& level, std::string_view text) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int n = 0;
    for (const auto& line : s.lines)
        if ((!level || line.level == *level) && line.repeats == 0 && line.text.find(text) != std::string::npos)
            n = SaturatingAdd(n, 1);
    // Summary lines count as the repeats they stand for, by the text they repeat.
    for (const auto& line : s.lines)
        if ((!level || line.level == *level) && line.repeats > 0 &&
            std::string_view(line.text).substr(0, line.text.rfind(" \u2026 repeated ")).find(text) != std::string::npos)
            n = SaturatingAdd(n, line.repeats);
    for (const auto& [key, r] : s.repeats)
        if ((!level || key.first == *level) && key.second.find(text) != std::string::npos)
            n = SaturatingAdd(n, r.suppressed);
    return n;
}

} // namespace

int Log::Count(std::string_view text) { return CountMatching(std::nullopt, text); }
int Log::Count(LogLevel level, std::string_view text) { return CountMatching(level, text); }

void Log::Clear() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.lines.clear();
    s.repeats.clear();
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
