/*
 * Supplies the wall clock in 100 ns ticks, read either from the system or from an instant set by
 * hand that then runs with the engine's unscaled time. One process-wide State holds that choice
 * together with the time zone to put back: Set and Advance write it, NowUtc reads it and UseSystem
 * clears it. Parsing and formatting work on day counts with integer arithmetic, so the process
 * time zone does not affect them; LocalOffset is what asks the C library about the zone. The sim
 * step and targets at the end go through the same public functions.
 */
#include "engine/platform/WallClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

#include "engine/core/Statics.h"
#include "engine/core/Time.h"
#include "engine/scene/RunnerExtensions.h"

namespace dt {
namespace {

struct State {
    bool set = false;
    int64_t ticks = 0;        // the instant set
    double realAtSet = 0.0;   // the engine's unscaled time when it was set
    bool zoneChanged = false;
    // Holds a saved value only while zoneChanged is true; SetTimeZone fills it and UseSystem
    // applies it.
    std::optional<std::string> startZone;   // TZ as the process started (none: unset)
};

State& S() {
    // Built on first use, so a call made while other statics are still being initialised finds it
    // ready.
    static State s;
    return s;
}

// Takes a floating-point count so that callers can add first and check the range afterwards
// without overflowing int64_t. The negated test also sends NaN to 0.
int64_t ClampTicks(long double t) {
    if (!(t > 0)) return 0;
    if (t >= static_cast<long double>(WallClock::MaxTicks)) return WallClock::MaxTicks;
    return static_cast<int64_t>(t);
}

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last in the year. For 1970-01-01 this
    // gives y 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil, with the same March-based year. Day 0 becomes 719468, so era 4, doe
// 135080, yoe 369, doy 306 and mp 10, which is January 1; the last line adds the year back for
// January and February, giving 1970.
void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

void ApplyZone(const std::optional<std::string>& zone) {
    if (zone) setenv("TZ", zone->c_str(), 1);
    else unsetenv("TZ");
    // localtime_r need not look at TZ again by itself, so the change has to be announced for
    // LocalOffset to see it.
    tzset();
}

} // namespace

int64_t WallClock::NowUtc() {
    const State& s = S();
    // The time elapsed since Set is added to the stored instant rather than accumulated, so
    // repeated reads do not drift.
    if (s.set) return ClampTicks(static_cast<long double>(s.ticks) +
                                 static_cast<long double>(Time::RealTimeExact() - s.realAtSet) * TicksPerSecond);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const int64_t hundredNs = std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>>(since).count();
    return ClampTicks(static_cast<long double>(UnixEpochTicks) + static_cast<long double>(hundredNs));
}

int64_t WallClock::LocalOffset(int64_t utcTicks) {
    // Floor division: an instant before 1970 still maps to the second that holds it.
    const int64_t fromEpoch = utcTicks - UnixEpochTicks;
    int64_t seconds = fromEpoch / TicksPerSecond;
    // Half a second before 1970 is -5,000,000 ticks: the division gives 0 with a negative
    // remainder, so the second becomes -1.
    if (fromEpoch % TicksPerSecond < 0) --seconds;
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    // tm_gmtoff is in seconds east of UTC and already includes daylight saving at that instant.
    return static_cast<int64_t>(local.tm_gmtoff) * TicksPerSecond;
}

void WallClock::Set(int64_t utcTicks) {
    State& s = S();
    s.set = true;
    s.ticks = ClampTicks(static_cast<long double>(utcTicks));
    // Must be taken together with ticks, since NowUtc adds the time passed since this reading.
    s.realAtSet = Time::RealTimeExact();
}

void WallClock::Advance(double seconds) {
    if (!std::isfinite(seconds)) return;
    // Starts from NowUtc, so a running system clock is turned into a set one at its current
    // instant. A step past either end of the range stops at that end.
    Set(ClampTicks(static_cast<long double>(NowUtc()) + static_cast<long double>(seconds) * TicksPerSecond));
}

void WallClock::UseSystem() {
    State& s = S();
    s.set = false;
    // TZ is touched only if SetTimeZone changed it. Clearing the flag lets the next change save
    // the zone afresh.
    if (s.zoneChanged) {
        ApplyZone(s.startZone);
        s.zoneChanged = false;
    }
}

bool WallClock::IsSet() { return S().set; }

bool WallClock::SetTimeZone(const std::string& zone) {
    if (zone.empty()) return false;
    // A POSIX rule text carries an offset digit; anything else must name an installed zone file.
    const bool posix = zone.find_first_of("0123456789") != std::string::npos && zone.find('/') == std::string::npos;
    if (!posix) {
        // The name is joined to the zone directory below; an absolute name would replace that
        // directory and ".." could lead out of it.
        if (zone.find("..") != std::string::npos || zone.front() == '/') return false;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(std::filesystem::path("/usr/share/zoneinfo") / zone, ec)) return false;
    }
    State& s = S();
    // Only the first change saves TZ, so after two changes in a row UseSystem still returns to the
    // zone from before both.
    if (!s.zoneChanged) {
        const char* start = std::getenv("TZ");
        s.startZone = start ? std::optional<std::string>(start) : std::nullopt;
        s.zoneChanged = true;
    }
    ApplyZone(zone);
    return true;
}

int64_t WallClock::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    const int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    // Hours, minutes and seconds beyond their usual range simply carry over: hour 24 is midnight
    // of the next day.
    return UnixEpochTicks + ((days * 24 + hour) * 60 + minute) * 60 * TicksPerSecond + int64_t{second} * TicksPerSecond;
}

bool WallClock::ParseUtc(const std::string& text, int64_t& utcTicks) {
    int y, mo, d, h, mi, sec, used = 0;
    // sscanf alone would accept shorter fields; the %n count of 19 turns away "2026-3-29T0:30:00",
    // which is 17 characters long.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &sec, &used) != 6 || used != 19)
        return false;
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || sec > 59 || h < 0 || mi < 0 || sec < 0)
        return false;
    static const int monthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table allows 29 days in February, so the leap test has to reject the 29th in years such
    // as 1900, while 2000 passes.
    if (d > monthDays[mo - 1] || (mo == 2 && d == 29 && !leap)) return false;
    size_t i = 19;
    int64_t fraction = 0;
    if (i < text.size() && text[i] == '.') {
        int64_t scale = TicksPerSecond;
        size_t digits = 0;
        // The scale drops tenfold with each digit, so ".5" adds 5 * 1,000,000 ticks. Digits after
        // the seventh are below one tick: they are read but add nothing.
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
            if (scale > 1) fraction += (text[i] - '0') * (scale /= 10);
        if (digits == 0) return false;
    }
    int64_t offset = 0;
    if (i < text.size() && text[i] == 'Z') {
        ++i;
    } else if (i + 6 == text.size() && (text[i] == '+' || text[i] == '-') && text[i + 3] == ':') {
        int oh = 0, om = 0;
        if (std::sscanf(text.c_str() + i + 1, "%2d:%2d", &oh, &om) != 2 || oh > 23 || om > 59 || oh < 0 || om < 0) return false;
        offset = (int64_t{oh} * 60 + om) * 60 * TicksPerSecond * (text[i] == '-' ? -1 : 1);
        i += 6;
    } else {
        return false;
    }
    if (i != text.size()) return false;
    // The text gives local time, so the offset is subtracted: 02:30 with +02:00 is 00:30 UTC. Near
    // the ends of the calendar this can leave the tick range, hence the check that follows. The
    // output is written only on success.
    const int64_t t = FromCivil(y, mo, d, h, mi, sec) + fraction - offset;
    if (t < 0 || t > MaxTicks) return false;
    utcTicks = t;
    return true;
}

std::string WallClock::FormatUtc(int64_t utcTicks) {
    const int64_t t = ClampTicks(static_cast<long double>(utcTicks));
    const int64_t fromEpoch = t - UnixEpochTicks;
    int64_t days = fromEpoch / (86400 * TicksPerSecond);
    int64_t rest = fromEpoch % (86400 * TicksPerSecond);
    // Makes the remainder count forward from midnight. One tick before 1970 has days 0 and rest
    // -1, which becomes day -1 and the last tick of 1969-12-31.
    if (rest < 0) {
        rest += 86400 * TicksPerSecond;
        --days;
    }
    int64_t y;
    unsigned m, d;
    CivilFromDays(days, y, m, d);
    const int64_t secs = rest / TicksPerSecond, frac = rest % TicksPerSecond;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%07lldZ", static_cast<long long>(y), m, d,
                  static_cast<long long>(secs / 3600), static_cast<long long>(secs / 60 % 60),
                  static_cast<long long>(secs % 60), static_cast<long long>(frac));
    return buf;
}

int64_t WallClock::ToLocalDateValue(int64_t utcTicks) {
    const uint64_t ticks = static_cast<uint64_t>(ClampTicks(static_cast<long double>(utcTicks)));
    // MaxTicks is below 2^62, so the clamped count leaves both flag bits free.
    return static_cast<int64_t>(ticks | (uint64_t{1} << 63));
}

bool WallClock::FromLocalDateValue(int64_t value, int64_t& utcTicks) {
    const uint64_t bits = static_cast<uint64_t>(value);
    if ((bits >> 63) != 1 || ((bits >> 62) & 1) != 0) return false;
    const uint64_t ticks = bits & ((uint64_t{1} << 62) - 1);
    if (ticks > static_cast<uint64_t>(MaxTicks)) return false;
    utcTicks = static_cast<int64_t>(ticks);
    return true;
}

DT_STATIC_RESET(WallClock::UseSystem())

// ---------------------------------------------------------------- drivetown sim: the "clock" step
//   {"clock": "2026-03-29T00:30:00Z"}            puts the wall clock at that instant (UTC)
//   {"clock": {"advance": 3540}}                  moves it by seconds (negative: back)
//   either with "tz": "Europe/Berlin"             and the local time zone changes too
namespace {
const bool kClockStep = RunnerExtensions::AddStep("clock", [](RunnerStep& s) {
    const auto& v = s.step["clock"];
    if (s.step.contains("tz")) {
        const auto& tz = s.step["tz"];
        if (!tz.is_string() || !WallClock::SetTimeZone(tz.get<std::string>()))
            throw ScriptError("\"tz\" takes an installed time zone such as \"Europe/Berlin\" or a TZ rule text, got " + tz.dump());
    }
    // Unknown keys raise an error, so a misspelt "tz" cannot pass unnoticed.
    for (auto it = s.step.begin(); it != s.step.end(); ++it)
        if (it.key() != "clock" && it.key() != "tz") throw ScriptError("unknown key \"" + it.key() + "\" (\"clock\" takes: tz)");
    if (v.is_string()) {
        int64_t ticks = 0;
        if (!WallClock::ParseUtc(v.get<std::string>(), ticks))
            throw ScriptError("\"clock\" takes an instant such as \"2026-03-29T00:30:00Z\", got \"" + v.get<std::string>() + "\"");
        WallClock::Set(ticks);
    } else if (v.is_object() && v.size() == 1 && v.contains("advance") && v["advance"].is_number()) {
        WallClock::Advance(v["advance"].get<double>());
    } else {
        throw ScriptError("\"clock\" takes an instant (\"2026-03-29T00:30:00Z\") or {\"advance\": SECONDS}");
    }
});

// "clock:utc" reads the instant ("2026-03-29T00:30:00.0000000Z"), "clock:offset" the local
// offset from UTC in seconds.
const bool kClockTargets = RunnerExtensions::AddTarget("clock:", [](Engine&, const std::string& name) {
    const int64_t now = WallClock::NowUtc();
    if (name == "utc") return nlohmann::json(WallClock::FormatUtc(now));
    // The division is exact, because LocalOffset returns whole seconds scaled to ticks; two hours
    // east reads 7200.
    if (name == "offset") return nlohmann::json(WallClock::LocalOffset(now) / WallClock::TicksPerSecond);
    throw ScriptError("unknown clock target \"clock:" + name + "\" (utc, offset)");
});
} // namespace

} // namespace dt
