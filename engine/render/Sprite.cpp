/*
 * Turns a resource path into a shared Sprite, one object per path, by looking in a cache first and
 * then checking that the file exists; no pixels are read.
 */
#include "engine/render/Sprite.h"

#include <filesystem>
#include <map>
#include <mutex>

#include "engine/core/Assets.h"

namespace dt {

std::shared_ptr<Sprite> Sprite::LoadAsset(const std::string& path, std::string& error) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Sprite>> cache;
    // Held through the file check, so two threads asking for one path get the same object.
    std::lock_guard lock(mutex);
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    auto file = Assets::Resolve("Resources", path + ".png");
    if (!file) {
        error = "'" + path + "' is not a valid resource path";
        return nullptr;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*file, ec)) {
        error = "no picture 'Resources/" + path + ".png'";
        return nullptr;
    }
    auto s = std::make_shared<Sprite>();
    s->path_ = path;
    s->file_ = *file;
    s->name_ = std::filesystem::path(path).filename().string();
    // Failures are not cached, so a later call looks at the disk again.
    cache[path] = s;
    return s;
}

} // namespace dt
