#pragma once
// A local date and time: a UTC instant and the local offset in effect at it, both in ticks of
// 100 ns (see WallClock). Differences between two dates are taken between their instants, so a
// daylight-saving change does not stretch or shrink a wait.
#include <cstdint>
#include <tuple>

#include "engine/core/RecordCodec.h"
#include "engine/platform/WallClock.h"

namespace dt {

struct LocalDate {
    int64_t utcTicks = 0;
    int64_t offsetTicks = 0;

    static LocalDate Now() { return At(WallClock::NowUtc()); }
    static LocalDate At(int64_t utc) { return {utc, WallClock::LocalOffset(utc)}; }
    int64_t LocalTicks() const { return utcTicks + offsetTicks; }
    // Seconds from `earlier` to this date (negative when `earlier` lies after it).
    double SecondsSince(const LocalDate& earlier) const {
        return static_cast<double>(utcTicks - earlier.utcTicks) / WallClock::TicksPerSecond;
    }
    bool operator==(const LocalDate& o) const { return utcTicks == o.utcTicks; }

    static constexpr auto Fields() {
        return std::make_tuple(RecordField("utcTicks", &LocalDate::utcTicks), RecordField("offsetTicks", &LocalDate::offsetTicks));
    }
};

} // namespace dt
