#pragma once
// `drivetown check SCENE...`: validates scenes without running them.
#include <ostream>
#include <string>
#include <vector>

namespace dt {

// Exit 0 and "ok: N scenes" when every scene is clean; 2 after printing every problem as
// "file: pointer: message".
int RunCheck(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace dt
