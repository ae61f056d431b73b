// A save file of any bytes, optionally with a log: the input up to a line "--wal--" is the
// database, the rest its "-wal" file. Opening moves a bad file aside or uses it; reads and a
// write then work either way.
#include <string_view>

#include "engine/store/KeyValueStore.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    dt::fuzz::QuietLog();
    dt::fuzz::ClearScratch();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kMarker = "\n--wal--\n";
    const size_t cut = input.find(kMarker);
    const std::string path = dt::fuzz::WriteInput("save.db", input.substr(0, cut));
    if (cut != std::string_view::npos) dt::fuzz::WriteInput("save.db-wal", input.substr(cut + kMarker.size()));
    if (auto store = dt::KeyValueStore::Open(path)) {
        store->Entries();
        store->GetInt("shopcurrency");
        store->AddInt("shopcurrency", 1);
    }
    return 0;
}
