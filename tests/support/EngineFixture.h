#pragma once
// A headless engine for tests: virtual backends, fixed delta, seeded random numbers, an
// in-memory store, cleared log and statics. Small JSON scenes load from strings.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneLoader.h"

namespace dt::test {

class EngineTest : public ::testing::Test {
protected:
    EngineTest() {
        Log::Clear();
        Statics::ResetAll();
        Input::Reset();
        Random::Seed(1);
        engine = std::make_unique<Engine>();
    }
    ~EngineTest() override { engine.reset(); }

    // Builds a scene from JSON text ("objects" array or a whole document); fails the test on
    // data errors unless `allowErrors`.
    std::vector<SceneObject*> LoadScene(const std::string& json, bool allowErrors = false) {
        Json doc = Json::parse(json);
        if (doc.is_array()) doc = Json{{"format", 1}, {"objects", doc}};
        std::vector<DataError> errors;
        auto roots = SceneLoader::BuildScene(*engine, doc, "test.json", errors);
        if (!allowErrors)
            for (const auto& e : errors) ADD_FAILURE() << e.ToString();
        lastErrors = errors;
        return roots;
    }
    void Frames(int n = 1, float dt = 1.0f / 60.0f) { engine->RunFrames(n, dt); }
    SceneObject* Find(const std::string& path) { return engine->Find(path); }
    int Errors(std::string_view text = {}) { return Log::Count(LogLevel::Error, text); }

    std::unique_ptr<Engine> engine;
    std::vector<DataError> lastErrors;
};

} // namespace dt::test
