#pragma once
// The wall clock of a sim run: --now puts it at a UTC instant (it then runs with the frames;
// kDefaultNow when not given, the system clock for "system"), --tz sets the local time zone
// (else the environment's TZ applies).
#include <string>

#include "app/CommandLine.h"

namespace dt {

inline constexpr const char* kDefaultNow = "2026-01-01T12:00:00Z";

// False with `error` set when --now or --tz does not parse.
bool ApplySimClock(const SimOptions& options, std::string& error);

} // namespace dt
