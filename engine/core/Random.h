#pragma once
// Seeded uniform random numbers; the same seed gives the same sequence.
#include <cstdint>
#include <random>

namespace dt {

class Random {
public:
    static void Seed(uint64_t seed);
    // Integer in [minInclusive, maxExclusive); returns min when the range is empty.
    static int32_t Range(int32_t minInclusive, int32_t maxExclusive);
    // Float in [min, max], both ends included.
    static float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1].
    static float Value();
    static uint64_t Next();

private:
    static std::mt19937_64& Generator();
};

} // namespace dt
