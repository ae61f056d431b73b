// Every clip the game plays is in the asset folders at 44.1 kHz, mono, below full scale; loops
// run from their last sample into their first as smoothly as anywhere inside them, and one-shots
// start and end in silence (no click).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"

namespace dt {
namespace {

// The loop flag picks the end check: a smooth join for loops, silence at both ends for one-shots.
struct ClipCase {
    const char* path;
    bool loop;
};

const std::vector<ClipCase> kClips = {
    {"Sounds/engine_small", true}, {"Sounds/engine_sports", true}, {"Sounds/engine_van", true},
    {"Sounds/engine_taxi", true},  {"Sounds/tyre_squeal", true},   {"Sounds/city", true},
    {"Music/menu", true},          {"Music/drive", true},
    {"Sounds/impact_light", false}, {"Sounds/impact_medium", false}, {"Sounds/impact_heavy", false},
    {"Sounds/horn", false},         {"Sounds/pickup", false},        {"Sounds/checkpoint", false},
    {"Sounds/coin", false},         {"Sounds/jerrycan", false},      {"Sounds/countdown_tick", false},
    {"Sounds/countdown_go", false}, {"Sounds/click", false},         {"Sounds/success", false},
    {"Sounds/deny", false},         {"Sounds/engine_start", false},  {"Sounds/gameover", false},
    {"HitClips/hit1", false},       {"HitClips/hit2", false},        {"HitClips/hit3", false},
    {"HitClips/hit4", false},
};

TEST(ClipsTest, EveryClipIsPresentAt44kMonoUnclippedAndLoopsAreSeamless) {
    for (const ClipCase& c : kClips) {
        SCOPED_TRACE(c.path);
        std::string error;
        auto clip = SoundClip::LoadAsset(c.path, error);
        // A clip that doesn't load ends the whole test here, while the EXPECT checks below let the
        // remaining clips run.
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->SampleRate(), 44100);
        EXPECT_EQ(clip->Channels(), 1);
        // The size check also keeps front(), back() and the size() - 1 below valid.
        const std::vector<float>& x = clip->Samples();
        ASSERT_GT(x.size(), 1000u);
        float peak = 0.0f;
        double energy = 0.0;
        for (float v : x) {
            peak = std::max(peak, std::fabs(v));
            // Summed in double, since a float total would lose small squares over a long clip.
            energy += static_cast<double>(v) * v;
        }
        EXPECT_LT(peak, 0.99f) << "clipped";
        EXPECT_GT(std::sqrt(energy / static_cast<double>(x.size())), 0.01) << "next to silent";
        if (c.loop) {
            std::vector<float> steps(x.size() - 1);
            for (std::size_t i = 0; i + 1 < x.size(); ++i) steps[i] = std::fabs(x[i + 1] - x[i]);
            // Puts the 99th percentile of the sample-to-sample steps at that index: 44100 samples
            // give 44099 steps and index 43658. The join from last sample to first may not be
            // larger. Using the percentile rather than the maximum keeps a few sharp steps inside
            // the clip from loosening the limit.
            std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
            EXPECT_LE(std::fabs(x.front() - x.back()), steps[steps.size() * 99 / 100]) << "a click at the loop point";
        } else {
            EXPECT_LT(std::fabs(x.front()), 0.01f);
            EXPECT_LT(std::fabs(x.back()), 0.01f);
        }
    }
    std::string error;
    // Both tracks are in kClips, so a failed load would have ended the test before these pointers
    // are used.
    EXPECT_GE(SoundClip::LoadAsset("Music/menu", error)->Length(), 60.0f);
    EXPECT_GE(SoundClip::LoadAsset("Music/drive", error)->Length(), 60.0f);
}

} // namespace
} // namespace dt
