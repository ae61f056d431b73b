#pragma once
// `drivetown replay FILE [--headless] [--dump OUT]`: plays a recorded run back (docs/replays.md).
#include <ostream>
#include <string>
#include <vector>

namespace dt {

int RunReplay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace dt
