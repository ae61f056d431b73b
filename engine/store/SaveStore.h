#pragma once
// The engine's save store, as an engine service: an in-memory store until the app or the runner
// sets a file store (KeyValueStore::DefaultPath() is the game's save file).
#include <memory>

#include "engine/core/Engine.h"
#include "engine/store/KeyValueStore.h"

namespace dt {

class SaveStore : public EngineService {
public:
    explicit SaveStore(Engine&) {}
    KeyValueStore& Get();
    void Set(std::unique_ptr<KeyValueStore> store) { store_ = std::move(store); }

    // The save store of `engine`.
    static KeyValueStore& Of(Engine& engine) { return engine.Service<SaveStore>().Get(); }
    static KeyValueStore& Current() { return Of(Engine::Current()); }

private:
    std::unique_ptr<KeyValueStore> store_;
};

} // namespace dt
