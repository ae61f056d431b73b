// A scene file of any bytes through the checker (which builds every object and template).
#include "engine/scene/SceneLoader.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dt::fuzz::QuietLog();
    const std::string path = dt::fuzz::WriteInput("scene.json", {reinterpret_cast<const char*>(data), size});
    dt::SceneLoader::Check(path);
    return 0;
}
