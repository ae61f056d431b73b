#pragma once
// Scratch folders for tests, inside this build's tree (build/<preset>/tests/scratch), so that two
// builds or two ctest runs side by side never share a file. One folder per name, process and
// test case; it starts empty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace dt::test {

inline std::filesystem::path ScratchDir(const std::string& name) {
    namespace fs = std::filesystem;
    std::string leaf = name + "-" + std::to_string(static_cast<long>(::getpid()));
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info()) {
        leaf += std::string("-") + info->test_suite_name() + "." + info->name();
        for (char& c : leaf)
            if (c == '/') c = '_';   // parameterised names
    }
    const fs::path dir = fs::path(DRIVETOWN_TEST_SCRATCH) / leaf;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The whole content of a file, as bytes (empty when it cannot be read).
inline std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace dt::test
