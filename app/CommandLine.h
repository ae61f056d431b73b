#pragma once
// Command-line options of the drivetown subcommands.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dt {

// The headless screen and the fake device cameras of a run.
struct DisplayOptions {
    int width = 1280, height = 720;   // --size WxH
    int cameras = 0;                  // --cameras N: fake cameras with test patterns
};

struct SimOptions {
    std::string scene;    // a scene name (assets/scenes/<name>.json) or a file path
    std::string script;   // "" = no script
    std::string save;     // "" = a fresh in-memory store
    std::string dump;     // "" = no dump
    std::string record;   // "" = no replay written
    std::string assets;   // "" = the default asset root
    std::string adsConfig;   // "" = assets/config/ads.json
    std::string now;         // the UTC instant the wall clock starts at; "" = a fixed default, "system"
    std::string tz;          // "" = the TZ of the environment; else the local time zone of the run
    uint64_t seed = 1;
    float dt = 1.0f / 60.0f;
    std::optional<int> frames;      // run after the script
    std::optional<double> seconds;
    bool durable = false;   // --save flushed to the disk at every write
    bool autopilot = false; // the autopilot plays the --frames / --seconds after the script
    DisplayOptions display;
    bool help = false;
};

// What `sim --autopilot` plays without --frames or --seconds.
inline constexpr double kAutopilotSeconds = 300.0;

struct CheckOptions {
    std::vector<std::string> scenes;
    std::string assets;
    bool help = false;
};

struct PlayOptions {
    std::string assets;
    std::string scene = "MainMenu";   // falls back to the first driving level when there is no menu
    std::string save;
    std::string adsConfig;
    std::string screenshot;
    double after = 3.0;
    long long seed = -1;              // -1: from the clock
    int width = 1280, height = 720;
    std::optional<int> cameras;       // --cameras N: fake cameras instead of the device's
    bool fullscreen = false, mute = false, stats = false;
    bool durable = false;             // every save flushed to the disk
    bool noSave = false;              // nothing is saved (another copy of the game has the save)
    std::string record;               // "" = no replay written
    bool help = false;
};

// Each parser takes the arguments after the subcommand; false with a one-line `error` when they
// do not fit. Options take their value as the next argument or after '=' (--dt=0.02).
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& out, std::string& error);
bool ParseCheckOptions(const std::vector<std::string>& args, CheckOptions& out, std::string& error);
bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& out, std::string& error);

struct ReplayOptions {
    std::string file;
    std::string dump;
    std::string assets;
    bool headless = false;
    bool help = false;
};
bool ParseReplayOptions(const std::vector<std::string>& args, ReplayOptions& out, std::string& error);

const char* SimUsage();
const char* CheckUsage();
const char* MainUsage();

// A scene argument that is a file path rather than a name: it has a '/' or ends in ".json".
bool IsScenePath(const std::string& scene);

} // namespace dt
