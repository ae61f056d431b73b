#pragma once
// The engine's log: plain text lines with a level, kept in memory (for tests, dumps and the
// runner's "log:" expectations) and echoed to stderr unless echo is switched off.
#include <string>
#include <string_view>
#include <vector>

namespace dt {

enum class LogLevel { Error, Warning, Info };

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void Error(std::string text);
    static void Warning(std::string text);
    static void Info(std::string text);
    static void Write(LogLevel level, std::string text);

    static const std::vector<LogLine>& Lines();
    // Number of lines that contain `text` (any level, or one level).
    static int Count(std::string_view text);
    static int Count(LogLevel level, std::string_view text = {});
    static void Clear();
    static void SetEcho(bool echo);
    static const char* LevelName(LogLevel level);
};

} // namespace dt
