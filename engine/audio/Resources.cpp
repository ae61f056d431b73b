/*
 * Lists a resource folder as extensionless paths; the set sorts them and merges pickup.wav and
 * pickup.ogg into one entry.
 */
#include "engine/audio/Resources.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/core/Assets.h"

namespace dt {

std::vector<std::string> Resources::AssetPathsIn(const std::string& folder) {
    std::set<std::string> paths;
    auto dir = Assets::Resolve("Resources", folder);
    if (!dir) return {};
    // With an error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(*dir, ec)) {
        if (!entry.is_regular_file()) continue;
        const std::string stem = entry.path().stem().string();
        if (stem.empty() || stem[0] == '.') continue;
        paths.insert(folder + "/" + stem);
    }
    return {paths.begin(), paths.end()};
}

} // namespace dt
