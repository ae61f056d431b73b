#pragma once
// Wall-clock time for game logic that waits across runs (time-gated rewards).
//
// Instants are counts of 100-nanosecond ticks since 0001-01-01 00:00:00 UTC. By default the
// clock reads the system clock. Tests and the runner set an instant; from then on the clock
// advances with the engine's unscaled time, so runs stay deterministic. The local offset from
// UTC follows the time zone of the process (TZ), which SetTimeZone changes.
#include <cstdint>
#include <string>

namespace dt {

class WallClock {
public:
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t UnixEpochTicks = 621'355'968'000'000'000;   // 1970-01-01 UTC
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;      // 9999-12-31 23:59:59.9999999

    // Now, in UTC ticks.
    static int64_t NowUtc();
    // The local offset from UTC in effect at the UTC instant, in ticks (east of UTC positive).
    static int64_t LocalOffset(int64_t utcTicks);

    // Puts the clock at `utcTicks` (clamped to the tick range); it then runs with unscaled time.
    static void Set(int64_t utcTicks);
    // Moves the clock (system or set) by `seconds`, forward or back; the clock is set from then on.
    static void Advance(double seconds);
    // Back to the system clock and the time zone the process started with.
    static void UseSystem();
    static bool IsSet();

    // Sets the process time zone (a zone name such as "Europe/Berlin", or a POSIX TZ text such as
    // "CET-1CEST,M3.5.0,M10.5.0/3"); false when a name is not an installed zone.
    static bool SetTimeZone(const std::string& zone);

    // "YYYY-MM-DDTHH:MM:SS[.fraction]Z" (or with "+HH:MM" / "-HH:MM"); false when malformed.
    static bool ParseUtc(const std::string& text, int64_t& utcTicks);
    // "YYYY-MM-DDTHH:MM:SS.fffffffZ".
    static std::string FormatUtc(int64_t utcTicks);
    // A stored local date value: bit 63 set (local time), bit 62 clear, the UTC instant in
    // ticks in bits 0-61. As a signed number it is negative.
    static int64_t ToLocalDateValue(int64_t utcTicks);
    // The UTC instant of a local date value; false when a flag bit is wrong or the instant lies
    // outside 0001-01-01 .. 9999-12-31.
    static bool FromLocalDateValue(int64_t value, int64_t& utcTicks);
    // Ticks of a civil date and time, treated as UTC (no range check beyond the calendar).
    static int64_t FromCivil(int year, int month, int day, int hour, int minute, int second);
};

} // namespace dt
