#pragma once
// `drivetown demo [--scene NAME]`: the game in its window, played by the autopilot with a small
// "autopilot" badge on screen; any key, button or touch of the player hands the car over.
#include <ostream>
#include <string>
#include <vector>

namespace dt {

int RunDemo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace dt
