// An advert simulator config of any bytes: read with error lines, never a crash.
#include "engine/adsdk/AdSdkConfig.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dt::fuzz::QuietLog();
    dt::AdSdkConfig::SetPath(dt::fuzz::WriteInput("ads.json", {reinterpret_cast<const char*>(data), size}));
    dt::AdSdkConfig::Load();
    return 0;
}
