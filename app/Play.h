#pragma once
// `drivetown` / `drivetown play`: the game with its window.
#include <ostream>
#include <string>
#include <vector>

namespace dt {

int RunPlay(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace dt
