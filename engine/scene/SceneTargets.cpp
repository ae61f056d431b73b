// drivetown sim targets about the objects of the scene as a whole: "tagged:TAG" counts the live
// objects carrying a tag, "exists:Path" tells whether a path names a live object (a script can
// then check that something was destroyed, where other targets would stop at the missing path).
#include "engine/core/Engine.h"
#include "engine/scene/RunnerExtensions.h"

namespace dt {
namespace {

const bool kTagged = RunnerExtensions::AddTarget("tagged:", [](Engine& engine, const std::string& tag) {
    return nlohmann::json(engine.FindWithTag(tag).size());
});

const bool kExists = RunnerExtensions::AddTarget("exists:", [](Engine& engine, const std::string& path) {
    return nlohmann::json(engine.Find(path) != nullptr);
});

} // namespace
} // namespace dt
