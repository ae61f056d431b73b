/*
 * Finds scene files by name, parses them and replaces the running scene with the result. LoadAsync
 * checks the name, starts the read and parse on another thread and queues a Pending;
 * ProcessPending, hooked to the start of the frame, takes finished work from the front of that
 * queue and calls Swap. LoadNow and LoadFile parse on the calling thread and go straight to Swap
 * without touching the queue. Each route parses before it clears anything, so a file that cannot
 * be parsed leaves the current scene in place.
 */
#include "engine/scene/SceneManager.h"

#include <algorithm>
#include <filesystem>

#include "engine/core/Assets.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneLoader.h"

namespace dt {

SceneManager::SceneManager(Engine& engine) : engine_(engine) {
    hook_ = engine_.AddHook(HookPoint::FrameStart, [this] { ProcessPending(); });
}

SceneManager::~SceneManager() {
    // Blocks until the queued workers have finished, so none is still reading when the members go.
    // wait() may only be called on a future that has a shared state, hence valid().
    for (auto& p : pending_)
        if (p.result.valid()) p.result.wait();
}

std::vector<std::string> SceneManager::SceneNames() const {
    std::vector<std::string> names;
    // With an error code, a scenes folder that cannot be opened gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Assets::Root() + "/scenes", ec))
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    // Directory order is unspecified, so sorting is what makes the list the same on every system.
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> SceneManager::PathOf(const std::string& name) const {
    // Only plain names: a scene name never becomes a path outside the scenes folder.
    if (!Assets::IsPlainName(name) || name.find('.') != std::string::npos) return std::nullopt;
    auto path = Assets::Resolve("scenes", name + ".json");
    std::error_code ec;
    if (!path || !std::filesystem::is_regular_file(*path, ec)) return std::nullopt;
    return path;
}

bool SceneManager::HasScene(const std::string& name) const { return PathOf(name).has_value(); }

std::shared_ptr<AsyncOperation> SceneManager::LoadAsync(const std::string& name) {
    auto path = PathOf(name);
    if (!path) {
        Log::Error("SceneManager: '" + name + "' is not a known scene");
        return nullptr;
    }
    Pending p;
    p.name = name;
    p.path = *path;
    p.requestFrame = Time::FrameCount();
    p.operation = std::make_shared<AsyncOperation>();
    // The explicit async policy matters: a deferred task would never report ready to the poll in
    // ProcessPending. The lambda owns its copy of the path, because the local one ends with this
    // call.
    p.result = std::async(std::launch::async, [file = *path] {
        Parsed parsed;
        if (auto doc = SceneLoader::ReadJson(file, parsed.errors)) {
            SceneLoader::PreloadTemplates(*doc);
            parsed.doc = std::make_shared<const Json>(std::move(*doc));
        }
        return parsed;
    });
    // Copied before the move below, which leaves p.operation null.
    auto op = p.operation;
    pending_.push_back(std::move(p));
    return op;
}

void SceneManager::ProcessPending() {
    if (pending_.empty()) return;
    // Only the front entry is looked at and at most one load ends per call, so scenes swap in the
    // order they were asked for, even when a later file is parsed sooner.
    Pending& p = pending_.front();
    // A load always spans one whole frame, so that what shows while loading (the overlay) is
    // updated and drawn at least once before the swap.
    if (Time::FrameCount() <= p.requestFrame) return;
    // With waitForWorker_ set this poll is skipped, and get() below blocks until the parse ends.
    if (!waitForWorker_ && p.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        p.operation->SetProgress(0.5f);
        return;
    }
    Parsed parsed = p.result.get();
    // p refers into the deque and dangles after pop_front, so whatever is needed later is copied
    // out first.
    const std::string name = p.name, path = p.path;
    auto op = p.operation;
    pending_.pop_front();
    if (!parsed.doc) {
        for (const auto& e : parsed.errors) Log::Error("Scene '" + name + "' could not be loaded: " + e.ToString());
    } else {
        Swap(name, path, *parsed.doc, nullptr);
    }
    // A failed load is marked done too, so whoever waits on the operation is not left waiting.
    // Done means finished, not that the scene changed.
    op->MarkDone();
}

bool SceneManager::Swap(const std::string& name, const std::string& path, const Json& doc,
                        std::vector<DataError>* errors) {
    engine_.ClearScene();
    engine_.SetSceneName(name);
    std::vector<DataError> local;
    // Problems met while building do not undo the swap. They go to the caller's list if there is
    // one; then `local` stays empty and the loop below logs nothing.
    SceneLoader::BuildScene(engine_, doc, path, errors ? *errors : local);
    for (const auto& e : local) Log::Error("Scene '" + name + "': " + e.ToString());
    return true;
}

bool SceneManager::LoadNow(const std::string& name, std::vector<DataError>* errors) {
    auto path = PathOf(name);
    if (!path) {
        if (errors) errors->push_back({name, "", "'" + name + "' is not a known scene"});
        else Log::Error("SceneManager: '" + name + "' is not a known scene");
        return false;
    }
    std::vector<DataError> parseErrors;
    auto doc = SceneLoader::ReadJson(*path, parseErrors);
    if (!doc) {
        if (errors) errors->insert(errors->end(), parseErrors.begin(), parseErrors.end());
        else
            for (const auto& e : parseErrors) Log::Error("Scene '" + name + "' could not be loaded: " + e.ToString());
        return false;
    }
    return Swap(name, *path, *doc, errors);
}

// Takes the path as given, without the name check of PathOf. The scene is named after the file's
// stem: "maps/town.json" becomes "town".
bool SceneManager::LoadFile(const std::string& path, std::vector<DataError>* errors) {
    std::vector<DataError> parseErrors;
    auto doc = SceneLoader::ReadJson(path, parseErrors);
    if (!doc) {
        if (errors) errors->insert(errors->end(), parseErrors.begin(), parseErrors.end());
        else
            for (const auto& e : parseErrors) Log::Error("Scene '" + path + "' could not be loaded: " + e.ToString());
        return false;
    }
    return Swap(std::filesystem::path(path).stem().string(), path, *doc, errors);
}

} // namespace dt
