#pragma once
// One entry of the economy's lock-item table: a lockable vehicle with the multiplier and price
// that the controller assigns to it at start-up.
#include <cstdint>
#include <tuple>

#include "engine/core/RecordCodec.h"
#include "engine/core/Ref.h"
#include "game/economy/LockItem.h"

namespace dt {

struct ListItem {
    Ref<LockItem> lockItem;
    float multiplier = 0.0f;     // assigned at start-up from the multiplier table
    int32_t price = 0;           // assigned at start-up when shop prices are generated
    bool useMultiplier = true;   // overwritten at start-up

    static constexpr auto Fields() {
        return std::make_tuple(RecordField("lockItem", &ListItem::lockItem), RecordField("multiplier", &ListItem::multiplier),
                               RecordField("price", &ListItem::price), RecordField("useMultiplier", &ListItem::useMultiplier));
    }
};

} // namespace dt
