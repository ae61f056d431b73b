// A shared template file of any bytes, used by a scene both as an instance (with an override)
// and as the template of an instance inside another template, through the checker.
#include "engine/core/Assets.h"
#include "engine/scene/SceneLoader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dt::fuzz::QuietLog();
    static const std::string scene = [] {
        dt::fuzz::WriteInput("assets/templates/Outer.json", R"({"name": "Outer", "children": [{"instance": "$Fuzz"}]})");
        return dt::fuzz::WriteInput("assets/scenes/Uses.json", R"({"format": 1, "objects": [
            {"instance": "$Fuzz", "name": "A", "overrides": {"position": [1, 2, 3]}},
            {"instance": "$Outer"}]})");
    }();
    dt::Assets::SetRoot(dt::fuzz::Scratch() + "/assets");
    dt::fuzz::WriteInput("assets/templates/Fuzz.json", {reinterpret_cast<const char*>(data), size});
    dt::SceneLoader::ClearTemplateCache();
    dt::SceneLoader::Check(scene);
    return 0;
}
