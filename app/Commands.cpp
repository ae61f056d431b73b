/*
 * Dispatches on the first argument and passes the rest to that subcommand, whose result becomes
 * the exit code. No arguments, or a leading option, mean play; in the option case the whole list
 * is passed on, since its first entry is not a command name.
 */
#include "app/Commands.h"

#include "app/Checker.h"
#include "app/CommandLine.h"
#include "app/Demo.h"
#include "app/Play.h"
#include "app/ReplayCommand.h"
#include "app/SimRunner.h"

namespace dt {

int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty()) return RunPlay({}, out, err);
    const std::string& command = args.front();
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (command == "sim") return RunSim(rest, out, err);
    if (command == "check") return RunCheck(rest, out, err);
    if (command == "play") return RunPlay(rest, out, err);
    if (command == "replay") return RunReplay(rest, out, err);
    if (command == "demo") return RunDemo(rest, out, err);
    if (command == "help") {
        out << MainUsage();
        return 0;
    }
    // "drivetown --assets DIR" starts the game too.
    if (command.size() > 1 && command[0] == '-') return RunPlay(args, out, err);
    // A lone "-" ends here too, as the option test needs a second character.
    err << "drivetown: unknown command '" << command << "'\n" << MainUsage();
    return 2;
}

} // namespace dt
