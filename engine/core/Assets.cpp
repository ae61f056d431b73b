/*
 * Keeps one process-wide root folder and turns names from designer data into paths below it.
 * Resolve checks each segment with IsPlainName, then joins root, folder and relative name, so
 * SetRoot affects only paths resolved afterwards.
 */
#include "engine/core/Assets.h"

#include "engine/core/JsonFile.h"

#include <cstdlib>

namespace dt {
namespace {
// The environment is read once, on the first call; a variable that is set but empty counts as
// unset and falls through to the compiled-in folder or "assets".
std::string& RootRef() {
    static std::string root = [] {
        if (const char* env = std::getenv("DRIVETOWN_ASSETS"); env && *env) return std::string(env);
#ifdef DRIVETOWN_ASSET_DIR
        return std::string(DRIVETOWN_ASSET_DIR);
#else
        return std::string("assets");
#endif
    }();
    return root;
}
} // namespace

const std::string& Assets::Root() { return RootRef(); }
void Assets::SetRoot(std::string root) { RootRef() = std::move(root); }

bool Assets::IsPlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.' || c == ' ';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> Assets::Resolve(const std::string& folder, const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string::npos ||
        relative.find('\0') != std::string::npos)
        return std::nullopt;
    // Each segment must pass on its own: "cars/red.json" gives "cars" and "red.json", while "a//b"
    // and "a/" yield an empty segment and are refused.
    size_t start = 0;
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!IsPlainName(part)) return std::nullopt;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    std::string base = Root();
    if (!folder.empty()) base += "/" + folder;
    std::string path = base + "/" + relative;
    // A name the file system cannot hold names no file.
    if (!JsonFile::NameFits(path)) return std::nullopt;
    return path;
}

} // namespace dt
