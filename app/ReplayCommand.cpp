/*
 * Runs the replay command: it reads the options, loads the tape, refuses one that does not fit
 * this program or scene, and then plays it headless through RunSim or in a window. Everything that
 * can refuse the tape comes before playback starts. Problems found here return 2, help returns 0,
 * and otherwise the player's own code is passed on.
 */
#include "app/ReplayCommand.h"

#include "app/AssetRootScope.h"
#include "app/CommandLine.h"
#include "app/Replay.h"
#include "app/SimRunner.h"
#include "app/WindowReplay.h"
#include "engine/core/Text.h"

namespace dt {
namespace {

constexpr const char* kPrefix = "drivetown replay: ";

// Starting conditions come from the tape's header, with a fallback for a missing key, while the
// asset folder and dump target come from this command line.
SimOptions HeadlessOptions(const ReplayTape& tape, const ReplayOptions& o) {
    const auto& h = tape.header;
    SimOptions s;
    s.scene = h.value("scene", "");
    // The fallback's type decides what value() returns, so a plain 1 would read the seed as an
    // int.
    s.seed = h.value("seed", uint64_t{1});
    s.dt = h.value("dt", 1.0f / 60.0f);
    if (h.contains("size") && h["size"].is_array() && h["size"].size() == 2) {
        s.display.width = h["size"][0].get<int>();
        s.display.height = h["size"][1].get<int>();
    }
    s.display.cameras = h.value("cameras", 0);
    s.now = h.value("now", "");
    s.tz = h.value("tz", "");
    s.adsConfig = h.value("adsConfig", "");
    s.assets = o.assets;
    s.dump = o.dump;
    return s;
}

} // namespace

int RunReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ReplayOptions o;
    std::string error;
    if (!ParseReplayOptions(args, o, error)) {
        err << kPrefix << Printable(error) << "\n" << MainUsage();
        return 2;
    }
    if (o.help) {
        out << MainUsage();
        return 0;
    }
    ReplayTape tape;
    if (!LoadReplay(o.file, tape, error)) {
        err << kPrefix << Printable(error) << "\n";
        return 2;
    }
    {
        // The mismatch check looks the scene up through the assets, so the folder has to be set
        // first. This scope ends with the block: RunSim gets the folder in its options, and the
        // window path opens a scope of its own.
        AssetRootScope assets(o.assets);
        if (!assets.Ok()) {
            err << kPrefix << "--assets '" << Printable(o.assets) << "' is not a folder\n";
            return 2;
        }
        if (const std::string why = ReplayMismatch(tape.header); !why.empty()) {
            err << kPrefix << "refused '" << Printable(o.file) << "': " << Printable(why) << "\n";
            return 2;
        }
    }
    // A cut-off tape is still played; this is a notice, not a refusal.
    if (tape.torn)
        err << kPrefix << "the recording stops in the middle of a frame (the run was cut off); playing its "
            << tape.frames.size() << " whole frames\n";
    if (o.headless) return RunSim(HeadlessOptions(tape, o), out, err, &tape);
    AssetRootScope assets(o.assets);
    const int code = ReplayInWindow(tape, o.dump, out, err);
    if (code == kWindowNoDisplay) err << kPrefix << "no display: play it with --headless\n";
    return code;
}

} // namespace dt
