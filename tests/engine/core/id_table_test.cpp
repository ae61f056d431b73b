#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "engine/core/IdTable.h"

using namespace dt;

namespace {

// Checks every id ever used (and 0) against the model map.
void ExpectSame(const IdTable<int>& table, const std::unordered_map<std::uint32_t, int*>& model,
                const std::vector<std::uint32_t>& used) {
    ASSERT_EQ(table.Size(), model.size());
    EXPECT_EQ(table.Find(0), nullptr);
    for (std::uint32_t id : used) {
        auto it = model.find(id);
        ASSERT_EQ(table.Find(id), it == model.end() ? nullptr : it->second) << "id " << id;
    }
}

} // namespace

// Random adds, replacements and removals (through growth and long probe runs) must leave the
// table answering exactly as a map does, for ids handed out in sequence and for ids that share
// their low bits (which land on the same home slots without mixing); a few ids in the smallest
// table keep wrapping their probe runs round its end.
TEST(IdTableTest, AnswersAsAMapThroughGrowthAndRemovals) {
    auto sequence = [](std::uint32_t first, std::uint32_t stride) {
        std::vector<std::uint32_t> ids;
        for (std::uint32_t i = 0; i < 600; ++i) ids.push_back(first + i * stride);
        return ids;
    };
    struct Case {
        const char* what;
        std::vector<std::uint32_t> ids;
    } cases[] = {{"in sequence", sequence(1, 1)},
                 {"every 1024th", sequence(1024, 1024)},
                 {"near the top", sequence(0xFFFFF000u, 3)},
                 // Homes in the last slots of the smallest table (15, 15, 15, 14, 14, 0): their
                 // probe runs wrap round its end.
                 {"wrapping round the end", {8, 21, 42, 16, 29, 13, 3}}};
    std::vector<int> values(64);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IdTable<int> table;
        std::unordered_map<std::uint32_t, int*> model;
        const std::vector<std::uint32_t>& used = c.ids;
        std::mt19937 rng(7);
        for (int op = 0; op < 4000; ++op) {
            const std::uint32_t id = used[rng() % used.size()];
            int* value = &values[rng() % values.size()];
            if (rng() % 3 == 0) {
                table.Erase(id);
                model.erase(id);
            } else {
                table.Set(id, value);
                model[id] = value;
            }
            if (op % 97 == 0 || used.size() < 10) ExpectSame(table, model, used);
        }
        ExpectSame(table, model, used);
        // Emptied in another order than filled, then filled again.
        for (auto it = used.rbegin(); it != used.rend(); ++it) {
            table.Erase(*it);
            model.erase(*it);
        }
        ExpectSame(table, model, used);
        table.Set(used[5], &values[1]);
        model[used[5]] = &values[1];
        ExpectSame(table, model, used);
    }
    IdTable<int> table;
    table.Set(0, &values[0]);   // 0 means "none" and is never stored
    EXPECT_EQ(table.Size(), 0u);
    EXPECT_EQ(table.Find(0), nullptr);
}
