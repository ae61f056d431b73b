#pragma once
// The drivetown command line: picks the subcommand and runs it.
#include <ostream>
#include <string>
#include <vector>

namespace dt {

// `args` without the program name. Returns the process exit code.
int RunCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace dt
