#pragma once
// Builds scene objects from JSON scene documents and spawn templates (format: docs/scene-format.md).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/TypeRegistry.h"

namespace dt {

struct BuildOptions {
    bool runCallbacks = true;   // OnCreate/OnEnable once the objects are built
    bool strict = false;        // also report unset required fields (the checker)
    // Instances stop expanding once a build has made this many objects, so that templates that
    // instance each other many times over fail with an error instead of exhausting memory.
    size_t maxObjects = 200000;
};

class SceneLoader {
public:
    // Reads and parses a JSON file; nullopt with an error when it cannot.
    static std::optional<Json> ReadJson(const std::string& path, std::vector<DataError>& errors);
    // Builds every object of a scene document; problems go to `errors`, and what can be built is.
    static std::vector<SceneObject*> BuildScene(Engine& engine, const Json& doc, const std::string& file,
                                                std::vector<DataError>& errors, BuildOptions options = {});
    // Builds a spawn template under `parent` at a placement.
    static SceneObject* BuildTemplate(Engine& engine, const SpawnTemplate& tpl, const Vector3& position,
                                      const Quaternion& rotation, Transform* parent, std::vector<DataError>& errors,
                                      BuildOptions options = {});
    // Validates a scene file without running it: format, types, fields, references, required
    // references, and every template it defines or uses.
    static std::vector<DataError> Check(const std::string& path);
    // The same, and `warnings` gets a line for each size of the scene that the engine cannot be
    // expected to run at 60 frames a second (too many colliders, or planes times vehicles).
    static std::vector<DataError> Check(const std::string& path, std::vector<DataError>* warnings);
    // Sizes past which `Check` warns, from bench/scene_size.cpp: a plane collider has no bounds,
    // so every vehicle's wheel rays test every plane (about 0.5 us each); other colliders cost
    // about 0.08 us each a frame.
    static constexpr long long kMaxPlanesTimesVehicles = 10000;
    static constexpr long long kMaxColliders = 50000;
    // Reads the shared templates that the instances of a scene document name, so that building
    // it reads no file (the scene manager calls it on its worker thread).
    static void PreloadTemplates(const Json& doc);
    // Forgets the cached shared templates, so that the next use reads their files again.
    static void ClearTemplateCache();
    // A template from assets/templates/<name>.json (cached).
    static std::optional<SpawnTemplate> LoadSharedTemplate(const std::string& name, std::string& error);
};

} // namespace dt
