#pragma once
// The wall clock of a sim run: --now puts it at a UTC instant (it then runs with the frames),
// --tz sets the local time zone (else the environment's TZ applies).
#include <string>

#include "app/CommandLine.h"

namespace dt {

// False with `error` set when --now or --tz does not parse.
bool ApplySimClock(const SimOptions& options, std::string& error);

} // namespace dt
