#pragma once
// The engine's log: plain text lines with a level, kept in memory (for tests, dumps and the
// runner's "log:" expectations) and echoed to stderr unless echo is switched off.
//
// Repeats collapse: a line equal to one written less than a second of real time before (same
// level and text) is counted instead of written, and once a second one summary line
// "<text> … repeated N times" stands for the repeats of that second. A fault in per-frame work
// so gives one full line and then one line a second, not one a frame. Counts include the
// repeats that a summary stands for.
#include <string>
#include <string_view>
#include <vector>

namespace dt {

enum class LogLevel { Error, Warning, Info };

struct LogLine {
    LogLevel level;
    std::string text;
    int repeats = 0;   // a summary line: the number of repeats it stands for
};

class Log {
public:
    static void Error(std::string text);
    static void Warning(std::string text);
    static void Info(std::string text);
    static void Write(LogLevel level, std::string text);

    static const std::vector<LogLine>& Lines();
    // Number of lines written that contain `text` (any level, or one level), each repeat that a
    // summary stands for or that is still being counted included.
    static int Count(std::string_view text);
    static int Count(LogLevel level, std::string_view text = {});
    // Writes the summary lines of repeats whose second is over (the engine calls it every
    // frame), or of every repeat counted so far (`all`: at the end of a run).
    static void FlushRepeats(bool all = false);
    static void Clear();
    static void SetEcho(bool echo);
    static const char* LevelName(LogLevel level);
};

} // namespace dt
