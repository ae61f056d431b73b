#include "app/Play.h"

#include "app/CommandLine.h"

namespace dt {

// The window is not built yet: say how to run the game headless instead.
int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
    out << "drivetown: the game window is not built yet; run a scene headless with: drivetown sim --scene Sandbox\n";
    return 0;
}

} // namespace dt
