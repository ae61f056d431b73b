/*
 * Draws integers and floats from one generator shared by the whole program, so each draw shifts
 * the sequence for later callers.
 */
#include "engine/core/Random.h"

namespace dt {

std::mt19937_64& Random::Generator() {
    // Built on first use; until Seed is called, each run starts from this same fixed seed.
    static std::mt19937_64 gen(12345);
    return gen;
}

void Random::Seed(uint64_t seed) { Generator().seed(seed); }
uint64_t Random::Next() { return Generator()(); }

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Rejection sampling keeps the draw unbiased.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t r;
    // Draws from the incomplete last block are thrown away: with span 10, UINT64_MAX % 10 is 5, so
    // the top six values are redrawn.
    do {
        r = Next();
    } while (r >= limit);
    return static_cast<int32_t>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r % span));
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 steps so that both 0 and 1 can come out.
    const uint32_t bits = static_cast<uint32_t>(Next() >> 40);
    return static_cast<float>(bits) / 16777215.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
    const float t = Value();
    const float v = minInclusive + (maxInclusive - minInclusive) * t;
    // Rounding in the sum above could miss the upper end slightly, so it is returned directly.
    if (t >= 1.0f) return maxInclusive;
    return v;
}

} // namespace dt
