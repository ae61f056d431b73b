#pragma once
// Shared by the fuzz targets: each input becomes a file in a scratch folder of this process,
// because the code under test reads files (size checks, file types, journal files included).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dt::fuzz {

// The scratch folder of this process ("/tmp/dt-fuzz-<pid>"), created on first use.
const std::string& Scratch();
// Writes `bytes` to Scratch()/name and returns its path.
std::string WriteInput(const std::string& name, std::string_view bytes);
// Empties the scratch folder.
void ClearScratch();
// The engine's log kept quiet and empty between inputs.
void QuietLog();

} // namespace dt::fuzz

// Every target defines this (libFuzzer's entry point; the replay runner calls it too).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
