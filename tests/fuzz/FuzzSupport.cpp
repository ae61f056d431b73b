/*
 * Keeps a fuzz run's files in one folder named by process id, so targets running side by side
 * don't overwrite each other. WriteInput and ClearScratch both reach it through Scratch(),
 * whichever comes first creating it.
 */
#include "tests/fuzz/FuzzSupport.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"

namespace dt::fuzz {

const std::string& Scratch() {
    static const std::string dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("dt-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

std::string WriteInput(const std::string& name, std::string_view bytes) {
    const std::string path = Scratch() + "/" + name;
    // A name may hold folders, as "assets/templates/Fuzz.json" does.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at this statement's end, before the path is returned.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

void ClearScratch() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(Scratch(), ec)) std::filesystem::remove_all(e.path(), ec);
}

void QuietLog() {
    Log::SetEcho(false);
    Log::Clear();
}

} // namespace dt::fuzz
