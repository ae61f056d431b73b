#pragma once
// Reading JSON that comes from outside (scenes, templates, scripts, configs) with bounds: only
// regular files, at most kMaxFileBytes, names within the file system's limits, nesting at most
// kMaxDepth deep. Nothing throws: every problem is one message, with the line and column where
// the text is at fault.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace dt {

// Escapes a key for a JSON pointer ("~" -> "~0", "/" -> "~1").
std::string EscapePointer(const std::string& key);

class JsonFile {
public:
    static constexpr size_t kMaxFileBytes = 64u << 20;   // far above any scene we ship (the city is 0.5 MB)
    static constexpr int kMaxDepth = 256;                 // arrays and objects inside one another

    // The file's text; nullopt with `error` set ("not a regular file", "larger than ...",
    // "the name is longer than the file system allows", or why it cannot be read).
    static std::optional<std::string> ReadText(const std::string& path, std::string& error);
    // Parses `text`; nullopt with `error` set ("line 3, column 7: ...").
    static std::optional<nlohmann::json> Parse(std::string_view text, std::string& error);
    // ReadText then Parse.
    static std::optional<nlohmann::json> Read(const std::string& path, std::string& error);

    // Whether `path` names a regular file (never throws: a name too long is simply not one).
    static bool IsRegularFile(const std::string& path);
    // Whether `path` fits the file system's limits on a name (255 bytes) and a path (4095).
    static bool NameFits(std::string_view path);

    // "line L, column C" of the value at `pointer` ("/simulator/viewer") in `text`, or "" when
    // the text has no such value.
    static std::string Where(std::string_view text, const std::string& pointer);
};

} // namespace dt
