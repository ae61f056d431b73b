/*
 * Turns the play arguments into GameWindowOptions and hands them to RunGameWindow, whose result is
 * the exit code. Faults in the arguments, asset folder or advert file end the run with 2 before
 * any window opens. The asset root holds for the whole game and is put back on return.
 */
#include "app/Play.h"

#include "app/AssetRootScope.h"
#include "app/CommandLine.h"
#include "app/WindowReplay.h"
#include "engine/platform/GameWindow.h"
#include <filesystem>

#include "engine/adsdk/AdSdkConfig.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Assets.h"

namespace dt {

int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            const std::function<void(const PlayOptions&, GameWindowOptions&)>& adjust) {
    PlayOptions o;
    std::string error;
    if (!ParsePlayOptions(args, o, error)) {
        err << "drivetown: " << error << "\n" << MainUsage();
        return 2;
    }
    if (o.help) {
        out << MainUsage();
        return 0;
    }
    AssetRootScope assets(o.assets);
    if (!assets.Ok()) {
        err << "drivetown: --assets '" << o.assets << "' is not a folder\n";
        return 2;
    }
    if (!o.adsConfig.empty() && !JsonFile::IsRegularFile(o.adsConfig)) {
        err << "drivetown: --ads-config '" << o.adsConfig << "' is not a file\n";
        return 2;
    }
    // Also called with an empty path, so a path set by an earlier run does not linger.
    AdSdkConfig::SetPath(o.adsConfig);
    GameWindowOptions w;
    w.scene = o.scene;
    if (w.scene == "MainMenu") {
        // Without a main menu the game starts at the first driving level.
        const auto menu = Assets::Resolve("scenes", "MainMenu.json");
        std::error_code ec;
        // With the error code overload a failed lookup counts as no menu instead of throwing.
        if (!menu || !std::filesystem::is_regular_file(*menu, ec)) w.scene = "DriveCollect";
    }
    w.save = o.save;
    w.durable = o.durable;
    w.noSave = o.noSave;
    // At -1 the window options keep their own seed setting.
    if (o.seed >= 0) w.seed = static_cast<std::uint64_t>(o.seed);
    w.width = o.width;
    w.height = o.height;
    w.fullscreen = o.fullscreen;
    w.mute = o.mute;
    w.screenshot = o.screenshot;
    w.after = o.after;
    w.stats = o.stats;
    w.fakeCameras = o.cameras;
    // The holder starts empty and is kept here until the window run returns.
    auto recorder = std::make_shared<std::unique_ptr<ReplayRecorder>>();
    // Runs after the copying so that its changes win, as when RunDemo clears the save, and before
    // recording is attached to the options.
    if (adjust) adjust(o, w);
    if (!o.record.empty()) RecordWindowRun(w, o.record, recorder, err);
    // The window says in its one line that there is no display and how to run headless.
    return RunGameWindow(w, out, err);
}

} // namespace dt
