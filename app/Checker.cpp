/*
 * Validates the listed scenes one after another and carries on past a bad one, so a single run
 * reports on all of them. Each entry is taken as a file path or looked up by name, then handed to
 * SceneLoader::Check. Findings go to err, and the error count alone decides the exit code.
 */
#include "app/Checker.h"

#include "app/AssetRootScope.h"
#include "app/CommandLine.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/SceneManager.h"

namespace dt {

int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    CheckOptions o;
    std::string error;
    if (!ParseCheckOptions(args, o, error)) {
        err << "drivetown check: " << error << "\n" << CheckUsage();
        return 2;
    }
    if (o.help) {
        out << CheckUsage();
        return 0;
    }
    // Must come before the engine and the lookups, which use this root, and it outlives the engine
    // because locals are destroyed in reverse order.
    AssetRootScope assets(o.assets);
    if (!assets.Ok()) {
        err << "drivetown check: --assets '" << o.assets << "' is not a folder\n";
        return 2;
    }
    Engine engine;   // scene names resolve through the scene manager
    auto& scenes = SceneManager::Get();
    size_t problems = 0;
    for (const std::string& scene : o.scenes) {
        std::vector<DataError> errors, warnings;
        if (IsScenePath(scene)) {
            errors = SceneLoader::Check(scene, &warnings);
        } else if (auto path = scenes.PathOf(scene)) {
            errors = SceneLoader::Check(*path, &warnings);
        } else {
            // An unknown name becomes an ordinary error entry, so it is printed and counted like a
            // fault inside a scene.
            errors.push_back({scene, "", "not a known scene in " + Assets::Root() + "/scenes"});
        }
        for (const auto& e : errors) err << e.ToString() << "\n";
        // Warnings do not fail the check: the scene runs, only slower than it should.
        for (const auto& w : warnings) err << w.ToString() << "\n";
        problems += errors.size();
    }
    if (problems) {
        err << "drivetown check: " << problems << " problem" << (problems == 1 ? "" : "s") << "\n";
        // Bad arguments and bad scenes share exit code 2.
        return 2;
    }
    out << "ok: " << o.scenes.size() << " scene" << (o.scenes.size() == 1 ? "" : "s") << "\n";
    return 0;
}

} // namespace dt
