#pragma once
// Where the game's data lives: assets/ (scenes/, templates/, Resources/, config/). The root is the
// source tree's assets folder unless DRIVETOWN_ASSETS or --assets names another.
#include <optional>
#include <string>

namespace dt {

class Assets {
public:
    static const std::string& Root();
    static void SetRoot(std::string root);
    // Joins a relative path below a folder of the root, refusing absolute paths and "..", so
    // that designer strings never reach outside the asset tree. nullopt when refused.
    static std::optional<std::string> Resolve(const std::string& folder, const std::string& relative);
    // True when `name` is a plain name: letters, digits, '_', '-', '.', ' ' (no separators).
    static bool IsPlainName(const std::string& name);
};

} // namespace dt
