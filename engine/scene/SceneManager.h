#pragma once
// Scenes by name (the files under assets/scenes/), loaded in the background: the file is read and
// parsed on a worker thread, and the scene is swapped at the start of a frame.
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

class SceneManager : public EngineService {
public:
    explicit SceneManager(Engine& engine);
    ~SceneManager() override;
    static SceneManager& Get() { return Engine::Current().Service<SceneManager>(); }

    std::vector<std::string> SceneNames() const;
    bool HasScene(const std::string& name) const;
    std::optional<std::string> PathOf(const std::string& name) const;

    // Starts a background load; nullptr with an error line when the name is not a known scene.
    // The swap comes at the start of a frame, never before one whole frame has run.
    std::shared_ptr<AsyncOperation> LoadAsync(const std::string& name);
    // Loads now (start-up and tests). With `errors` the data problems are handed back, otherwise
    // logged. False when the scene is unknown or its file cannot be parsed.
    bool LoadNow(const std::string& name, std::vector<DataError>* errors = nullptr);
    // Loads a scene file by path (the runner's --scene FILE).
    bool LoadFile(const std::string& path, std::vector<DataError>* errors = nullptr);
    // True from a LoadAsync request until its scene has been swapped in.
    bool IsLoading() const { return !pending_.empty(); }
    const std::string& ActiveScene() const { return engine_.SceneName(); }

    // Headless runs wait for the worker at the next frame so that every run is the same; the
    // window keeps drawing frames while the worker reads.
    void SetWaitForWorker(bool wait) { waitForWorker_ = wait; }

private:
    struct Parsed {
        std::shared_ptr<const Json> doc;   // null when the file could not be read or parsed
        std::vector<DataError> errors;
    };
    struct Pending {
        std::string name;
        std::string path;
        std::future<Parsed> result;
        std::shared_ptr<AsyncOperation> operation;
        long long requestFrame = 0;   // frame count when it was asked for
    };
    void ProcessPending();
    bool Swap(const std::string& name, const std::string& path, const Json& doc, std::vector<DataError>* errors);

    Engine& engine_;
    std::deque<Pending> pending_;
    bool waitForWorker_ = true;
    int hook_ = 0;
};

} // namespace dt
