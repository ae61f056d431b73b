// The source tree's dependency rules, read from the #include lines of every file:
// - an engine folder includes only itself and folders of lower layers;
// - the engine never includes game or app code, the game never includes app code;
// - only engine/*/backend files include SDL, OpenGL, OpenAL or Bullet headers;
// - headers that components include stay free of the full JSON library.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Lower numbers are lower layers. Folders of one layer do not include each other.
const std::map<std::string, int> kEngineLayers = {
        {"core", 0},
        {"store", 1}, {"input", 1}, {"audio", 1},
        {"scene", 2},
        {"render", 3}, {"physics", 3}, {"adsdk", 3},
        {"ui", 4}, {"vehicle", 4},
        {"stock", 5},
        {"platform", 6},
};

// Scene and runner plumbing that hands JSON documents around; no component includes these.
const std::vector<std::string> kJsonHeaders = {
        "engine/scene/SceneLoader.h", "engine/scene/InstanceEdits.h", "engine/scene/StateDump.h", "engine/scene/RunnerExtensions.h", "app/Script.h", "app/SimRunner.h", "app/Replay.h"};

struct Include {
    std::string file;   // relative to the source root
    int line;
    std::string target;
    bool angled;
};

std::vector<Include> IncludesUnder(const std::string& root) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    std::vector<Include> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const auto ext = entry.path().extension();
        if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        std::ifstream in(entry.path());
        std::string text;
        int n = 0;
        while (std::getline(in, text)) {
            ++n;
            std::smatch m;
            if (std::regex_search(text, m, include))
                out.push_back({entry.path().generic_string(), n, m[2].str(), m[1].str() == "<"});
        }
    }
    return out;
}

// "engine/ui/Widgets.h" -> "ui"; "" for paths outside engine/.
std::string EngineFolder(const std::string& path) {
    if (path.rfind("engine/", 0) != 0) return {};
    const auto slash = path.find('/', 7);
    return slash == std::string::npos ? std::string() : path.substr(7, slash - 7);
}

std::string Where(const Include& inc) { return inc.file + ":" + std::to_string(inc.line) + ": " + inc.target; }

} // namespace

TEST(Layers, EngineFoldersIncludeOnlyLowerLayers) {
    ASSERT_TRUE(fs::is_directory("engine")) << "run from the source root";
    for (const Include& inc : IncludesUnder("engine")) {
        if (inc.angled) continue;
        const std::string from = EngineFolder(inc.file);
        ASSERT_TRUE(kEngineLayers.count(from)) << "engine folder without a layer: " << inc.file;
        EXPECT_NE(inc.target.rfind("game/", 0), 0u) << Where(inc);
        EXPECT_NE(inc.target.rfind("app/", 0), 0u) << Where(inc);
        const std::string to = EngineFolder(inc.target);
        if (to.empty() || to == from) continue;
        ASSERT_TRUE(kEngineLayers.count(to)) << Where(inc);
        EXPECT_LT(kEngineLayers.at(to), kEngineLayers.at(from)) << "an include that runs upward: " << Where(inc);
    }
}

TEST(Layers, GameIncludesNoAppCodeAndNoPlatformLibrary) {
    static const std::regex platformLib(R"(^(SDL|epoxy/|GL/|AL/|btBullet|BulletDynamics|BulletCollision|LinearMath))");
    for (const Include& inc : IncludesUnder("game")) {
        EXPECT_NE(inc.target.rfind("app/", 0), 0u) << Where(inc);
        EXPECT_EQ(inc.target.find("/backend/"), std::string::npos) << Where(inc);
        EXPECT_FALSE(inc.angled && std::regex_search(inc.target, platformLib)) << Where(inc);
    }
    for (const Include& inc : IncludesUnder("engine")) {
        if (inc.angled && std::regex_search(inc.target, platformLib)) {
            EXPECT_NE(inc.file.find("/backend/"), std::string::npos) << Where(inc);
        }
    }
}

TEST(Layers, OnlySceneAndRunnerHeadersIncludeTheJsonLibrary) {
    for (const std::string root : {"engine", "game", "app"})
        for (const Include& inc : IncludesUnder(root)) {
            if (inc.target != "nlohmann/json.hpp" || inc.file.size() < 2 || inc.file.substr(inc.file.size() - 2) != ".h")
                continue;
            EXPECT_NE(std::find(kJsonHeaders.begin(), kJsonHeaders.end(), inc.file), kJsonHeaders.end()) << Where(inc);
        }
    for (const Include& inc : IncludesUnder("game")) {
        if (inc.file.substr(inc.file.size() - 2) != ".h") continue;
        for (const std::string& h : kJsonHeaders) EXPECT_NE(inc.target, h) << Where(inc);
    }
}
