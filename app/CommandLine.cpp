/*
 * Turns the argument lists of the subcommands into option structs and holds the usage texts. Each
 * parser tells ArgReader which names it accepts, lets Read split the list, then fetches the text
 * by name, converts it and checks its range. Parsing stops at the first misfit with error set and
 * the struct perhaps partly filled, so callers must use it only after true. Valued options that
 * are not given keep the value the struct came with.
 */
#include "app/CommandLine.h"

#include "app/RunLimits.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>

namespace dt {
namespace {

// Splits "--name=value" and "--name value"; collects plain arguments in order.
class ArgReader {
public:
    // A name must be in just one of the two sets: valued options consume a value, flags refuse
    // one. Both sets hold names with their leading dashes.
    ArgReader(const std::vector<std::string>& args, std::set<std::string> valued, std::set<std::string> flags)
        : args_(args), valued_(std::move(valued)), flags_(std::move(flags)) {}

    // Walks the list once and fails at the first argument that does not fit. Call it once, before
    // Get or the public members are used.
    bool Read(std::string& error) {
        for (size_t i = 0; i < args_.size(); ++i) {
            const std::string& a = args_[i];
            // Reading goes on after help, so a later unknown option still fails. Help is not seen
            // where a value is due: "--scene --help" makes "--help" the scene.
            if (a == "-h" || a == "--help") {
                help = true;
                continue;
            }
            // Whatever cannot be a long option ends here. "-x", "-" and a bare "--" are errors,
            // while an empty argument counts as positional.
            if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
                if (!a.empty() && a[0] == '-') {
                    error = "unknown option '" + a + "'";
                    return false;
                }
                positional.push_back(a);
                continue;
            }
            std::string name = a, value;
            bool hasValue = false;
            // Only the first '=' splits, so "--save=a=b" gives the name "--save" and the value
            // "a=b".
            if (auto eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                hasValue = true;
            }
            if (flags_.count(name)) {
                if (hasValue) {
                    error = name + " takes no value";
                    return false;
                }
                // Presence is what counts for a flag, so the stored text is empty, and repeating a
                // flag does no harm.
                values[name] = "";
                continue;
            }
            if (!valued_.count(name)) {
                error = "unknown option '" + name + "'";
                return false;
            }
            // The next argument is taken whatever it looks like, so "--seed -1" reaches the number
            // check as "-1" rather than failing as an unknown option. The increment keeps the loop
            // from reading the value again.
            if (!hasValue) {
                if (i + 1 >= args_.size()) {
                    error = name + " needs a value";
                    return false;
                }
                value = args_[++i];
            }
            // Refusing a repeat avoids silently choosing between two values.
            if (values.count(name)) {
                error = name + " is given twice";
                return false;
            }
            values[name] = value;
        }
        return true;
    }
    // Null means not given, which differs from "--name=", where the result points to an empty
    // string. The pointer leads into the values map, so it is good only while the reader lives.
    const std::string* Get(const std::string& name) const {
        auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }

    std::map<std::string, std::string> values;
    std::vector<std::string> positional;
    bool help = false;

private:
    // A reference, not a copy: the caller's list must outlive the reader's use of it.
    const std::vector<std::string>& args_;
    std::set<std::string> valued_;
    std::set<std::string> flags_;
};

// Accepts the text only if all of it is one finite number. strtod skips leading white space by
// itself, hence the test up front; "0.02s" fails because end stops at the 's', and "inf", "nan" or
// an overflowing "1e999" fail the finite test. On failure out may already have been overwritten.
bool ParseNumber(const std::string& text, double& out) {
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

template <class I>
bool ParseInteger(const std::string& text, I& out) {
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}

bool ParseSize(const std::string& v, int& width, int& height, std::string& error) {
    const auto x = v.find('x');
    // The order matters: find must succeed before x is used to cut the text, and both numbers must
    // parse before their ranges are compared. "1280x720" is cut at index 4 into 1280 and 720;
    // "1280x720x2" fails because "720x2" is no whole number.
    if (x == std::string::npos || !ParseInteger(v.substr(0, x), width) || !ParseInteger(v.substr(x + 1), height) ||
        width < 160 || height < 120 || width > 8192 || height > 8192) {
        error = "--size needs WIDTHxHEIGHT (for example 1280x720), got '" + v + "'";
        return false;
    }
    return true;
}

// Shared by the headless options and play, so both keep the same limit.
bool ParseCameras(const std::string& v, int& cameras, std::string& error) {
    if (!ParseInteger(v, cameras) || cameras < 0 || cameras > 8) {
        error = "--cameras takes a number of fake cameras from 0 to 8, got '" + v + "'";
        return false;
    }
    return true;
}

// --size and --cameras of a headless run.
bool ReadDisplayOptions(const ArgReader& r, DisplayOptions& out, std::string& error) {
    // A missing option gives a null pointer, which skips the parse and leaves the default
    // standing.
    if (const std::string* v = r.Get("--size"); v && !ParseSize(*v, out.width, out.height, error)) return false;
    if (const std::string* v = r.Get("--cameras"); v && !ParseCameras(*v, out.cameras, error)) return false;
    return true;
}

} // namespace

// The size test wants at least one character before the ending: "a.json" is a path, but a bare
// ".json" is a name.
bool IsScenePath(const std::string& scene) {
    return scene.find('/') != std::string::npos ||
           (scene.size() > 5 && scene.compare(scene.size() - 5, 5, ".json") == 0);
}

// Help returns before the required and range checks, so "--help" needs no scene; a misfit found by
// Read still comes first.
bool ParseSimOptions(const std::vector<std::string>& args, SimOptions& out, std::string& error) {
    ArgReader r(args, {"--scene", "--script", "--save", "--seed", "--dt", "--frames", "--seconds", "--dump", "--assets",
                       "--ads-config", "--size", "--cameras", "--now", "--tz", "--record"},
                {"--durable", "--autopilot"});
    if (!r.Read(error)) return false;
    out.help = r.help;
    if (out.help) return true;
    out.durable = r.values.count("--durable") > 0;
    out.autopilot = r.values.count("--autopilot") > 0;
    if (!r.positional.empty()) {
        error = "unexpected argument '" + r.positional.front() + "'";
        return false;
    }
    // An empty value is refused because an empty field already means "not given" to the code that
    // reads the struct. A missing option is no error and leaves the field alone.
    auto text = [&](const char* name, std::string& field) -> bool {
        if (const std::string* v = r.Get(name)) {
            if (v->empty()) {
                error = std::string(name) + " needs a value";
                return false;
            }
            field = *v;
        }
        return true;
    };
    // The chain stops at the first failure, so error keeps the message for that option.
    if (!text("--scene", out.scene) || !text("--script", out.script) || !text("--save", out.save) ||
        !text("--dump", out.dump) || !text("--assets", out.assets) || !text("--ads-config", out.adsConfig) ||
        !text("--now", out.now) || !text("--tz", out.tz) || !text("--record", out.record))
        return false;
    if (out.scene.empty()) {
        error = "--scene NAME_OR_FILE is required";
        return false;
    }
    if (const std::string* v = r.Get("--seed")) {
        // The seed is unsigned, so "-1" already fails in the parse and needs no range test.
        if (!ParseInteger(*v, out.seed)) {
            error = "--seed takes a whole number from 0, got '" + *v + "'";
            return false;
        }
    }
    if (const std::string* v = r.Get("--dt")) {
        // Parsed and compared as a double, then narrowed to float once it is in range.
        double d = 0;
        // The engine caps a frame at 1/3 s; a longer --dt would not be the time that passes.
        if (!ParseNumber(*v, d) || d < 0.0001 || d > 1.0 / 3.0) {
            error = "--dt takes seconds per frame, from 0.0001 to 0.333, got '" + *v + "'";
            return false;
        }
        out.dt = static_cast<float>(d);
    }
    // Both set a run's length, so either may be given but not both. With neither, the two
    // optionals stay empty, which callers can tell from an explicit 0.
    const std::string* frames = r.Get("--frames");
    const std::string* seconds = r.Get("--seconds");
    if (frames && seconds) {
        error = "give --frames or --seconds, not both";
        return false;
    }
    if (frames) {
        int n = 0;
        // The parse into an int catches numbers beyond its range; the comparison then applies the
        // run limit.
        if (!ParseInteger(*frames, n) || n < 0 || n > kMaxRunFrames) {
            error = "--frames takes a whole number from 0 to " + std::to_string(kMaxRunFrames) + ", got '" + *frames + "'";
            return false;
        }
        out.frames = n;
    }
    if (seconds) {
        double s = 0;
        // Needs out.dt in its final form, so --dt has to be read above: the same seconds make more
        // frames at a smaller step. A negative count from FramesFor is refused.
        if (!ParseNumber(*seconds, s) || s < 0.0 || FramesFor(s, out.dt) < 0) {
            error = "--seconds takes a number from 0 that makes at most " + std::to_string(kMaxRunFrames) +
                    " frames at --dt, got '" + *seconds + "'";
            return false;
        }
        out.seconds = s;
    }
    return ReadDisplayOptions(r, out.display, error);
}

// Positional arguments are the scenes, kept in the order given. An empty --assets passes here, and
// AssetRootScope then leaves the current root in place.
bool ParseCheckOptions(const std::vector<std::string>& args, CheckOptions& out, std::string& error) {
    ArgReader r(args, {"--assets"}, {});
    if (!r.Read(error)) return false;
    out.help = r.help;
    if (const std::string* v = r.Get("--assets")) out.assets = *v;
    out.scenes = r.positional;
    // Asking for help is enough by itself, so the missing scene matters only without it.
    if (!out.help && out.scenes.empty()) {
        error = "name at least one scene (a name or a file)";
        return false;
    }
    return true;
}

// Unlike the sim parser this one does not return early on help: "--help --after=x" is an error,
// not a request for the usage text.
bool ParsePlayOptions(const std::vector<std::string>& args, PlayOptions& out, std::string& error) {
    ArgReader r(args, {"--assets", "--scene", "--save", "--seed", "--size", "--screenshot", "--after", "--ads-config",
                       "--cameras", "--record"},
                {"--fullscreen", "--mute", "--stats", "--durable", "--no-save"});
    if (!r.Read(error)) return false;
    out.help = r.help;
    if (!r.positional.empty()) {
        error = "unexpected argument '" + r.positional.front() + "'";
        return false;
    }
    // Pairs each option with the address of its field, so one loop applies the same empty-value
    // rule to all six.
    for (auto [name, field] : {std::pair{"--assets", &out.assets}, std::pair{"--scene", &out.scene},
                               std::pair{"--save", &out.save}, std::pair{"--screenshot", &out.screenshot},
                               std::pair{"--ads-config", &out.adsConfig}, std::pair{"--record", &out.record}})
        if (const std::string* v = r.Get(name)) {
            if (v->empty()) {
                error = std::string(name) + " needs a value";
                return false;
            }
            *field = *v;
        }
    // The field is signed and -1 marks "not given", so a negative seed from the user must be
    // refused or it would pass for the default.
    if (const std::string* v = r.Get("--seed"); v && (!ParseInteger(*v, out.seed) || out.seed < 0)) {
        error = "--seed needs a whole number from 0, got '" + *v + "'";
        return false;
    }
    if (const std::string* v = r.Get("--after"); v && (!ParseNumber(*v, out.after) || out.after < 0)) {
        error = "--after needs seconds, got '" + *v + "'";
        return false;
    }
    if (const std::string* v = r.Get("--size"); v && !ParseSize(*v, out.width, out.height, error)) return false;
    // Goes through a local because the field is optional: it stays empty unless the option was
    // given, which keeps "--cameras 0" apart from no option.
    if (const std::string* v = r.Get("--cameras")) {
        int n = 0;
        if (!ParseCameras(*v, n, error)) return false;
        out.cameras = n;
    }
    out.fullscreen = r.values.count("--fullscreen") > 0;
    out.mute = r.values.count("--mute") > 0;
    out.stats = r.values.count("--stats") > 0;
    out.durable = r.values.count("--durable") > 0;
    out.noSave = r.values.count("--no-save") > 0;
    // Tested after all fields are filled, so the order of the options on the command line makes no
    // difference.
    if (out.noSave && (out.durable || !out.save.empty())) {
        error = "--no-save goes with neither --save nor --durable";
        return false;
    }
    return true;
}

// Takes exactly one file. Help returns before that count, so it works without a file.
bool ParseReplayOptions(const std::vector<std::string>& args, ReplayOptions& out, std::string& error) {
    ArgReader r(args, {"--dump", "--assets"}, {"--headless"});
    if (!r.Read(error)) return false;
    out.help = r.help;
    if (out.help) return true;
    out.headless = r.values.count("--headless") > 0;
    if (const std::string* v = r.Get("--dump")) out.dump = *v;
    if (const std::string* v = r.Get("--assets")) out.assets = *v;
    if (r.positional.size() != 1) {
        // With two or more files the first is taken as the intended one, and the message names the
        // second.
        error = r.positional.empty() ? "name the replay file" : "unexpected argument '" + r.positional[1] + "'";
        return false;
    }
    out.file = r.positional.front();
    return true;
}

const char* SimUsage() {
    return "usage: drivetown sim --scene NAME_OR_FILE [--script FILE] [--save FILE] [--seed N] [--dt SECONDS]\n"
           "                     [--frames N | --seconds S] [--dump FILE] [--assets DIR] [--ads-config FILE]\n"
           "                     [--size WxH] [--cameras N] [--durable] [--record FILE] [--autopilot]\n"
           "                     [--now YYYY-MM-DDTHH:MM:SSZ] [--tz ZONE]\n"
           "Runs a scene headless (deterministic clock, scripted input, virtual audio, in-memory store\n"
           "unless --save names a file). Exit 0: every expectation held; 1: one failed; 2: bad input.\n"
           "The script format is in docs/sim.md.\n";
}

// RunCheck prints this to out for --help and to err after bad arguments.
const char* CheckUsage() {
    return "usage: drivetown check [--assets DIR] SCENE...\n"
           "Validates scenes (names under assets/scenes/ or file paths) without running them.\n"
           "Prints every problem as 'file: pointer: message'; exit 2 if there is any, else 0.\n";
}

// Shared by RunCommand and RunPlay, so it lists the other subcommands next to the options of play.
const char* MainUsage() {
    return "usage: drivetown [play] [--scene NAME] [--save FILE] [--seed N] [--size WxH] [--fullscreen] [--mute]\n"
           "                        [--screenshot FILE [--after SECONDS]] [--stats] [--assets DIR] [--ads-config FILE]\n"
           "                        [--cameras N] [--durable | --no-save] [--record FILE]\n"
           "                                                              start the game\n"
           "       drivetown sim --scene NAME_OR_FILE ...  run a scene headless (drivetown sim --help)\n"
           "       drivetown check SCENE...              validate scenes\n"
           "       drivetown replay FILE [--headless] [--dump OUT] [--assets DIR]\n"
           "                                                              play back a recorded run\n"
           "       drivetown demo [--scene NAME]         the autopilot plays in the window (every mode in turn\n"
           "                                             from the menu when no scene is named); any key or touch takes over\n";
}

} // namespace dt
