/*
 * Gives each created car one row of its colour atlas by shifting the body's texture offset. The
 * counter `made` is shared by all instances, so creation order decides the colours.
 */
#include "game/traffic/CarPaint.h"

#include "engine/core/DesignerData.h"
#include "engine/core/Statics.h"

#include <string>

namespace dt {

DT_STATIC_RESET(CarPaint::made = 0)

void CarPaint::Describe(TypeBuilder<CarPaint>& type) {
    type.Field("body", &CarPaint::body, Required);
    type.Field("rows", &CarPaint::rows);
    type.Field("rowCount", &CarPaint::rowCount);
}
DT_REGISTER_COMPONENT(CarPaint)

void CarPaint::OnCreate() {
    if (rows.empty()) return;
    if (rowCount <= 0) throw ConfigurationFault("rowCount must be at least 1");
    // With rows {2, 5, 7} and made at 4, turn is 1, so row 5 is taken; of 8 rows that is an offset
    // of 0.625.
    const auto turn = static_cast<std::size_t>(made) % rows.size();
    made = made == INT32_MAX ? 0 : made + 1;
    const int32_t row = rows[turn];
    if (row < 0 || row >= rowCount)
        throw ConfigurationFault("row " + std::to_string(row) + " is outside the atlas's " + std::to_string(rowCount) + " rows");
    body->uvOffset.y = static_cast<float>(row) / static_cast<float>(rowCount);
}

} // namespace dt
