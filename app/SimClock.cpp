#include "app/SimClock.h"

#include "engine/platform/WallClock.h"

namespace dt {

bool ApplySimClock(const SimOptions& o, std::string& error) {
    if (!o.tz.empty() && !WallClock::SetTimeZone(o.tz)) {
        error = "--tz takes an installed time zone such as Europe/Berlin or a TZ rule text, got '" + o.tz + "'";
        return false;
    }
    // A run depends on nothing but its inputs: without --now the clock starts at a fixed instant.
    if (o.now == "system") return true;
    int64_t ticks = 0;
    if (!WallClock::ParseUtc(o.now.empty() ? kDefaultNow : o.now, ticks)) {
        error = "--now takes a UTC instant such as 2026-03-29T00:30:00Z, or 'system', got '" + o.now + "'";
        return false;
    }
    WallClock::Set(ticks);
    return true;
}

} // namespace dt
