#pragma once
// One group of the economy's lock-item table; groups are numbered in tens (see
// RewardedVideoController::InitLockItems).
#include <tuple>
#include <vector>

#include "engine/core/RecordCodec.h"
#include "game/economy/ListItem.h"

namespace dt {

struct ListOfList {
    std::vector<ListItem> listItems;

    static constexpr auto Fields() { return std::make_tuple(RecordField("listItems", &ListOfList::listItems)); }
};

} // namespace dt
