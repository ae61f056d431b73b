// A sim script of any bytes through the script reader: it accepts it or throws ScriptError,
// never anything else.
#include "app/Script.h"
#include "engine/scene/RunnerExtensions.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dt::fuzz::QuietLog();
    const std::string path = dt::fuzz::WriteInput("script.json", {reinterpret_cast<const char*>(data), size});
    try {
        dt::LoadScript(path);
    } catch (const dt::ScriptError&) {
    }
    return 0;
}
